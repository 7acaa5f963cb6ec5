// The main-menu scene as built, and its achievement table file.

#include "content/menus/main_menu_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render.h"
#include "engine/storage/temp_folder.h"
#include "engine/ui.h"
#include "kits/vehicle/vehicle_templates.h"
#include "menus/vkt_main_menu.h"
#include "state/game_manager.h"
#include "state/save_data.h"

namespace content {
namespace {

using engine::GameObject;
using game::GameManager;

// Builds the main menu with made-up store addresses and the shipped vehicles, then finds objects
// by path, clicks them and checks panels, opened links, the quit request and the scene change.
// Time moves in ticks of this length, so four frames make a second. A test that needs a certain
// record calls giveRecord() first, then open(), then frames() to let the menu start up. The last
// two tests need no engine: they pass broken tables and the shipped one to loadAchievementRows()
// and compare the rows with the built-in ones.
constexpr double kFrame = 0.25;  // seconds of real time

// The vehicles come from the shipped file, so the tests follow it when a vehicle is renamed or
// recoloured. The three addresses are distinct, which lets the link test tell which button opened
// which.
MainMenuContent testContent() {
  MainMenuContent content;
  content.vehicles = kits::loadVehicleDefinitions(assetsDir() / "vehicles" / "vehicles.json");
  content.storeLinkPrefix = "https://store.example/app?id=";
  content.makerPageAddress = "https://store.example/maker";
  content.privacyPolicyAddress = "https://offroad.example/privacy-test";
  return content;
}

// The menu scene with a stand-in for the vehicle selection it leads to.
class MainMenuScene : public ::testing::Test {
 protected:
  // The content is made once, at registration, and kept inside the builder, so a later change to
  // testContent()'s result would not reach the scene.
  MainMenuScene() : engine_(options(folder_.path())) {
    engine_.addSceneToBuild("MainMenu", [content = testContent()](engine::Scene& scene) {
      buildMainMenuScene(scene, content);
    });
    // Its one object is what the play test looks for to know that this scene was really built.
    engine_.addSceneToBuild("PlayerSelection",
                            [](engine::Scene& scene) { scene.createObject("VehicleSelection"); });
  }

  // A record with vehicle `current` driven and `unlocked` bought last.
  void giveRecord(int current, int unlocked) {
    // Replaces the static record, so it has to run before open() for the menu to start from it.
    game::SaveData::Instance = std::make_shared<game::SaveData>();
    game::SaveData::Instance->CurrentPlayer = current;
    game::SaveData::Instance->UnlockCar = unlocked;
    GameManager::Instance().Initialized = true;
  }
  // A failed load ends open() but not the calling test, as with any ASSERT in a helper.
  void open() { ASSERT_TRUE(engine_.loadFirstScene("MainMenu")); }
  // Ticks real time, which runs on even when a test sets the time scale to 0.
  void frames(int count) {
    for (int i = 0; i < count; ++i) engine_.tick(kFrame);
  }
  // Also finds inactive objects, which the hidden panels are; gives null when there is nothing at
  // the path.
  GameObject* object(const std::string& path) { return engine_.findIncludingInactive(path); }
  // True only if the object and its parents are active. A missing object counts as not shown, so a
  // mistyped path would satisfy a check for hidden; the panel test guards against that by also
  // expecting it to be shown.
  bool shown(const std::string& path) {
    GameObject* found = object(path);
    return found && found->activeInHierarchy();
  }
  // Works on the button itself and not on a screen position, so it does not notice a button
  // covered by another. A button that refuses the click fails the test.
  void click(const std::string& path) {
    GameObject* found = object(path);
    ASSERT_NE(found, nullptr) << path;
    auto* button = found->getComponent<engine::Button>();
    ASSERT_NE(button, nullptr) << path;
    ASSERT_TRUE(button->click()) << path;
  }
  menus::VKT_MainMenu& menu() {
    return *object("Canvas/Menu")->getComponent<menus::VKT_MainMenu>();
  }
  std::string scene() { return engine_.activeScene().name(); }

