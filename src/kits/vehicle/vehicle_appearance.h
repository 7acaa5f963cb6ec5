#pragma once
// How a vehicle looks: its body colour and the parts the player can repaint.
// Read by whatever draws the vehicle and by the paint menu.

#include <string>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/math.h"

namespace kits {

struct PaintSlot {
  std::string name;  // the part, e.g. "Body", "Roof", "Rims"
  engine::Color color;
};

class VehicleAppearance : public engine::Behaviour<VehicleAppearance> {
 public:
  engine::Color bodyColor;
  std::vector<PaintSlot> paintSlots;
  engine::Vec3 bodySize;  // metres, for the placeholder box
  float wheelRadius = 0.4f;

  // The slot named `name`, or nullptr.
  PaintSlot* slot(const std::string& name) {
    for (PaintSlot& s : paintSlots) {
      if (s.name == name) return &s;
    }
    return nullptr;
  }
};

}  // namespace kits
