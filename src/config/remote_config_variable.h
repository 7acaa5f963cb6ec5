#pragma once
// One typed remote configuration entry, as the scene data gives it.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "config/ad_placeholders.h"

namespace config {

enum class RemoteConfigVariableType {
  BoolType = 0,
  IntegerType = 1,
  FloatType = 2,
  StringType = 3
};

// "BoolType", "IntegerType", "FloatType", "StringType".
std::string_view toString(RemoteConfigVariableType type);
std::optional<RemoteConfigVariableType> parseRemoteConfigVariableType(std::string_view text);

// Plain data: `variableType` says which value field is live.
struct RemoteConfigVariable {
  AD_Placeholders placeholderName = AD_Placeholders::HideAllAds;
  RemoteConfigVariableType variableType = RemoteConfigVariableType::BoolType;
  bool boolValue = true;
  std::int32_t integerValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

// Sets the live value field of `entry` from `value`, which must be of the
// entry's type: a JSON Boolean; an integral number within 32 bits (30 or
// 30.0); a number within float range; a string. Otherwise returns false,
// leaves `entry` as it was, and fills *error naming `path`.
bool readRemoteConfigValue(const nlohmann::ordered_json& value, const std::string& path,
                           RemoteConfigVariable& entry, std::string* error);

// Sets the live value field of `entry` to false, 0, 0.0 or empty.
void clearRemoteConfigValue(RemoteConfigVariable& entry);

}  // namespace config
