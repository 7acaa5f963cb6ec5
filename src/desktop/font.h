#pragma once
// The game's font baked once into a single-channel glyph atlas: ASCII,
// Latin-1 and the common typographic punctuation, at one large pixel size
// that every text is scaled down from. No OpenGL here; the UI renderer
// uploads the atlas.

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace desktop {

// One character in the atlas. Offsets are in bake pixels from the pen on the
// baseline, y down (as the atlas rows run).
struct Glyph {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the ink box
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // where it sits in the atlas, 0..1
  float advance = 0;                     // pen step to the next character
  bool ink = false;                      // false for spaces: nothing to draw
};

class Font {
 public:
  // Every glyph is baked at this height (ascent plus descent), in pixels.
  static constexpr float kBakePixels = 64;

  // Reads a TrueType file and bakes the atlas. False, with the reason in
  // *error (naming the file), for a missing, unreadable or damaged file.
  bool load(const std::filesystem::path& file, std::string* error);
  bool loaded() const { return !atlas_.empty(); }

  // The glyph for `c`; '?' for characters the atlas (or the font) lacks.
  const Glyph& glyph(char32_t c) const;
  bool has(char32_t c) const { return index_.contains(c); }

  // Bake pixels above and below the baseline; they add up to kBakePixels.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }

  int atlasWidth() const { return atlasWidth_; }
  int atlasHeight() const { return atlasHeight_; }
  // atlasWidth x atlasHeight coverage bytes, top row first.
  const std::vector<std::uint8_t>& atlas() const { return atlas_; }

 private:
  std::vector<Glyph> glyphs_;
  std::unordered_map<char32_t, int> index_;  // character -> glyphs_ slot
  int fallback_ = 0;                         // the slot of '?'
  float ascent_ = 0, descent_ = 0;
  int atlasWidth_ = 0, atlasHeight_ = 0;
  std::vector<std::uint8_t> atlas_;
};

// The game's font: assets/fonts/ when it holds one, else DejaVu Sans from fonts-dejavu-core.
std::filesystem::path findFont(const std::filesystem::path& assetsDir);

}  // namespace desktop
