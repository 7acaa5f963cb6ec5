// HTML colour strings: the strict reader and the "#RRGGBBAA" writer the
// paint keys use.

#include "engine/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace engine {
namespace {

TEST(HtmlColorTest, ReadsSixAndEightDigitsInEitherCase) {
  struct Row {
    const char* text;
    Color expected;
  };
  // Two hex digits per channel, divided by 255: 80 is 128, so alpha is 128/255. Six digits leave
  // alpha at 1.
  const std::vector<Row> rows = {
      {"#FF0000", {1, 0, 0, 1}},
      {"#00ff00", {0, 1, 0, 1}},
      {"#0000FF80", {0, 0, 1, 128 / 255.0f}},
      {"#336699cc", {0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 0xcc / 255.0f}},
      {"#00000000", {0, 0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::optional<Color> color = parseHtmlColor(row.text);
    ASSERT_TRUE(color.has_value());
    EXPECT_FLOAT_EQ(color->r, row.expected.r);
    EXPECT_FLOAT_EQ(color->g, row.expected.g);
    EXPECT_FLOAT_EQ(color->b, row.expected.b);
    EXPECT_FLOAT_EQ(color->a, row.expected.a);
  }
}

TEST(HtmlColorTest, RefusesEverythingElse) {
  // Near misses: wrong lengths, the three- and four-digit short forms, a missing '#', spaces at
  // either end and bad digits. "#-10000" has the right length, but a number parser that accepts a
  // sign would let it through.
  for (const char* text :
       {"", "#", "FF0000", "#FFF", "#FFFF", "#FF00000", "#FF0000000", "red", "#GG0000", "# FF000",
        "#FF0000 ", " #FF0000", "#ff00zz", "#-10000", "0xFF0000", "#FF00FF0G"}) {
    SCOPED_TRACE(std::string("'") + text + "'");
    EXPECT_FALSE(parseHtmlColor(text).has_value());
  }
}

TEST(HtmlColorTest, WritesUpperCaseRGBAAndReadsItBack) {
  // 0.5 * 255 = 127.5 is rounded up to 128, written as 80.
  EXPECT_EQ(toHtmlStringRGBA({1, 0.5f, 0, 1}), "#FF8000FF");
  EXPECT_EQ(toHtmlStringRGBA({0.2f, 0.4f, 0.6f, 0}),
            "#336699"
            "00");
  // Out of range and NaN channels are clamped rather than written as garbage.
  EXPECT_EQ(toHtmlStringRGBA({2, -1, std::nanf(""), 0.5f}), "#FF000080");
  const Color color{0x12 / 255.0f, 0xAB / 255.0f, 0xCD / 255.0f, 0xEF / 255.0f};
  // Exact equality holds because each channel is a whole number of 255ths, so writing it rounds
  // back to the same byte.
  EXPECT_EQ(parseHtmlColor(toHtmlStringRGBA(color)), color);
}

}  // namespace
}  // namespace engine
