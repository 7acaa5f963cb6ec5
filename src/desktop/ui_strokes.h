#pragma once
// The strokes of an engine::UiLines as quads on screen: each stroke is a
// rectangle `width` across, centred on its line, with square ends flush at
// its two points. Kept apart from the UI renderer so the geometry can be
// checked without a window.

#include <array>
#include <vector>

#include "desktop/reference_view.h"
#include "engine/color.h"
#include "engine/ui_lines.h"

namespace desktop {

struct StrokeQuad {
  std::array<engine::Vec2, 4> corners;  // drawable pixels, counter-clockwise
  engine::Color color;
};

// Appends one quad per drawable stroke (finite, longer than zero, wider than
// zero, not see-through) of `lines`, whose rect centre is `centre` on the
// reference screen.
void strokeQuads(const engine::UiLines& lines, engine::Vec2 centre, const ReferenceView& view,
                 std::vector<StrokeQuad>& out);

}  // namespace desktop