  // Static because the constructor calls it while the fixture's members are still being set up.
  static engine::EngineOptions options(const std::filesystem::path& dataDir) {
    engine::EngineOptions o;
    o.dataDir = dataDir;
    return o;
  }
  // Declared before engine_ because members are built in this order and the engine is given this
  // folder's path. They are destroyed in reverse, so the engine is gone before the folder is.
  engine::test_support::TempFolder folder_;
  engine::Engine engine_;
};

// Checks the wiring between scene and components: the objects exist under their paths, and the
// menu's fields point at those very objects and not merely at something.
TEST_F(MainMenuScene, HasEveryObjectTheMenuUses) {
  open();
  frames(1);
  EXPECT_NE(object("MainCamera")->getComponent<engine::Camera>(), nullptr);
  EXPECT_NE(object("DirectionalLight")->getComponent<engine::Light>(), nullptr);
  EXPECT_EQ(object("Canvas/Menu/Title")->getComponent<engine::Text>()->text, "OFF ROAD");
  for (const char* button :
       {"Canvas/Menu/PlayButton", "Canvas/Menu/SettingsButton", "Canvas/Menu/AchievementsButton",
        "Canvas/Menu/DailyRewardsButton", "Canvas/Menu/StoreButton", "Canvas/Menu/RateUsButton",
        "Canvas/Menu/MoreGamesButton", "Canvas/Menu/PrivacyButton", "Canvas/Menu/ExitButton",
        "Canvas/Menu/WatchVideoBtn", "Canvas/Menu/TopBar/AddCoinsButton",
        "Canvas/StorePanel/Window/CoinsOffer", "Canvas/ExitDialogue/Window/Yes",
        "Canvas/ExitDialogue/Window/No", "Canvas/UpdatePanel/UpdateNow"}) {
    SCOPED_TRACE(button);
    // ASSERT, since the next line dereferences the object; the trace above names the path that
    // failed.
    ASSERT_NE(object(button), nullptr);
    EXPECT_NE(object(button)->getComponent<engine::Button>(), nullptr);
  }
  for (const char* panel : {"Canvas/ExitDialogue", "Canvas/AchievementPanel", "Canvas/StorePanel",
                            "Canvas/StorePanel/NoVideoPanel", "Canvas/CongratulationPanel",
                            "Canvas/StoreCongratulationPanel", "Canvas/SettingsPanel",
                            "Canvas/DailyRewardsPanel", "Canvas/UpdatePanel"}) {
    SCOPED_TRACE(panel);
    ASSERT_NE(object(panel), nullptr);
    // activeSelf() and not shown(): NoVideoPanel lies inside the hidden StorePanel, so it would
    // read as not shown even if it had been left on itself.
    EXPECT_FALSE(object(panel)->activeSelf()) << "hidden at start";
  }
  EXPECT_NE(object("Canvas/SettingsPanel/Window/CloseButton"), nullptr);
  EXPECT_NE(object("Canvas/DailyRewardsPanel/Window/CloseButton"), nullptr);

  menus::VKT_MainMenu& m = menu();
  EXPECT_EQ(m.NextScene, game::Scenes::PlayerSelection);
  EXPECT_EQ(m.ExitDialogue.get(), object("Canvas/ExitDialogue"));
  EXPECT_EQ(m.CongratulationPanel.get(), object("Canvas/CongratulationPanel"));
  EXPECT_EQ(m.WatchVideoBtn.get(),
            object("Canvas/Menu/WatchVideoBtn")->getComponent<engine::Button>());
  EXPECT_EQ(m.coins.size(), 2u);
  // Both labels must be set, not just counted.
  for (const auto& text : m.coins) EXPECT_TRUE(text);

  GameObject* cars = object("CarsParent");
  ASSERT_NE(cars, nullptr);
  // The two ASSERTs on size protect the loop below, which indexes the children and the list by the
  // same number.
  ASSERT_EQ(cars->childCount(), 12);
  ASSERT_EQ(m.players.size(), 12u);
  const auto vehicles = testContent().vehicles;
  // One index ties together the vehicle's definition, its model under CarsParent, the menu's
  // player entry and its mesh and colour. A list shifted by one would show or paint the wrong
  // vehicle.
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE("vehicle " + std::to_string(i));
    GameObject& model = cars->child(i);
    EXPECT_EQ(model.name(), vehicles[static_cast<std::size_t>(i)].name);
    EXPECT_EQ(m.players[static_cast<std::size_t>(i)].get(), &model);
    EXPECT_EQ(m.jeepColors.mesh[static_cast<std::size_t>(i)].get(),
              model.getComponent<menus::BodyRenderer>());
    EXPECT_EQ(m.jeepColors.Defcolor[static_cast<std::size_t>(i)],
              vehicles[static_cast<std::size_t>(i)].bodyColor);
  }

