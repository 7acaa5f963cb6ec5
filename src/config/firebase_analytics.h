#pragma once
// The game's analytics wrapper: starts the analytics SDK, starts the
// experiment client, registers for push messages once, and offers the
// logging operations every screen calls (only when Instance exists).
//
// Events logged before the SDK is ready are dropped (nothing is queued); the
// debug line of the three-argument form, "<name>__<value>", is written all
// the same. Once ready, the wrapper stays ready for the rest of the process.
// A failed dependency check drops every event for the rest of the process
// and starts neither the experiment client nor messaging.

#include <string>
#include <string_view>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/process_state.h"
#include "services/analytics_sdk.h"

namespace config {

// Devices with less memory than this (in MB) never register for push messages.
inline constexpr int kMessagingMinimumMemoryMb = 2561;

class FirebaseAnalytics : public engine::Behaviour<FirebaseAnalytics> {
 public:
  // Process-wide state, one set per engine.
  static inline engine::EngineRef<FirebaseAnalytics> Instance;  // the first one; it survives loads
  // Gates three-argument events and user properties.
  static inline engine::EngineValue<bool> isReady{false};
  // Gates one-argument events and ad impressions.
  static inline engine::EngineValue<bool> isInitialized{false};
  static inline engine::EngineValue<bool> resolutionFailed{false};

  void start() override;

  // Logs `name` without parameters, when initialised.
  void Event(std::string_view name);
  // Logs `name` with one string parameter through EventDelay (when Instance
  // exists), then writes "<name>__<parameterValue>" to the debug log.
  void Event(std::string_view name, std::string_view parameterName,
             std::string_view parameterValue);
  // Logs `name` with one string parameter, when ready; an SDK failure is
  // caught and logged as "Failed to log event".
  void EventDelay(std::string_view name, std::string_view parameterName,
                  std::string_view parameterValue);
  void SetUserProperty(std::string_view name, std::string_view property);

  // "Mode_" + the current mode's name + "qz_level_" + the current level,
  // e.g. "Mode_CarrerModeqz_level_3".
  static std::string ProgressionText();

 private:
  engine::Routine ResolveDependencies();
  void InitilizeMessaging();
};

// Sends the progression text of the current mode and level to the
// progression analytics (when the services run).
void LogProgressionEvent(services::ProgressionStatus status);

}  // namespace config
