/*
 * Decides at start-up whether to show the update panel, by comparing the remote version number
 * with the app's own, and serves the panel's two buttons. start() leaves at the first condition
 * that fails, and the static isShown is set after the last of them, so a failed check lets a later
 * instance try again.
 */
#include "config/update_notification.h"

#include <charconv>
#include <cmath>

#include "config/remote_config_manager.h"
#include "engine/engine.h"

namespace config {

std::optional<double> parseDecimalVersion(std::string_view text) {
  int points = 0;
  int digits = 0;
  for (const char c : text) {
    if (c == '.') {
      ++points;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  // The digit count is tested before front() and back(), which need a non-empty text: "" has no
  // digits and stops there. ".5" and "5." are refused as well.
  if (points > 1 || digits == 0 || text.front() == '.' || text.back() == '.') return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A very long row of digits passes the scan above and can still be out of range for a double.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

UpdateNotification::UpdateNotification() {
  registerOperation("UpdateNow", &UpdateNotification::UpdateNow);
  registerOperation("Close", &UpdateNotification::Close);
}

void UpdateNotification::start() {
  if (isShown) return;
  const RemoteConfigManager* store = RemoteConfigManager::Instance.get();
  if (!store || !store->GetRemoteConfigBoolValue(AD_Placeholders::IsUpdateVersionpanel)) return;
  const float published = store->GetRemoteConfigFloatValue(AD_Placeholders::CurrentVersion);
  const auto running = parseDecimalVersion(engine().app().version());
  if (!running) return;
  // Both as floats, so that equal numbers compare equal.
  if (!(published > static_cast<float>(*running))) return;
  if (auto* panel = updatePanel.get()) panel->setActive(true);
  isShown = true;
}

void UpdateNotification::UpdateNow() {
  engine().app().openUrl(storeLinkPrefix + engine().app().packageIdentifier());
}

void UpdateNotification::Close() {
  if (auto* panel = updatePanel.get()) panel->setActive(false);
}

}  // namespace config