  const menus::Achievements& a = m.achievements;
  // Six, although each list below has seven entries; do not take this field for the length of the
  // lists.
  EXPECT_EQ(a.totalAchievements, 6);
  EXPECT_EQ(a.achievementPanel.get(), object("Canvas/AchievementPanel"));
  // These lists run in parallel, with one entry per row of the panel, so they have to keep the
  // same length.
  for (std::size_t size :
       {a.achievementNumText.size(), a.achievementDescriptionTexts.size(),
        a.achievementCoinsText.size(), a.achievementDescriptions.size(), a.AchievementCoins.size(),
        a.AchievementProgressTotal.size(), a.claimButtons.size(), a.selectedImages.size(),
        a.progressSliders.size(), a.progressTexts.size(), a.Blacklayer.size()}) {
    EXPECT_EQ(size, 7u);
  }
  // Rows are named from 1 and the lists count from 0: Row1 belongs to claimButtons[0].
  for (int row = 1; row <= 7; ++row) {
    const std::string path = "Canvas/AchievementPanel/Window/Row" + std::to_string(row);
    SCOPED_TRACE(path);
    for (const char* part : {"/Number", "/Description", "/Reward", "/Progress", "/ProgressText",
                             "/Claim", "/Claimed", "/BlackLayer"}) {
      EXPECT_NE(object(path + part), nullptr) << part;
    }
    // Each claim button claims its own row.
    EXPECT_EQ(a.claimButtons[static_cast<std::size_t>(row - 1)].get(), object(path + "/Claim"));
  }

