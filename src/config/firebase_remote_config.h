#pragma once
// The experiment client: fetches the three A/B-test switches from the
// experiment configuration service once analytics has started, activates
// them and keeps them for the rest of the run. Nothing else reads them yet.
//
// Log lines, in order: "Fetching data...", then "Retrieval hasn't finished."
// when the fetch ran out of time; otherwise "Complete fetching........" and,
// after a successful fetch is activated, "Remote data loaded and ready (last
// fetch time <UTC time>)." and "RewardedJeepsABTest fetched: <true|false>".

#include "engine/component.h"
#include "engine/object.h"
#include "engine/process_state.h"

namespace config {

inline constexpr const char* kRewardedJeepsABTestKey = "RewardedJeepsABTest";
inline constexpr const char* kGarageABTestKey = "GarageABTest";
inline constexpr const char* kRepairJeepABTestKey = "RepairJeepABTest";

class FireBaseRemoteConfig : public engine::Behaviour<FireBaseRemoteConfig> {
 public:
  // The last one created; it does not keep its object through loads itself.
  static inline engine::EngineRef<FireBaseRemoteConfig> Instance;

  // The scene's values are the defaults until a fetch is activated.
  bool RewardedJeepsABTest = false;
  bool GarageABTest = false;
  bool RepairJeepABTest = false;

  FireBaseRemoteConfig();

  void awake() override;

  // Called by the analytics wrapper once analytics is available.
  void InitilizeFirebaseRemote();

 private:
  engine::Routine FetchExperiments();
};

}  // namespace config
