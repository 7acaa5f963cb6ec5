/*
 * Plays the start of the game in simulated time, from the consent question through the splash
 * screen to the main menu, and checks the loader of the start-up settings. Each launch is a Start
 * object, which sets up an engine on a data folder, registers the game's scenes and loads the
 * first one. Two of them made one after the other on the same folder act as a restart, because the
 * second finds what the first saved there. The tests end the first launch before making the
 * second, then advance time and look at the current scene.
 */
#include "content/startup_scenes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "content/game_content.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "engine/storage/temp_folder.h"
#include "engine/ui.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"
#include "state/save_data.h"

namespace content {
namespace {

using game::GameManager;

// One start of the game on a data folder shared by the tests' starts.
class Start {
 public:
  // The scenes have to be registered before the first one can be loaded by name.
  explicit Start(const std::filesystem::path& dataDir) : engine_(options(dataDir)) {
    registerScenes(engine_, assetsDir());
    engine_.loadFirstScene(firstScene());
  }
  engine::Engine& engine() { return engine_; }
  void run(double seconds) { engine_.run(seconds); }
  std::string scene() { return engine_.activeScene().name(); }
  bool dialogShown() {
    // The dialog exists before it is shown, so the search includes inactive objects. It counts as
    // shown only if its parents are active too, and a missing dialog counts as not shown.
    auto* dialog = engine_.findIncludingInactive("Canvas/Consent/Dialog");
    return dialog && dialog->activeInHierarchy();
  }
  // A failed ASSERT leaves only this helper; the calling test carries on with its next line.
  void click(const char* path) {
    auto* object = engine_.find(path);
    ASSERT_NE(object, nullptr) << path;
    ASSERT_TRUE(object->getComponent<engine::Button>()->click()) << path;
  }

