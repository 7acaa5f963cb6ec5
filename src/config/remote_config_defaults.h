#pragma once
// The remote configuration's scene data: its entries with their types and
// default values, and the experiment switches' defaults, read from
// assets/config/remote_config_defaults.json:
//
//   {
//     "entries": [
//       {"placeholderName": "HideAllAds", "variableType": "BoolType", "value": false},
//       {"placeholderName": "InterstitialCapTime", "variableType": "IntegerType", "value": 30}
//     ],
//     "experiments": {"RewardedJeepsABTest": false, "GarageABTest": false,
//                     "RepairJeepABTest": false}
//   }
//
// A value must match its type: a JSON Boolean, an integral number within 32
// bits, a number within float range, or a string. Problems are logged naming
// the file, the entry and the member; a bad entry is skipped (its key then
// reads false, 0, 0.0 or empty), and an unreadable file gives no entries.

#include <filesystem>
#include <vector>

#include "config/remote_config_variable.h"

namespace config {

inline constexpr const char* kRemoteConfigDefaultsFile = "remote_config_defaults.json";

struct ExperimentDefaults {
  bool RewardedJeepsABTest = false;
  bool GarageABTest = false;
  bool RepairJeepABTest = false;
};

struct RemoteConfigDefaults {
  std::vector<RemoteConfigVariable> entries;
  ExperimentDefaults experiments;
  int problems = 0;  // lines logged while reading
};

RemoteConfigDefaults loadRemoteConfigDefaults(const std::filesystem::path& file);

}  // namespace config
