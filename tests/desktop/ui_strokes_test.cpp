// Strokes of a UiLines as quads on screen: where their corners land in a
// window of any size, and which strokes are left out.

#include "desktop/ui_strokes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace desktop {
namespace {

using engine::Vec2;

TEST(UiStrokesTest, AStrokeIsARectangleAlongItsLineScaledWithTheWindow) {
  struct Case {
    const char* name;
    int width, height;  // window pixels
    Vec2 from, to;      // reference pixels from the centre
    float strokeWidth;
    std::array<Vec2, 4> corners;  // window pixels
  };
  const Case cases[] = {
      {"across, full size", 1920, 1080, {-10, 0}, {10, 0}, 4,
       {{{950, 538}, {970, 538}, {970, 542}, {950, 542}}}},
      {"up, half size", 960, 540, {0, -20}, {0, 20}, 8,
       {{{482, 260}, {482, 280}, {478, 280}, {478, 260}}}},
      {"diagonal, in a wide window with bars", 2400, 1080, {0, 0}, {30, 40}, 10,
       {{{1204, 537}, {1234, 577}, {1226, 583}, {1196, 543}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::UiLines lines;
    lines.strokes.push_back({c.from, c.to, c.strokeWidth, engine::Color::white()});
    std::vector<StrokeQuad> quads;
    strokeQuads(lines, {960, 540}, ReferenceView::fit(c.width, c.height), quads);
    ASSERT_EQ(quads.size(), 1u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(quads[0].corners[i].x, c.corners[i].x, 1e-3f) << i;
      EXPECT_NEAR(quads[0].corners[i].y, c.corners[i].y, 1e-3f) << i;
    }
  }
}

TEST(UiStrokesTest, LeavesOutStrokesThatCannotBeSeen) {
  engine::UiLines lines;
  const float nan = std::nanf("");
  lines.strokes = {
      {{0, 0}, {0, 0}, 4, engine::Color::white()},           // no length
      {{0, 0}, {nan, 0}, 4, engine::Color::white()},         // not a number
      {{0, 0}, {10, 0}, 0, engine::Color::white()},          // no width
      {{0, 0}, {10, 0}, nan, engine::Color::white()},        // width not a number
      {{0, 0}, {10, 0}, 4, {1, 1, 1, 0}},                    // see-through
      {{0, 0}, {10, 0}, 4, {1, 0, 0, 1}},                    // drawn
  };
  std::vector<StrokeQuad> quads;
  strokeQuads(lines, {960, 540}, ReferenceView::fit(1920, 1080), quads);
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].color, (engine::Color{1, 0, 0, 1}));
}

}  // namespace
}  // namespace desktop
