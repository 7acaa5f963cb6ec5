/*
 * Builds a vehicle's paint key by counting letters from 'a', so index 2 ends in "c"; an index
 * outside 0..11 is logged and gets vehicle 0's key.
 */
#include "state/pref_keys.h"

#include "engine/log.h"

namespace game {

std::string colorPickerKey(int vehicleIndex) {
  if (vehicleIndex < 0 || vehicleIndex >= kPaintableVehicles) {
    engine::log::error("no colour picker for vehicle " + std::to_string(vehicleIndex));
    vehicleIndex = 0;
  }
  return std::string("FCP_sc_FCPExamplePrimary") + static_cast<char>('a' + vehicleIndex);
}

}  // namespace game
