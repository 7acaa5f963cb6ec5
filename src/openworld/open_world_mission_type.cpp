/*
 * Converts mission types to and from their value names through one table indexed by the enum's
 * number.
 */
#include "openworld/open_world_mission_type.h"

#include <array>

namespace game {

namespace {
// The order must match the enum: entry 4 is Transport_Challange, whose value is 4.
constexpr std::array<std::string_view, 9> kNames = {
    "Racing_Challange",    "Stunt_Challange",     "TimeTrial_Challange",
    "HiddenFlag_Challange", "Transport_Challange", "Hunting_Challange",
    "CoinsCollect_Challange", "Fuel_Station",     "RewardedCar"};
}  // namespace

std::string_view toString(OpenWorldMissionType type) {
  // A negative value becomes a huge index here, so it yields "?" too.
  const auto index = static_cast<std::size_t>(type);
  return index < kNames.size() ? kNames[index] : std::string_view("?");
}

bool parseMissionType(std::string_view name, OpenWorldMissionType& out) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) {
      out = static_cast<OpenWorldMissionType>(i);
      return true;
    }
  }
  return false;
}

}  // namespace game
