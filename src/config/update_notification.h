#pragma once
// Tells the player that a newer version of the game is published: when the
// remote switch IsUpdateVersionpanel is on and the remote CurrentVersion is
// greater than the app's own version, the update panel is shown, at most
// once per run. The app's version must read as a decimal number ("1.2");
// anything else ("1.2.3", "beta") never shows the panel.

#include <optional>
#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/process_state.h"

namespace config {

inline constexpr const char* kDefaultStoreLinkPrefix =
    "https://play.google.com/store/apps/details?id=";

class UpdateNotification : public engine::Behaviour<UpdateNotification> {
 public:
  // Set once the panel has been shown in this run.
  static inline engine::EngineValue<bool> isShown{false};

  engine::Ref<engine::GameObject> updatePanel;
  // Followed by the app's package identifier, it is the store page (a setting).
  std::string storeLinkPrefix = kDefaultStoreLinkPrefix;

  UpdateNotification();

  void start() override;

  // Bound to the update panel's buttons: open the game's store page, or
  // close the panel for this run.
  void UpdateNow();
  void Close();
};

// "1.2" -> 1.2: digits with at most one decimal point, nothing else.
std::optional<double> parseDecimalVersion(std::string_view text);

}  // namespace config
