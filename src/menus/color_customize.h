#pragma once
// Puts the saved paint on a vehicle model outside the showroom (the garage,
// the menus): on its first frame the model's fixed trim slots take the
// factory colour, then its body slot (the paint table's) takes the factory
// colour or, when the vehicle wears a custom paint, the colour stored under
// its paint key. A slot the renderer lacks is logged and skipped.

#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/object.h"
#include "menus/paint_table.h"

namespace menus {

class ColorCustomize : public engine::Behaviour<ColorCustomize> {
 public:
  // --- Settings (scene data) ---
  int currentPlayer = 0;  // vehicle index 0..11
  engine::Ref<BodyRenderer> mesh;
  engine::Color Defcolor;  // factory colour

  // The slots that take the factory colour first, for a vehicle index:
  // 0 and 10 slots 3 and 0, 2 and 8 slots 1 and 0, 4 and 11 slot 2, any
  // other slot 0.
  static std::vector<int> fixedSlots(int vehicleIndex);

  void start() override;
};

}  // namespace menus