  auto* store = object("Canvas/StorePanel")->getComponent<menus::Store>();
  ASSERT_NE(store, nullptr);
  EXPECT_TRUE(store->availableCoinsText);
  EXPECT_EQ(store->TextMainMenu.get(),
            object("Canvas/Menu/TopBar/CoinsText")->getComponent<engine::Text>());
  // The field and the object go by different names; both mean the panel inside the store window.
  EXPECT_EQ(store->NoNetPanel.get(), object("Canvas/StorePanel/NoVideoPanel"));
  EXPECT_EQ(store->CongratulationPanel.get(), object("Canvas/StoreCongratulationPanel"));
}

// One saved state to open the menu with; both numbers are vehicle indexes from 0, the driven one
// and the one bought last.
struct StageCase {
  const char* name;
  int currentPlayer;
  int unlockCar;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const StageCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture with the case parameter, so the scene and its engine are new for each case.
class Stage : public MainMenuScene, public ::testing::WithParamInterface<StageCase> {};

// The showcases are the menu models here, so the newest vehicle's showcase
// never stands in for the driven one: from the first frame on, no vehicle
// but the one the player drives is shown, and it stands on the turntable.
TEST_P(Stage, ShowsTheCurrentVehicleOnly) {
  const StageCase& c = GetParam();
  // Before open(), so that the first frame already sees this record.
  giveRecord(c.currentPlayer, c.unlockCar);
  open();
  GameObject& cars = *object("CarsParent");
  for (int frame = 0; frame < 5; ++frame) {  // InitializeUI, then the menu model's wait
    frames(1);
    // Inside the wait only the other vehicles are checked, as the driven one may not have appeared
    // yet. It is required after the loop.
    for (int i = 0; i < 12; ++i) {
      if (i != c.currentPlayer) {
        EXPECT_FALSE(cars.child(i).activeSelf()) << i << " frame " << frame;
      }
    }
  }
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(cars.child(i).activeSelf(), i == c.currentPlayer) << i;
  }
  // Being active is not enough: the model must also have been moved to the menu's height.
  EXPECT_FLOAT_EQ(cars.child(c.currentPlayer).transform().position().y,
                  menus::VKT_MainMenu::kMenuModelHeight);
}

// The middle case drives 3 after buying 7, so a menu that showed the newest vehicle would fail
// there. The last one uses index 0 for both, which must not be read as having no vehicle.
INSTANTIATE_TEST_SUITE_P(MainMenu, Stage,
                         ::testing::Values(StageCase{"BoughtLastIsDriven", 4, 4},
                                           StageCase{"DrivesAnOlderOne", 3, 7},
                                           StageCase{"FirstVehicle", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenuScene, ButtonsOpenAndCloseTheirPanels) {
  open();
  frames(3);
  // `close` is relative to the panel, and the full path is joined from the two below.
  struct Way {
    const char* open;
    const char* panel;
    const char* close;
  };
  // The store is listed twice because two buttons open it.
  for (const Way& way :
       {Way{"Canvas/Menu/SettingsButton", "Canvas/SettingsPanel", "Window/CloseButton"},
        Way{"Canvas/Menu/AchievementsButton", "Canvas/AchievementPanel", "Window/Close"},
        Way{"Canvas/Menu/DailyRewardsButton", "Canvas/DailyRewardsPanel", "Window/CloseButton"},
        Way{"Canvas/Menu/StoreButton", "Canvas/StorePanel", "Window/Close"},
        Way{"Canvas/Menu/TopBar/AddCoinsButton", "Canvas/StorePanel", "Window/Close"},
        Way{"Canvas/Menu/ExitButton", "Canvas/ExitDialogue", "Window/No"}}) {
    SCOPED_TRACE(way.open);
    // Also proves that the previous pass closed its panel, which matters for the second way into
    // the store.
    ASSERT_FALSE(shown(way.panel));
    click(way.open);
    EXPECT_TRUE(shown(way.panel));
    click(std::string(way.panel) + "/" + way.close);
    EXPECT_FALSE(shown(way.panel));
  }
  // The loop has opened the exit dialogue and answered No, which must not ask the app to quit.
  EXPECT_FALSE(engine_.app().quitRequested());
}

TEST_F(MainMenuScene, LinksAndExit) {
  open();
  frames(3);
  click("Canvas/Menu/RateUsButton");
  click("Canvas/Menu/MoreGamesButton");
  click("Canvas/Menu/PrivacyButton");
  // The rating link is the prefix followed by the app's own package identifier; the other two are
  // used whole.
  const std::vector<std::string> expected = {
      "https://store.example/app?id=" + engine_.app().packageIdentifier(),
      "https://store.example/maker", "https://offroad.example/privacy-test"};
  // Compares the full list in click order, so a button that opened nothing, or opened two pages,
  // fails too.
  EXPECT_EQ(engine_.app().openedUrls(), expected);
  click("Canvas/Menu/ExitButton");
  // The exit button merely opens the dialogue; the request to quit comes from this one.
  click("Canvas/ExitDialogue/Window/Yes");
  EXPECT_TRUE(engine_.app().quitRequested());
}

TEST_F(MainMenuScene, PlayLeadsToTheVehicleSelectionAfterTwoSeconds) {
  open();
  frames(3);
  click("Canvas/Menu/PlayButton");
  click("Canvas/Menu/PlayButton");  // a second press changes nothing
  engine_.setTimeScale(0);          // the wait is in real time
  frames(7);                        // 1.75 s
  EXPECT_EQ(scene(), "MainMenu");
  // Nine frames of 0.25 s make 2.25 s, just past the two seconds, while the seven before fell
  // short of them.
  frames(2);
  EXPECT_EQ(scene(), "PlayerSelection");
  EXPECT_NE(engine_.find("VehicleSelection"), nullptr);
}

// --- The achievement table file ---

std::string rowJson(int i, const std::string& override = {}) {
  // A given text replaces the whole row as it stands, which lets a case put in something that is
  // not even an object. An empty text means the regular row.
  if (!override.empty()) return override;
  // Values follow from the index so that a row can be recognised: row 3 has target 13 and 300
  // coins. Row 0 has 0 coins, which the loader must accept.
  return R"({"description": "Row )" + std::to_string(i) + R"(", "target": )" +
         std::to_string(10 + i) + R"(, "coins": )" + std::to_string(100 * i) + "}";
}

// By default badRow is -1, which matches no index, so the rows are all regular.
std::string tableJson(int rows, int badRow = -1, const std::string& bad = {}) {
  std::string text = R"({"achievements": [)";
  for (int i = 0; i < rows; ++i) {
    // A comma goes before each row but the first, as JSON allows none at the end.
    if (i) text += ", ";
    text += rowJson(i, i == badRow ? bad : std::string());
  }
  return text + "]}";
}

// Each case spoils the file in one way and lists the rows that must then come from the built-in
// table. A fault in the file as a whole costs all seven, a fault in one row costs that row alone.
TEST(AchievementTableFile, ReadsGoodRowsAndFallsBackPerBadRow) {
  const auto builtIn = builtInAchievementRows();
  ASSERT_EQ(builtIn.size(), 7u);
  struct Case {
    const char* name;
    std::string text;  // empty: no file
    std::vector<int> builtInRows;
    std::string logged;  // empty when nothing is logged
  };
  const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6};
  // With six rows the seventh is filled from the built-in table. With eight the first seven are
  // used and the extra one is dropped, but the count is still logged.
  const std::vector<Case> cases = {
      {"Good", tableJson(7), {}, ""},
      {"Missing", "", all, "cannot be read"},
      {"NotJson", "{\"achievements\": [", all, "not a JSON object"},
      {"NoList", R"({"rows": []})", all, "'achievements'"},
      {"NegativeCoins",
       tableJson(7, 3, R"({"description": "x", "target": 2, "coins": -5})"),
       {3},
       "achievements[3].coins"},
      {"TextCoins",
       tableJson(7, 3, R"({"description": "x", "target": 2, "coins": "500"})"),
       {3},
       "achievements[3].coins"},
      {"NoDescription",
       tableJson(7, 0, R"({"target": 2, "coins": 5})"),
       {0},
       "achievements[0].description"},
      {"EmptyDescription",
       tableJson(7, 0, R"({"description": "", "target": 2, "coins": 5})"),
       {0},
       "achievements[0].description"},
      {"ZeroTarget",
       tableJson(7, 1, R"({"description": "x", "target": 0, "coins": 5})"),
       {1},
       "achievements[1].target"},
      {"FractionTarget",
       tableJson(7, 6, R"({"description": "x", "target": 2.5, "coins": 5})"),
       {6},
       "achievements[6].target"},
      {"RowNotObject", tableJson(7, 5, "7"), {5}, "achievements[5] must be an object"},
      {"SixRows", tableJson(6), {6}, "has 6 rows"},
      {"EightRows", tableJson(8), {}, "has 8 rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder per case, so the case without a file cannot find the one written before.
    engine::test_support::TempFolder folder;
    const auto file = folder.path() / "achievements.json";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the loader reads it.
    if (!c.text.empty()) std::ofstream(file) << c.text;
    // Must exist before the load so that it catches what the loader logs.
    engine::LogCapture logs;
    const auto rows = loadAchievementRows(file);
    ASSERT_EQ(rows.size(), 7u);
    for (int i = 0; i < 7; ++i) {
      const bool fallsBack =
          std::find(c.builtInRows.begin(), c.builtInRows.end(), i) != c.builtInRows.end();
      // Has to match what rowJson() writes for the same index; change the two together.
      const AchievementRow fromFile{"Row " + std::to_string(i), 10 + i, 100 * i};
      // Covers the good rows around a bad one as well: with row 3 spoiled, 0 to 2 and 4 to 6 must
      // still hold the file's values.
      EXPECT_EQ(rows[static_cast<std::size_t>(i)],
                fallsBack ? builtIn[static_cast<std::size_t>(i)] : fromFile)
          << "row " << i;
    }
    if (c.logged.empty()) {
      EXPECT_TRUE(logs.lines().empty());
    } else {
      bool found = false;
      for (const auto& line : logs.lines()) {
        // Both parts must stand in the same log line, so that a message tells which file is at
        // fault and where.
        found = found || (line.text.find(c.logged) != std::string::npos &&
                          line.text.find(file.string()) != std::string::npos);
      }
      EXPECT_TRUE(found) << "a line naming the file and " << c.logged;
    }
  }
}

// Four modes of six levels: the level rows climb to all 24, and the two
// vehicle rows name the vehicles they are about.
TEST(AchievementTableFile, ShippedTableFitsTheGame) {
  engine::LogCapture logs;
  const auto rows = loadAchievementRows(assetsDir() / kAchievementsFile);
  EXPECT_TRUE(logs.lines().empty());
  ASSERT_EQ(rows.size(), 7u);
  const auto vehicles = kits::loadVehicleDefinitions(assetsDir() / "vehicles" / "vehicles.json");
  int previous = 0;
  // These rows count levels. Each target must be above the one before, starting from above 0, and
  // the last is held against the total after the loop.
  for (int i : {0, 1, 3, 5, 6}) {
    EXPECT_GT(rows[static_cast<std::size_t>(i)].target, previous) << i;
    previous = rows[static_cast<std::size_t>(i)].target;
  }
  EXPECT_EQ(previous, 24);
  // The vehicle rows: row 2 goes with vehicle index 2 and row 4 with index 3. Renaming either
  // vehicle means changing the row's description too.
  for (int i : {2, 4}) {
    EXPECT_EQ(rows[static_cast<std::size_t>(i)].target, 1);
    const std::string& vehicle = vehicles[static_cast<std::size_t>(i == 2 ? 2 : 3)].name;
    EXPECT_NE(rows[static_cast<std::size_t>(i)].description.find(vehicle), std::string::npos)
        << rows[static_cast<std::size_t>(i)].description;
  }
  for (const auto& row : rows) EXPECT_GT(row.coins, 0);
  // A change to the shipped table needs the same change in the built-in rows, or a player whose
  // file cannot be read would get different goals and rewards.
  EXPECT_EQ(rows, builtInAchievementRows()) << "the built-in rows are the shipped ones";
}

}  // namespace
}  // namespace content
