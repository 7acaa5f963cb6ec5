/*
 * Converts ad placeholder keys to and from their names, using a name table built from one macro
 * list.
 */
#include "config/ad_placeholders.h"

namespace config {
namespace {

constexpr std::array<std::string_view, kAdPlaceholderCount> kNames = {
#define OFFROAD_AD_PLACEHOLDER_NAME(name) #name,
    OFFROAD_AD_PLACEHOLDERS(OFFROAD_AD_PLACEHOLDER_NAME)
#undef OFFROAD_AD_PLACEHOLDER_NAME
};

}  // namespace

std::string_view toString(AD_Placeholders key) {
  const auto index = static_cast<std::size_t>(key);
  return index < kNames.size() ? kNames[index] : std::string_view("?");
}

std::optional<AD_Placeholders> parseAdPlaceholder(std::string_view key) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    // The name's position picks the key, so both arrays have to keep the same order.
    if (kNames[i] == key) return kAllAdPlaceholders[i];
  }
  return std::nullopt;
}

}  // namespace config
