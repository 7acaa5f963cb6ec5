/*
 * Reads the start-up settings and builds the consent and splash scenes from them. Loading does not
 * fail outwardly: a problem is logged and built-in values take over, so the builders get usable
 * settings in any case. Each builder makes a canvas, puts its script component on it or on a panel
 * below it, and copies in the settings that script needs.
 */
#include "content/startup_scenes.h"

#include "ads/ad_screens.h"
#include "ads/vkt_ads_manager.h"
#include "config/update_notification.h"
#include "content/ad_objects.h"
#include "content/ui_builder.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "state/consent_script.h"
#include "state/current_mode.h"
#include "state/game_manager.h"
#include "state/save_data.h"
#include "state/save_load.h"
#include "state/splash_screen.h"

namespace content {

// Falls back in two steps: an unreadable or malformed file gives all defaults, while a wait time
// out of range replaces just that member and keeps the rest of the file's values.
StartupSettings loadStartupSettings(const std::filesystem::path& file) {
  StartupSettings settings;
  std::string text, error;
  if (engine::readFileBytes(file, text, &error) != engine::ReadStatus::Ok) {
    // An empty error text after a failed read is reported as a missing file.
    engine::log::error(file.string() + ": cannot be read (" + (error.empty() ? "missing" : error) +
                       "); using built-in start-up settings");
    return settings;
  }
  if (!engine::readJsonText(text, settings, &error)) {
    engine::log::error(file.string() + ": " + error + "; using built-in start-up settings");
    // Returns a fresh object because the failed parse may already have filled some members of
    // `settings`.
    return StartupSettings{};
  }
  const StartupSettings defaults;
  // Written as a negated range test so that a NaN, which fails both comparisons, is rejected too.
  // Both 0 and 60 are accepted.
  if (!(settings.splash.WaitTime >= 0 && settings.splash.WaitTime <= 60)) {
    engine::log::error(file.string() + ": member 'splash.WaitTime' must be 0..60 seconds; using " +
                       std::to_string(defaults.splash.WaitTime));
    settings.splash.WaitTime = defaults.splash.WaitTime;
  }
  return settings;
}

void buildConsentScene(engine::Scene& scene, const ConsentSettings& settings) {
  engine::GameObject& canvas = makeCanvas(scene, "Canvas");
  engine::GameObject& consentObject =
      makePanel(canvas, "Consent", {0, 0}, engine::kReferenceScreenSize);
  auto& consent = consentObject.addComponent<game::ConsentScript>();
  consent.PrivacyPolicyLink = settings.PrivacyPolicyLink;
  consent.TermConditionsLink = settings.TermConditionsLink;

  // The first child is the dialog, shown only until the player has agreed.
  engine::GameObject& dialog = makePanel(consentObject, "Dialog", {0, 0}, {1200, 760}, false);
  dialog.addComponent<engine::Image>().color = {0.08f, 0.1f, 0.08f, 0.95f};
  makeText(dialog, "Title", "Before you drive", {0, 280}, {1100, 90}, 64);
  makeText(dialog, "Message",
           "We use your data to show ads and improve the game. Please read and accept our "
           "Privacy Policy and Terms & Conditions.",
           {0, 120}, {1100, 180}, 36);
  // The four buttons reach the script by method name in a string, so these names must match the
  // methods ConsentScript offers.
  makeButton(dialog, "PrivacyPolicy", "Privacy Policy", {-280, -60}, {480, 100}, consent,
             "openPrivacyPolicy");
  makeButton(dialog, "Terms", "Terms & Conditions", {280, -60}, {480, 100}, consent,
             "openTermPolicy");
  makeButton(dialog, "Yes", "Accept", {-220, -250}, {360, 120}, consent, "Yes");
  makeButton(dialog, "No", "Not now", {220, -250}, {360, 120}, consent, "No");
}

void buildSplashScene(engine::Scene& scene, const SplashSettings& settings) {
  engine::GameObject& canvas = makeCanvas(scene, "Canvas");
  auto& splash = canvas.addComponent<game::VKT_SplashScreen>();
  // The splash always leads to the main menu; only the waiting time comes from the settings.
  splash.NextScene = game::Scenes::MainMenu;
  splash.WaitTime = settings.WaitTime;
  makeText(canvas, "Title", "OFF ROAD", {0, 120}, {1400, 200}, 140);
  makeText(canvas, "Loading", "Loading...", {0, -300}, {800, 80}, 40);
}

}  // namespace content