 private:
  // Static because it runs while engine_ is still being constructed.
  static engine::EngineOptions options(const std::filesystem::path& dataDir) {
    engine::EngineOptions o;
    o.dataDir = dataDir;
    return o;
  }
  engine::Engine engine_;
};

// The folder is new for each test but outlives the launches inside it, which is how saved answers
// carry over.
class StartupTest : public ::testing::Test {
 protected:
  engine::test_support::TempFolder folder;
};

TEST_F(StartupTest, FirstStartShowsConsentThenStartUpThenMainMenu) {
  Start start(folder.path());
  EXPECT_EQ(start.scene(), "Consent");
  EXPECT_FALSE(start.dialogShown());
  start.run(0.6);
  ASSERT_TRUE(start.dialogShown());
  start.click("Canvas/Consent/Dialog/PrivacyPolicy");
  start.click("Canvas/Consent/Dialog/Terms");
  EXPECT_EQ(start.engine().app().openedUrls(),
            (std::vector<std::string>{"https://offroad.example/privacy",
                                      "https://offroad.example/terms"}));
  start.click("Canvas/Consent/Dialog/Yes");
  EXPECT_FALSE(start.dialogShown());
  start.run(0.05);
  EXPECT_EQ(start.scene(), "SplashScreen");
  EXPECT_TRUE(GameManager::Instance().Initialized);
  EXPECT_EQ(start.engine().app().targetFrameRate(), 60);
  EXPECT_EQ(start.engine().app().sleepTimeout(), engine::SleepTimeout::NeverSleep);
  EXPECT_TRUE(start.engine().prefs().hasKey("Json"));
  // Together with the 0.05 s above, this stops about 2.95 s after the click, still on the splash
  // screen. The next 0.2 s reaches 3.15 s, so the two checks close in on a 3 s wait.
  start.run(2.9);
  EXPECT_EQ(start.scene(), "SplashScreen");
  start.run(0.2);
  EXPECT_EQ(start.scene(), "MainMenu");
}

TEST_F(StartupTest, AfterYesConsentIsNeverShownAgain) {
  {
    Start start(folder.path());
    start.run(0.6);
    start.click("Canvas/Consent/Dialog/Yes");
    start.run(0.1);
  }
  Start again(folder.path());
  bool everShown = false;
  // The dialog is checked after each frame, so even a brief flash is noticed. The limit of 180
  // frames, 3 s, ends the loop if the consent scene is never left.
  for (int i = 0; i < 180 && again.scene() == "Consent"; ++i) {
    again.run(1.0 / 60);
    everShown = everShown || again.dialogShown();
  }
  EXPECT_FALSE(everShown);
  EXPECT_EQ(again.scene(), "SplashScreen");
  // 0.5 s before the check, then "No" after 1 s more.
  EXPECT_NEAR(again.engine().clock().unscaledTime(), 1.5, 2.5 / 60);
}

TEST_F(StartupTest, AfterNoConsentIsAskedAgainAtTheNextStart) {
  {
    Start start(folder.path());
    start.run(0.6);
    start.click("Canvas/Consent/Dialog/No");
    start.run(0.1);
    EXPECT_EQ(start.scene(), "SplashScreen");
    // Going on to the splash screen is not enough: "No" must leave this key unset, since it is
    // what keeps the question from coming back.
    EXPECT_FALSE(game::prefs::has(start.engine().prefs(), game::PrefKeys::IsFirsttime));
  }
  Start again(folder.path());
  again.run(0.6);
  EXPECT_TRUE(again.dialogShown());
}

TEST_F(StartupTest, StartUpWaitsElevenSecondsOnceAnAppOpenInterstitialWasShown) {
  {
    Start start(folder.path());
    // These values are stored by a launch that never runs. The second key makes the next launch
    // pass consent without asking.
    game::prefs::set(start.engine().prefs(), game::PrefKeys::StartShowAppOpen, 1);
    game::prefs::set(start.engine().prefs(), game::PrefKeys::IsFirsttime, 1);
  }
  Start start(folder.path());
  start.run(1.6);
  ASSERT_EQ(start.scene(), "SplashScreen");
  // Consent takes about 1.5 s without a dialog, so the splash screen is about 0.1 s old here. This
  // run takes it to 10.9 s and the next to 11.2 s, on either side of the 11 s wait.
  start.run(10.8);
  EXPECT_EQ(start.scene(), "SplashScreen");
  start.run(0.3);
  EXPECT_EQ(start.scene(), "MainMenu");
}

struct SettingsCase {
  const char* name;
  const char* text;
  const char* logged;
  float waitTime;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class StartupSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(StartupSettingsTest, BadSettingsAreLoggedWithTheFileAndFieldAndDefaultsUsed) {
  engine::test_support::TempFolder folder;
  std::filesystem::path file = folder.path() / "startup.json";
  // A case without text writes no file, so the loader is given a path where nothing exists.
  if (*GetParam().text) std::ofstream(file) << GetParam().text;
  engine::LogCapture capture;
  StartupSettings settings = loadStartupSettings(file);
  EXPECT_FLOAT_EQ(settings.splash.WaitTime, GetParam().waitTime);
  if (*GetParam().logged) {
    EXPECT_TRUE(capture.contains(GetParam().logged, engine::LogLevel::Error));
    EXPECT_TRUE(capture.contains(file.string(), engine::LogLevel::Error));
  } else {
    EXPECT_TRUE(capture.lines().empty());
  }
}

// A wait of 5 differs from the default of 3, so the good case proves the file was read. A value of
// -2 has the right type but is refused for its range. The case names become test names, so they
// may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Content, StartupSettingsTest,
    ::testing::Values(
        SettingsCase{"good", R"({"splash": {"WaitTime": 5}})", "", 5},
        SettingsCase{"missingFile", "", "cannot be read", 3},
        SettingsCase{"wrongType", R"({"splash": {"WaitTime": "long"}})", "WaitTime", 3},
        SettingsCase{"outOfRange", R"({"splash": {"WaitTime": -2}})", "splash.WaitTime", 3}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace content
