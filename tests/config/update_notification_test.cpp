/*
 * Checks how version text is parsed and when the update notice opens. The scene tests put the
 * switch and the published version into a store, set the app's own version and load a menu whose
 * notice decides in its first frames. The result is read from a panel that starts hidden and from
 * the static isShown, which outlasts a scene load.
 */
#include "config/update_notification.h"

#include <gtest/gtest.h>

#include "config/config_fixture.h"
#include "config/remote_config_manager.h"

namespace config {
namespace {

using K = AD_Placeholders;

TEST(DecimalVersionTest, ReadsOnlyPlainDecimalNumbers) {
  EXPECT_EQ(parseDecimalVersion("1.2"), 1.2);
  EXPECT_EQ(parseDecimalVersion("12"), 12.0);
  // A lenient reader would accept several of these: strtod stops at the second point of "1.2.0"
  // and reads "1e3" as 1000. Here the whole text must fit, or there is no value.
  for (const char* text : {"", "1.2.0", "v1.2", "1.", ".5", "1,2", "1.2 ", "-1.2", "1e3"}) {
    EXPECT_FALSE(parseDecimalVersion(text)) << text;
  }
}

class UpdateNotificationTest : public test::ConfigRunTest {
 protected:
  // A run with a store holding the two remote values, and a scene with the notice.
  void startWith(bool panelSwitch, float published, const std::string& appVersion) {
    engine::EngineOptions options;
    options.dataDir = folder.path();
    engine = std::make_unique<engine::Engine>(options);
    engine->app().setVersion(appVersion);
    RemoteConfigVariable flag;
    // The type is left at its default, which serves as a Boolean.
    flag.placeholderName = K::IsUpdateVersionpanel;
    flag.boolValue = panelSwitch;
    RemoteConfigVariable version;
    version.placeholderName = K::CurrentVersion;
    version.variableType = RemoteConfigVariableType::FloatType;
    version.floatValue = published;
    auto& store = engine->createObject("Store").addComponent<RemoteConfigManager>();
    // The store is filled before the menu loads, because the notice reads both values in that
    // scene's first frames.
    store.remoteConfigVariables = {flag, version};
    engine->addSceneToBuild("Menu", [](engine::Scene& scene) { buildMenu(scene); });
    engine->loadFirstScene("Menu");
  }
  static void buildMenu(engine::Scene& scene) {
    engine::GameObject& canvas = scene.createObject("Canvas");
    engine::GameObject& panel = scene.createObject("UpdatePanel");
    // Starts hidden, so an active panel later means that the notice opened it.
    panel.setActive(false);
    canvas.addComponent<UpdateNotification>().updatePanel = &panel;
  }
  bool panelShown() {
    // The search has to include inactive objects, since the panel is hidden in most cases. A panel
    // that does not exist counts as not shown.
    engine::GameObject* panel = engine->findIncludingInactive("UpdatePanel");
    return panel && panel->activeSelf();
  }
};

struct VersionCase {
  const char* name;
  bool panelSwitch;
  float published;
  const char* appVersion;
  bool shown;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class UpdateNoticeTest : public UpdateNotificationTest,
                         public ::testing::WithParamInterface<VersionCase> {};

TEST_P(UpdateNoticeTest, OpensThePanelOnlyForANewerVersion) {
  const VersionCase& c = GetParam();
  startWith(c.panelSwitch, c.published, c.appVersion);
  engine->runFrames(2);
  EXPECT_EQ(panelShown(), c.shown);
  EXPECT_EQ(UpdateNotification::isShown, c.shown);
}

// The equal case guards the mixed precision: 1.2f widened to double is about 1.20000005, above the
// parsed 1.2, so comparing the two directly would open the panel.
INSTANTIATE_TEST_SUITE_P(Versions, UpdateNoticeTest,
                         ::testing::Values(VersionCase{"newer", true, 1.3f, "1.2", true},
                                           VersionCase{"equal", true, 1.2f, "1.2", false},
                                           VersionCase{"older", true, 1.1f, "1.2", false},
                                           VersionCase{"switched_off", false, 1.3f, "1.2", false},
                                           VersionCase{"app_version_not_decimal", true, 1.3f,
                                                       "1.2.0", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Loading the menu again builds a new hidden panel and a new notice. It stays closed because
// isShown is still true from the first time.
TEST_F(UpdateNotificationTest, OpensOncePerRunEvenWhenTheSceneComesBack) {
  startWith(true, 1.3f, "1.2");
  engine->runFrames(2);
  ASSERT_TRUE(panelShown());
  engine->loadScene("Menu");
  engine->runFrames(2);
  EXPECT_FALSE(panelShown());
}

// The same menu without any store object: the notice must cope with finding none.
TEST_F(UpdateNotificationTest, StaysClosedWithoutAStore) {
  engine::EngineOptions options;
  options.dataDir = folder.path();
  engine = std::make_unique<engine::Engine>(options);
  engine->app().setVersion("1.2");
  engine->addSceneToBuild("Menu", [](engine::Scene& scene) { buildMenu(scene); });
  engine->loadFirstScene("Menu");
  engine->runFrames(2);
  EXPECT_FALSE(panelShown());
  EXPECT_FALSE(UpdateNotification::isShown);
}

TEST_F(UpdateNotificationTest, CloseHidesThePanelForTheRestOfTheRun) {
  startWith(true, 1.3f, "1.2");
  engine->runFrames(2);
  ASSERT_TRUE(panelShown());
  // The operation is called by its name, and the result tells whether the call went through.
  ASSERT_TRUE(engine->findObjectOfType<UpdateNotification>()->callOperation("Close"));
  EXPECT_FALSE(panelShown());
  // Closing hides the panel but leaves isShown set, which keeps it from opening again in this run.
  EXPECT_TRUE(UpdateNotification::isShown);
}

TEST_F(UpdateNotificationTest, UpdateNowOpensTheStorePageOfThisApp) {
  startWith(true, 1.3f, "1.2");
  engine->app().setPackageIdentifier("com.offroad.drive");
  auto* notice = engine->findObjectOfType<UpdateNotification>();
  ASSERT_NE(notice, nullptr);
  // The address is this prefix followed directly by the package identifier, so the prefix must end
  // where the identifier belongs.
  notice->storeLinkPrefix = "https://store.example/app?id=";
  ASSERT_TRUE(notice->callOperation("UpdateNow"));
  ASSERT_EQ(engine->app().openedUrls().size(), 1u);
  EXPECT_EQ(engine->app().openedUrls()[0], "https://store.example/app?id=com.offroad.drive");
}

}  // namespace
}  // namespace config
