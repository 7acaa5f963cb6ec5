/*
 * Turns a TrueType file on disk into one glyph atlas plus a character lookup. Loading reads the
 * whole file, checks its structure, lets stb_truetype rasterise the chosen characters, and only
 * then replaces the font's members, so a failed load leaves the previous glyphs and atlas in
 * place. Lookups afterwards use only those members; the file bytes are dropped when loading ends.
 * A separate search picks which file to load, and tests only that it exists.
 */
#include "desktop/font.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

// Kept static so they cannot clash with another copy linked into the game.
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_rect_pack.h>
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace desktop {

namespace {

// 64 MiB (67108864 bytes), compared with the file size before the buffer is allocated.
constexpr std::uintmax_t kMaxFontBytes = 64u << 20;
// Space between glyphs in the atlas, so the smaller mipmap levels do not
// bleed one glyph into the next.
constexpr int kPadding = 4;

// Both ends are inclusive, so a single character is written with first equal to last. The four
// ranges below offer 95 + 96 + 24 + 1 = 216 characters.
struct CharRange {
  char32_t first;
  char32_t last;
};
// ASCII, Latin-1, the dashes, quotes, bullets and ellipsis of General
// Punctuation, and the euro sign.
constexpr std::array<CharRange, 4> kCharRanges{
    {{0x20, 0x7E}, {0xA0, 0xFF}, {0x2010, 0x2027}, {0x20AC, 0x20AC}}};

using Bytes = std::vector<unsigned char>;

// Font files store numbers high byte first: 0x01 0x02 reads as 258. Neither reader checks bounds,
// so the caller must have proved that the bytes exist.
std::uint32_t read16(const Bytes& data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) << 8 | data[at + 1];
}
std::uint32_t read32(const Bytes& data, std::size_t at) {
  return read16(data, at) << 16 | read16(data, at + 2);
}

struct Table {
  std::size_t offset = 0;
  std::size_t length = 0;
  bool found = false;
};

// stb_truetype trusts the file it is given. These checks catch truncated and
// damaged files before it reads them: the table directory, the tables it
// needs, and the glyph offsets it follows. Empty when the file is usable.
std::string checkTrueType(const Bytes& data) {
  const std::size_t size = data.size();
  if (size < 12) return "too short to be a font";
  const std::uint32_t tag = read32(data, 0);
  if (tag == 0x4F54544F) return "OpenType fonts with CFF outlines are not supported";  // "OTTO"
  if (tag == 0x74746366) return "font collections are not supported";                  // "ttcf"
  if (tag != 0x00010000 && tag != 0x74727565) return "not a TrueType font";            // "true"
  const std::size_t tableCount = read16(data, 4);
  // A 12-byte header is followed by 16 bytes per table, so 10 tables need 172 bytes. Passing this
  // makes every directory read below stay inside the data.
  if (12 + 16 * tableCount > size) return "table directory runs past the end (truncated file)";

  // Takes the first entry whose four-byte tag matches; offset and length are the third and fourth
  // words of the entry.
  auto find = [&](const char* name) {
    Table table;
    for (std::size_t i = 0; i < tableCount; ++i) {
      const std::size_t entry = 12 + 16 * i;
      if (std::equal(name, name + 4, data.begin() + static_cast<std::ptrdiff_t>(entry))) {
        table.offset = read32(data, entry + 8);
        table.length = read32(data, entry + 12);
        table.found = true;
        break;
      }
    }
    return table;
  };
  // Covers every listed table, not just the needed ones. Later reads then only have to be checked
  // against a table's own length.
  for (std::size_t i = 0; i < tableCount; ++i) {
    const std::size_t entry = 12 + 16 * i;
    // Summed in 64 bits: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32 bits and pass
    // the test.
    const std::uint64_t end =
        static_cast<std::uint64_t>(read32(data, entry + 8)) + read32(data, entry + 12);
    if (end > size) {
      return "table '" +
             std::string(data.begin() + static_cast<std::ptrdiff_t>(entry),
                         data.begin() + static_cast<std::ptrdiff_t>(entry) + 4) +
             "' runs past the end (truncated file)";
    }
  }
  const Table cmap = find("cmap"), head = find("head"), hhea = find("hhea"), hmtx = find("hmtx"),
              loca = find("loca"), glyf = find("glyf"), maxp = find("maxp");
  for (const auto& [table, name] : {std::pair{cmap, "cmap"},
                                    {head, "head"},
                                    {hhea, "hhea"},
                                    {hmtx, "hmtx"},
                                    {loca, "loca"},
                                    {glyf, "glyf"},
                                    {maxp, "maxp"}}) {
    if (!table.found) return std::string("no '") + name + "' table";
  }
  // These minimums cover the fixed fields read below, such as the two bytes at 50 in head and at
  // 34 in hhea.
  if (head.length < 54 || hhea.length < 36 || maxp.length < 6 || cmap.length < 4) {
    return "a header table is too short";
  }
  const std::uint32_t locFormat = read16(data, head.offset + 50);
  if (locFormat > 1) return "unknown glyph offset format";
  const std::size_t glyphCount = read16(data, maxp.offset + 4);
  const std::size_t longMetrics = read16(data, hhea.offset + 34);
  if (longMetrics == 0) return "no horizontal metrics";
  // The first longMetrics glyphs take 4 bytes each and the rest 2. With 5 glyphs and 3 long
  // entries that is 12 + 4 = 16 bytes.
  std::size_t metricsBytes = 4 * longMetrics;
  if (glyphCount > longMetrics) metricsBytes += 2 * (glyphCount - longMetrics);
  if (hmtx.length < metricsBytes) return "horizontal metrics are cut short";
  const std::size_t entryBytes = locFormat == 0 ? 2 : 4;
  // There is one entry more than there are glyphs, because a glyph ends where the next one starts.
  if (loca.length < (glyphCount + 1) * entryBytes) return "glyph offsets are cut short";
  std::size_t previous = 0;
  for (std::size_t i = 0; i <= glyphCount; ++i) {
    const std::size_t at = loca.offset + i * entryBytes;
    // The short format stores half the byte offset: a stored 50 means byte 100. Equal neighbours
    // are allowed and mean a glyph without an outline; a decrease would give a negative length.
    const std::size_t offset = locFormat == 0 ? read16(data, at) * 2u : read32(data, at);
    if (offset < previous || offset > glyf.length) return "glyph offsets point outside the glyphs";
    previous = offset;
  }
  const std::size_t encodings = read16(data, cmap.offset + 2);
  if (4 + 8 * encodings > cmap.length) return "character map is cut short";
  for (std::size_t i = 0; i < encodings; ++i) {
    const std::size_t sub = read32(data, cmap.offset + 4 + 8 * i + 4);
    if (sub + 8 > cmap.length) return "character map points outside itself";
    const std::uint32_t format = read16(data, cmap.offset + sub);
    const std::size_t length =
        format < 8 ? read16(data, cmap.offset + sub + 2) : read32(data, cmap.offset + sub + 4);
    if (sub + length > cmap.length) return "character map is cut short";
  }
  return {};
}

// Always returns false, so a caller can report and leave in one statement. A null error pointer
// drops the message.
bool fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

}  // namespace

