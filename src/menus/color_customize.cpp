/*
 * Paints a vehicle model once, in start, in two passes. The first gives the slots from fixedSlots
 * the factory colour; the second looks up the body slot in the paint table and asks the save
 * record which colour it wears. A missing renderer ends the work before either pass.
 */
#include "menus/color_customize.h"

#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "state/save_data.h"

namespace menus {

std::vector<int> ColorCustomize::fixedSlots(int vehicleIndex) {
  switch (vehicleIndex) {
    case 0:
    case 10:
      return {3, 0};
    case 2:
    case 8:
      return {1, 0};
    case 4:
    case 11:
      return {2};
    default:
      return {0};
  }
}

void ColorCustomize::start() {
  BodyRenderer* renderer = mesh.get();
  const std::string who = "colour customize on '" + gameObject().name() + "'";
  if (!renderer) {
    engine::log::warning(who + ": no body renderer; paint skipped");
    return;
  }
  // Runs before the body paint, so a custom colour wins where the body slot is also a fixed slot.
  // An index outside the table still gets slot 0 painted here, through the default case.
  for (int slot : fixedSlots(currentPlayer)) {
    if (!renderer->setColor(slot, Defcolor)) {
      engine::log::warning(who + ": vehicle " + std::to_string(currentPlayer) +
                           " has no material in slot " + std::to_string(slot) + "; skipped");
    }
  }
  const PaintEntry* entry = paintEntry(currentPlayer);
  if (!entry) {
    engine::log::warning(who + ": vehicle index " + std::to_string(currentPlayer) +
                         " is outside 0.." + std::to_string(kPaintedVehicles - 1) +
                         "; paint skipped");
    return;
  }
  game::SaveData* data = game::SaveData::Instance.get();
  // The null pointer stands for "no answer" and is handled like a set reset flag.
  const bool* factory = data ? data->paintReset(currentPlayer) : nullptr;
  // Without a record the vehicle wears its factory colour, as in a new save.
  if (!factory || *factory) {
    if (!renderer->setColor(entry->bodySlot, Defcolor)) {
      engine::log::warning(who + ": vehicle " + std::to_string(currentPlayer) +
                           " has no material in body slot " + std::to_string(entry->bodySlot) +
                           "; skipped");
    }
    return;
  }
  AssignColor(renderer, entry->bodySlot, entry->key, engine().prefs());
}

}  // namespace menus
