#pragma once
// A Graphic made of straight strokes (maps, routes, arrows), for pictures that
// rects cannot draw. Each stroke runs between two points given in reference
// pixels from the centre of the object's rect, `width` pixels across, with
// square ends flush at its points. Nothing clips them: whoever fills the list
// keeps the strokes inside the rect it wants them in.

#include <memory>
#include <vector>

#include "engine/color.h"
#include "engine/math.h"
#include "engine/ui.h"

namespace engine {

class UiLines final : public Graphic {
 public:
  struct Stroke {
    Vec2 from, to;    // reference pixels from the rect's centre
    float width = 4;  // reference pixels
    Color color = Color::white();
  };

  UiLines() { raycastTarget = false; }

  // In drawing order, later on top.
  std::vector<Stroke> strokes;

  std::unique_ptr<Component> clone() const override { return std::make_unique<UiLines>(*this); }
};

}  // namespace engine
