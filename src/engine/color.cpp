/*
 * Converts colours to and from hexadecimal text, two digits per channel. Parsing divides each byte
 * by 255 and printing multiplies and rounds, so a parsed colour prints the same digits again, in
 * upper case and with alpha.
 */
#include "engine/color.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int toByte(float channel) {
  if (!(channel > 0)) return 0;  // NaN reads as 0
  return static_cast<int>(std::lround(std::min(channel, 1.0f) * 255.0f));
}

}  // namespace

std::optional<Color> parseHtmlColor(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text.front() != '#') return std::nullopt;
  // Six digits leave the last entry at 1, which is opaque.
  float channels[4] = {1, 1, 1, 1};
  // Seven characters give three passes and nine give four.
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int high = hexDigit(text[1 + i * 2]);
    const int low = hexDigit(text[2 + i * 2]);
    if (high < 0 || low < 0) return std::nullopt;
    channels[i] = static_cast<float>(high * 16 + low) / 255.0f;
  }
  return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::string toHtmlStringRGBA(Color color) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "#";
  for (float channel : {color.r, color.g, color.b, color.a}) {
    const int byte = toByte(channel);
    // A channel of 0.5 becomes 127.5, rounds to 128 and prints as 80.
    text += kDigits[byte / 16];
    text += kDigits[byte % 16];
  }
  return text;
}

}  // namespace engine
