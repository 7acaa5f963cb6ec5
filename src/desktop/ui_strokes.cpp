/*
 * Widens each stroke into a four-cornered quad in pixels, appended to `out` in stroke order.
 */
#include "desktop/ui_strokes.h"

#include <cmath>

namespace desktop {

namespace {

bool finite(engine::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

void strokeQuads(const engine::UiLines& lines, engine::Vec2 centre, const ReferenceView& view,
                 std::vector<StrokeQuad>& out) {
  for (const engine::UiLines::Stroke& stroke : lines.strokes) {
    if (!finite(stroke.from) || !finite(stroke.to) || !std::isfinite(stroke.width) ||
        !(stroke.width > 0) || !(stroke.color.a > 0)) {
      continue;
    }
    const engine::Vec2 a = view.toPixels(centre + stroke.from);
    const engine::Vec2 b = view.toPixels(centre + stroke.to);
    const engine::Vec2 d = b - a;
    const float length = d.length();
    // A stroke this short has no usable direction, and the division below could be by zero.
    if (!(length > 1e-4f)) continue;
    const float half = stroke.width * view.scale / 2;
    const engine::Vec2 side{-d.y / length * half, d.x / length * half};  // left of a→b
    // Counter-clockwise: from (0, 0) to (10, 0) with half 1, `side` is (0, 1) and the corners are
    // (0, -1), (10, -1), (10, 1), (0, 1).
    out.push_back({{a - side, b - side, b + side, a + side}, stroke.color});
  }
}

}  // namespace desktop
