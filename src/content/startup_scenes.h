#pragma once
// The scenes a start goes through: consent and start-up ("SplashScreen"),
// and the stand-in for scenes that are not built yet.

#include <filesystem>
#include <string>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/storage/json_record.h"
#include "engine/ui.h"
#include "state/current_mode.h"

namespace content {

struct ConsentSettings {
  std::string PrivacyPolicyLink = "https://offroad.example/privacy";
  std::string TermConditionsLink = "https://offroad.example/terms";
  OFFROAD_RECORD(ConsentSettings, PrivacyPolicyLink, TermConditionsLink)
};

struct SplashSettings {
  float WaitTime = 3;  // seconds of game time on the start-up screen
  OFFROAD_RECORD(SplashSettings, WaitTime)
};

// assets/settings/startup.json
struct StartupSettings {
  ConsentSettings consent;
  SplashSettings splash;
  OFFROAD_RECORD(StartupSettings, consent, splash)
};

// Reads the settings; a missing or bad file or field is logged (naming the
// file and the field) and its built-in value is used.
StartupSettings loadStartupSettings(const std::filesystem::path& file);

inline constexpr const char* kConsentScene = "Consent";

void buildConsentScene(engine::Scene& scene, const ConsentSettings& settings);
void buildSplashScene(engine::Scene& scene, const SplashSettings& settings);

}  // namespace content
