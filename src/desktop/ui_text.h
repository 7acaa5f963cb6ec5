#pragma once
// Text layout for the UI renderer: UTF-8 decoding, greedy word wrap and
// placement of each glyph, centred in a rect. All in drawable pixels with
// the origin bottom-left and y up, as OpenGL counts them. No OpenGL here.

#include <string>
#include <string_view>
#include <vector>

#include "desktop/font.h"
#include "engine/math.h"

namespace desktop {

// The characters of UTF-8 `text`. Every byte that is not part of a valid
// sequence (stray continuation bytes, cut-off sequences, overlong forms,
// surrogates, values past U+10FFFF) becomes one '?'.
std::u32string decodeUtf8(std::string_view text);

// One glyph quad: its corners in pixels and its corners in the atlas.
struct PlacedGlyph {
  float left = 0, bottom = 0, right = 0, top = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // (u0, v0) goes with (left, top)
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  int lineCount = 0;
  float widestLine = 0;  // pixels, trailing spaces left out
  // Where a caret after the last character goes: the bottom of its line box
  // and the box's height (the font size).
  engine::Vec2 caret;
  float caretHeight = 0;
};

// The line height, as a multiple of the font size.
inline constexpr float kLineSpacing = 1.2f;

// Lays `text` out at `pixelSize` (the font's height in pixels), wrapped
// greedily at spaces to `maxWidth` (no wrapping when it is 0 or less; a word
// longer than a line is split between characters), '\n' forcing a break.
// Each line is centred on `center.x` and the block of lines on `center.y`;
// a block too tall for its rect overflows it evenly. Reuses `out`'s storage.
void layoutText(const Font& font, std::u32string_view text, float pixelSize, float maxWidth,
                engine::Vec2 center, TextLayout& out);

}  // namespace desktop
