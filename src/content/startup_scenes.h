#pragma once
// The scenes a start goes through: consent, start-up ("SplashScreen"), and
// the main menu (for now a plain placeholder screen).

#include <filesystem>
#include <string>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/storage/json_record.h"
#include "engine/ui.h"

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
// The main menu until the real one is built: the balance, a play button that
// starts career level 1, a store button that asks for its interstitial, coins
// for a video, the idle-ad countdown, the no-internet panel and the update
// notice that remote configuration opens.
class MenuPlaceholder : public engine::Behaviour<MenuPlaceholder> {
 public:
  static constexpr int kCoinsByVideo = 1000;
  engine::Ref<engine::Text> coinsText;

  MenuPlaceholder();
  void start() override;
  // Shows a rewarded video; its reward adds kCoinsByVideo coins and saves.
  void FreeCoins();
  void ShowBalance();
  // Career level 1 in the gameplay scene.
  void Play();
};

// A menu scene that is not built yet: its title and a back button to the
// main menu ("LevelSelection", "PlayerSelection").
class ScenePlaceholder : public engine::Behaviour<ScenePlaceholder> {
 public:
  ScenePlaceholder();
  // Back to the main menu, as the menus' back buttons go.
  void Back();
};

void buildScenePlaceholder(engine::Scene& scene, const std::string& title);

void buildMainMenuPlaceholder(engine::Scene& scene, const std::string& storeLinkPrefix);

}  // namespace content
