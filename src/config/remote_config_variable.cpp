/*
 * Maps entry types to and from their names, and sets or clears the one value field that an entry's
 * type selects. The name table is indexed by the numeric values of the enum, so both name
 * functions rest on its order. Reading and clearing switch on the same variableType and leave the
 * other three value fields as they were.
 */
#include "config/remote_config_variable.h"

#include <array>

#include "engine/storage/json_record.h"

namespace config {
namespace {
// Position i holds the name of the enumerator whose value is i, so a new type has to take the same
// place here as in the enum.
constexpr std::array<std::string_view, 4> kTypeNames = {"BoolType", "IntegerType", "FloatType",
                                                        "StringType"};
}

std::string_view toString(RemoteConfigVariableType type) {
  // A value outside the enum gives "?": a negative one turns into a huge unsigned index and fails
  // the same bound test.
  const auto index = static_cast<std::size_t>(type);
  return index < kTypeNames.size() ? kTypeNames[index] : std::string_view("?");
}

std::optional<RemoteConfigVariableType> parseRemoteConfigVariableType(std::string_view text) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    if (kTypeNames[i] == text) return static_cast<RemoteConfigVariableType>(i);
  }
  return std::nullopt;
}

bool readRemoteConfigValue(const nlohmann::ordered_json& value, const std::string& path,
                           RemoteConfigVariable& entry, std::string* error) {
  using engine::json_detail::fromJsonValue;
  switch (entry.variableType) {
    case RemoteConfigVariableType::BoolType:
      return fromJsonValue(value, entry.boolValue, path, error);
    case RemoteConfigVariableType::IntegerType:
      return fromJsonValue(value, entry.integerValue, path, error);
    case RemoteConfigVariableType::FloatType:
      return fromJsonValue(value, entry.floatValue, path, error);
    case RemoteConfigVariableType::StringType:
      return fromJsonValue(value, entry.stringValue, path, error);
  }
  // Reached when variableType holds none of the four values; the entry and *error are then left
  // untouched.
  return false;
}

void clearRemoteConfigValue(RemoteConfigVariable& entry) {
  switch (entry.variableType) {
    case RemoteConfigVariableType::BoolType:
      entry.boolValue = false;
      break;
    case RemoteConfigVariableType::IntegerType:
      entry.integerValue = 0;
      break;
    case RemoteConfigVariableType::FloatType:
      entry.floatValue = 0;
      break;
    case RemoteConfigVariableType::StringType:
      entry.stringValue.clear();
      break;
  }
}

}  // namespace config