bool Font::load(const std::filesystem::path& file, std::string* error) {
  const std::string name = file.string();
  std::error_code ec;
  // With the error_code overload a filesystem error gives false instead of an exception, so it is
  // reported as not found too.
  if (!std::filesystem::is_regular_file(file, ec)) {
    return fail(error, "font file " + name + " not found");
  }
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  if (ec) return fail(error, "cannot read font file " + name + ": " + ec.message());
  if (size == 0) return fail(error, "font file " + name + " is empty");
  if (size > kMaxFontBytes) return fail(error, "font file " + name + " is too large");
  std::ifstream in(file, std::ios::binary);
  Bytes data(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size))) {
    return fail(error, "cannot read font file " + name);
  }
  if (const std::string problem = checkTrueType(data); !problem.empty()) {
    return fail(error, "font file " + name + " is not usable: " + problem);
  }
  stbtt_fontinfo info;
  // info keeps a pointer into data, so data must stay alive and unmoved while info is used.
  if (!stbtt_InitFont(&info, data.data(), 0)) {
    return fail(error, "font file " + name + " is not usable: stb_truetype cannot read it");
  }
  int ascent = 0, descent = 0, lineGap = 0;
  stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
  // Descent is normally negative, so subtracting adds it to the height. Ascent 1900 and descent
  // -500 give 2400 font units and a scale of 64 / 2400, about 0.027.
  if (ascent - descent <= 0) return fail(error, "font file " + name + " has no line height");
  const float scale = kBakePixels / static_cast<float>(ascent - descent);

  // The characters the font has; '?' always, as the stand-in for the rest
  // (the font's missing-glyph box if even that is absent).
  std::vector<int> codepoints;
  for (const CharRange& range : kCharRanges) {
    for (char32_t c = range.first; c <= range.last; ++c) {
      // Glyph index 0 means the font lacks the character. Letting '?' through regardless is what
      // guarantees the fallback slot found below.
      if (c == U'?' || stbtt_FindGlyphIndex(&info, static_cast<int>(c)) != 0) {
        codepoints.push_back(static_cast<int>(c));
      }
    }
  }

  std::vector<stbtt_packedchar> packed(codepoints.size());
  stbtt_pack_range range{};
  // A positive size means ascent-to-descent height to stb_truetype, which matches the scale
  // computed above.
  range.font_size = kBakePixels;
  range.array_of_unicode_codepoints = codepoints.data();
  range.num_chars = static_cast<int>(codepoints.size());
  range.chardata_for_range = packed.data();

  constexpr std::array<std::array<int, 2>, 5> kSizes{
      {{512, 512}, {1024, 512}, {1024, 1024}, {2048, 1024}, {2048, 2048}}};
  std::vector<std::uint8_t> pixels;
  int width = 0, height = 0;
  bool done = false;
  // Tries the sizes from smallest to largest and keeps the first that holds every glyph. The
  // buffer is cleared each round because a failed attempt may have drawn some glyphs.
  for (const auto& [w, h] : kSizes) {
    pixels.assign(static_cast<std::size_t>(w) * h, 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, pixels.data(), w, h, 0, kPadding, nullptr)) {
      return fail(error, "font file " + name + ": out of memory baking the glyphs");
    }
    stbtt_PackSetOversampling(&pack, 1, 1);
    done = stbtt_PackFontRanges(&pack, data.data(), 0, &range, 1) != 0;
    // Runs whether or not the glyphs fitted, since it frees what PackBegin allocated.
    stbtt_PackEnd(&pack);
    if (done) {
      width = w;
      height = h;
      break;
    }
  }
  if (!done) return fail(error, "font file " + name + ": the glyphs do not fit in an atlas");

  // Nothing has touched the members before this point, and no error return follows.
  glyphs_.clear();
  index_.clear();
  glyphs_.reserve(packed.size());
  for (std::size_t i = 0; i < packed.size(); ++i) {
    const stbtt_packedchar& p = packed[i];
    Glyph glyph;
    glyph.x0 = p.xoff;
    glyph.y0 = p.yoff;
    glyph.x1 = p.xoff2;
    glyph.y1 = p.yoff2;
    // Texels become fractions of the size that was finally chosen: x 256 in a 1024-wide atlas
    // gives 0.25.
    glyph.u0 = static_cast<float>(p.x0) / static_cast<float>(width);
    glyph.v0 = static_cast<float>(p.y0) / static_cast<float>(height);
    glyph.u1 = static_cast<float>(p.x1) / static_cast<float>(width);
    glyph.v1 = static_cast<float>(p.y1) / static_cast<float>(height);
    glyph.advance = p.xadvance;
    glyph.ink = p.x1 > p.x0 && p.y1 > p.y0;
    // The size before the push is the slot the glyph is about to take.
    index_.emplace(static_cast<char32_t>(codepoints[i]), static_cast<int>(glyphs_.size()));
    glyphs_.push_back(glyph);
  }
  fallback_ = index_.at(U'?');
  ascent_ = static_cast<float>(ascent) * scale;
  // The sign is flipped so that both distances are positive; in the example above they are about
  // 50.7 and 13.3, together 64.
  descent_ = static_cast<float>(-descent) * scale;
  atlasWidth_ = width;
  atlasHeight_ = height;
  atlas_ = std::move(pixels);
  return true;
}

// The reference points into glyphs_, so it must not be kept across another load. Before the first
// successful load there is no fallback slot either, hence the shared empty glyph with no ink and
// no advance.
const Glyph& Font::glyph(char32_t c) const {
  static const Glyph kNothing;
  if (glyphs_.empty()) return kNothing;
  const auto found = index_.find(c);
  return glyphs_[found != index_.end() ? static_cast<std::size_t>(found->second) : fallback_];
}

// The game's own font wins over the system ones. A damaged one is still returned, and load() then
// reports it; an empty path means no candidate exists.
std::filesystem::path findFont(const std::filesystem::path& assetsDir) {
  std::error_code ec;
  if (!assetsDir.empty()) {
    const std::filesystem::path own = assetsDir / "fonts" / "game.ttf";
    if (std::filesystem::is_regular_file(own, ec)) return own;
  }
  for (const char* system : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}) {
    if (std::filesystem::is_regular_file(system, ec)) return system;
  }
  return {};
}

}  // namespace desktop
