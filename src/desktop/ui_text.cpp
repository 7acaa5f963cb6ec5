/*
 * Turns UTF-8 bytes into code points, and code points into glyph quads in two passes. layoutText
 * first cuts the text at newlines and wraps each paragraph into index ranges with their widths,
 * then walks those ranges from top to bottom, placing glyphs from a baseline and a moving pen. The
 * line count must be known before anything is placed, since the block is centred vertically.
 */
#include "desktop/ui_text.h"

#include <algorithm>
#include <cmath>

namespace desktop {

// On a bad sequence only its first byte is consumed and decoding resumes at the next one: E2 82 41
// gives '?', '?', 'A'.
std::u32string decodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t c = 0, smallest = 0;
    // `smallest` is the least value that needs this many bytes, which exposes overlong forms: C0
    // 80 decodes to 0, below 0x80. A stray continuation byte matches no branch and leaves length
    // at 0.
    if ((lead & 0xE0) == 0xC0) {
      length = 2, c = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, c = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, c = lead & 0x07, smallest = 0x10000;
    }
    // Checked before the loop reads ahead, so a sequence cut off at the end never indexes past the
    // text.
    bool valid = length > 0 && i + length <= size;
    for (std::size_t k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      c = c << 6 | (next & 0x3F);
    }
    valid = valid && c >= smallest && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    if (!valid) {
      out.push_back(U'?');
      ++i;
      continue;
    }
    out.push_back(c);
    i += length;
  }
  return out;
}

namespace {

// Where a line may be broken; the spaces there are dropped.
bool isBreak(char32_t c) { return c == U' ' || c == U'\t'; }

struct Line {
  std::size_t begin, end;
  float width;  // without trailing spaces, for centring
};

}  // namespace

void layoutText(const Font& font, std::u32string_view text, float pixelSize, float maxWidth,
                engine::Vec2 center, TextLayout& out) {
  out.glyphs.clear();
  out.lineCount = 0;
  out.widestLine = 0;
  out.caret = {center.x, center.y - pixelSize / 2};
  out.caretHeight = pixelSize;
  // The caret is already set, so empty text still has one at the centre; the negated comparison
  // also turns away NaN.
  if (!(pixelSize > 0) || !font.loaded() || text.empty()) return;

  const float scale = pixelSize / Font::kBakePixels;
  auto glyphOf = [&](char32_t c) -> const Glyph& { return font.glyph(c == U'\t' ? U' ' : c); };
  // Carriage returns of "\r\n" line ends take no room.
  auto advance = [&](char32_t c) { return c == U'\r' ? 0.0f : glyphOf(c).advance * scale; };
  auto measure = [&](std::size_t begin, std::size_t end) {
    while (end > begin && (isBreak(text[end - 1]) || text[end - 1] == U'\r')) --end;
    float width = 0;
    for (std::size_t i = begin; i < end; ++i) width += advance(text[i]);
    return width;
  };

  std::vector<Line> lines;
  auto addLine = [&](std::size_t begin, std::size_t end) {
    lines.push_back({begin, end, measure(begin, end)});
  };
  // Greedy: as many words as fit on each line; a word wider than a whole
  // line is split where it overflows (at least one character per line).
  auto wrap = [&](std::size_t begin, std::size_t end) {
    std::size_t i = begin;
    // The body runs at least once, so an empty paragraph still gets its line: "a\n\nb" makes
    // three.
    do {
      const std::size_t lineStart = i;
      std::size_t breakAt = std::u32string_view::npos;
      bool content = false;
      float width = 0;
      std::size_t j = i;
      for (; j < end; ++j) {
        const char32_t c = text[j];
        const float step = advance(c);
        if (isBreak(c)) {
          // Spaces before the first visible character are no break point, or the line would come
          // out empty.
          if (content) breakAt = j;
        } else if (maxWidth > 0 && content && width + step > maxWidth) {
          break;
        } else if (c != U'\r') {
          content = true;
        }
        width += step;
      }
      if (j == end) {
        addLine(lineStart, end);
        return;
      }
      // With no space to go back to, the cut falls at j, which is past lineStart because overflow
      // needs content, so the loop advances.
      const std::size_t lineEnd = breakAt != std::u32string_view::npos ? breakAt : j;
      addLine(lineStart, lineEnd);
      i = lineEnd;
      while (i < end && isBreak(text[i])) ++i;
    } while (i < end);
  };
  for (std::size_t paragraph = 0;;) {
    std::size_t end = text.find(U'\n', paragraph);
    if (end == std::u32string_view::npos) end = text.size();
    wrap(paragraph, end);
    if (end == text.size()) break;
    paragraph = end + 1;
  }

  const float lineHeight = kLineSpacing * pixelSize;
  // At pixelSize 20 two lines are 24 high each: top is 24 above the centre, and the boxes span 22
  // to 2 above it and 2 to 22 below.
  const float top = center.y + lineHeight * static_cast<float>(lines.size()) / 2;
  const float ascent = font.ascent() * scale;
  const float descent = font.descent() * scale;
  out.lineCount = static_cast<int>(lines.size());
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const Line& line = lines[k];
    out.widestLine = std::max(out.widestLine, line.width);
    // The font's box (ascent plus descent, the font size) sits in the middle
    // of its line; whole pixels keep the glyphs crisp.
    const float boxTop = top - static_cast<float>(k) * lineHeight - (lineHeight - pixelSize) / 2;
    const float baseline = std::round(boxTop - ascent);
    float pen = std::round(center.x - line.width / 2);
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const char32_t c = text[i];
      if (c == U'\r') continue;
      const Glyph& glyph = glyphOf(c);
      if (glyph.ink) {
        out.glyphs.push_back({pen + glyph.x0 * scale, baseline - glyph.y1 * scale,
                              pen + glyph.x1 * scale, baseline - glyph.y0 * scale, glyph.u0,
                              glyph.v0, glyph.u1, glyph.v1});
      }
      pen += glyph.advance * scale;
    }
    // Overwritten for each line, so the last one's stays; pen has also passed the trailing spaces
    // that line.width leaves out.
    out.caret = {pen, baseline - descent};
  }
}

}  // namespace desktop
