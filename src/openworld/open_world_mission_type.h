#pragma once
// What an open-world trigger stands for: one of the seven kinds of challenge
// mission, a fuel station, or a vehicle offered for a test drive. A kind's
// value name is also the name of its analytics events.

#include <string_view>

namespace game {

enum class OpenWorldMissionType {
  Racing_Challange = 0,
  Stunt_Challange = 1,
  TimeTrial_Challange = 2,
  HiddenFlag_Challange = 3,
  Transport_Challange = 4,
  Hunting_Challange = 5,
  CoinsCollect_Challange = 6,
  Fuel_Station = 7,
  RewardedCar = 8,
};

// The seven mission kinds come first; the manager keeps one list of
// missions and one objective text for each.
inline constexpr int kChallengeKindCount = 7;

constexpr bool isChallenge(OpenWorldMissionType type) {
  return static_cast<int>(type) >= 0 && static_cast<int>(type) < kChallengeKindCount;
}

// The value name: "Racing_Challange", ..., "RewardedCar".
std::string_view toString(OpenWorldMissionType type);
// The kind whose value name is `name`; false when there is none.
bool parseMissionType(std::string_view name, OpenWorldMissionType& out);

}  // namespace game
