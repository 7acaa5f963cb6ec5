#pragma once
// Colours as four floats, each 0..1 (straight, not premultiplied, alpha).

#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }

  friend bool operator==(const Color&, const Color&) = default;
};

// An HTML colour: "#" followed by exactly six (RRGGBB, opaque) or eight
// (RRGGBBAA) hexadecimal digits, either case. Anything else (no "#", other
// lengths, names, spaces) is no colour.
std::optional<Color> parseHtmlColor(std::string_view text);

// "#RRGGBBAA" in upper-case hexadecimal, each channel clamped to 0..1 and
// rounded to the nearest of 0..255.
std::string toHtmlStringRGBA(Color color);

}  // namespace engine
