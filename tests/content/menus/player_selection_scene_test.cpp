// The vehicle-selection scene as built from the game's data, and the
// showroom data file's checks.

#include "content/menus/player_selection_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "content/menus/showroom_data.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/temp_folder.h"
#include "engine/ui.h"
#include "kits/color_picker/flexible_color_picker.h"
#include "menus/paint_table.h"
#include "menus/vkt_player_selection.h"
#include "state/game_manager.h"
#include "state/save_data.h"

namespace content {
namespace {

// Seconds of game time per tick, so run(1) makes 20 ticks.
constexpr double kTick = 0.05;

class PlayerSelectionSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The save record and the game manager are global, so they are set before the scene is built;
    // otherwise it would start from whatever an earlier test left.
    game::SaveData::Instance = std::make_shared<game::SaveData>();
    game::GameManager::Instance().Initialized = true;
    const PlayerSelectionContent content = PlayerSelectionContent::load(assetsDir());
    // The content is captured by value, so the builder keeps its own copy after SetUp has
    // returned.
    e.addSceneToBuild("PlayerSelection", [content](engine::Scene& scene) {
      buildPlayerSelectionScene(scene, content);
    });
    e.addSceneToBuild("LevelSelection", [](engine::Scene& scene) { scene.createObject("Marker"); });
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without its
    // scene.
    ASSERT_TRUE(e.loadFirstScene("PlayerSelection"));
    run(1);
  }

  void run(double seconds) {
    // Adding 0.05 again and again leaves rounding errors. The small margin stops a sum that ends
    // just under the target from causing an extra tick: run(1) makes 20 ticks, not 21.
    for (double t = 0; t < seconds - 1e-9; t += kTick) e.tick(kTick);
  }
  // The object at `path`; the test stops when there is none.
  engine::GameObject& object(const std::string& path) {
    // The search includes inactive objects because tests also look at windows that are still
    // closed. The helper throws since ASSERT macros work only in functions returning void;
    // GoogleTest reports the exception as a failure of the running test.
    engine::GameObject* found = e.findIncludingInactive(path);
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  engine::Button& buttonOf(const std::string& path) {
    auto* button = object(path).getComponent<engine::Button>();
    if (!button) throw std::runtime_error("no button on " + path);
    return *button;
  }
  menus::VKT_PlayerSelection& selection() {
    return *object("PlayerSelection").getComponent<menus::VKT_PlayerSelection>();
  }

  engine::Engine e;
};

// Checks the names other code and tests look objects up by, then the references held by the
// selection component. A reference left empty shows up here rather than when a player first
// reaches that widget.
TEST_F(PlayerSelectionSceneTest, TheShowroomHasItsObjectsAndEveryWidgetIsWired) {
  for (const char* path : {"Showroom/Floor",
                           "Showroom/BG1",
                           "Showroom/Turntable/Vehicles",
                           "Showroom/CloudParticle",
                           "Showroom/UnlockParticle",
                           "MainCamera",
                           "DirectionalLight",
                           "Canvas/DragArea",
                           "Canvas/TopBar/CoinsPlate/Coins",
                           "Canvas/TopBar/WatchVideoBtn",
                           "Canvas/PlayerUI/BackBtn",
                           "Canvas/PlayerUI/VehicleName",
                           "Canvas/PlayerUI/Stats/Speed",
                           "Canvas/PlayerUI/PreviousBtn",
                           "Canvas/PlayerUI/NextBtn",
                           "Canvas/PlayerUI/PlayBtn",
                           "Canvas/PlayerUI/BuyBtn/Price",
                           "Canvas/PlayerUI/TryBtn",
                           "Canvas/PlayerUI/PaintBtn",
                           "Canvas/BGStats",
                           "Canvas/BuyPanel",
                           "Canvas/NoEnougPanel",
                           "Canvas/NoNetPanel",
                           "Canvas/CongratulationPanel",
                           "Canvas/LoadingScreen",
                           "Canvas/Pickers/ColorPicker0"}) {
    EXPECT_NE(e.findIncludingInactive(path), nullptr) << path;
  }
  menus::VKT_PlayerSelection& s = selection();
  EXPECT_EQ(s.PreviousScene, game::Scenes::MainMenu);
  EXPECT_EQ(s.NextScene, game::Scenes::LevelSelection);
  EXPECT_TRUE(s.rccuiMobDrag && s.rccCam && s.BG1 && s.BGStats && s.WatchVideobtn);
  const menus::Selection_Elements& ui = s.Selection_UI;
  for (bool wired : {bool(ui.LoadingScreen),    bool(ui.FillBar),
                     bool(ui.lockedIndicator),  !ui.coins.empty(),
                     bool(ui.Speed_Bar),        bool(ui.Handling_Bar),
                     bool(ui.Acceleration_Bar), bool(ui.PlayLevelsBtn),
                     bool(ui.BuyPanel),         bool(ui.buyBtn),
                     bool(ui.buyCoinsBtn),      bool(ui.UnlockParticle),
                     bool(ui.NoEnougPanel),     bool(ui.NoNetPanel),
                     bool(ui.CloudParticle),    bool(ui.CongratulationPanel),
                     bool(ui.tryJeepBtn),       bool(ui.colorBtn),
                     bool(ui.playerUI),         bool(ui.vehicleName)}) {
    EXPECT_TRUE(wired);
  }
  // Every button calls something: a listener that names an unknown operation is refused.
  for (engine::Button* button : e.findObjectsOfType<engine::Button>(true)) {
    EXPECT_GT(button->onClick.persistentListenerCount(), 0) << button->gameObject().path();
  }
}

// The vehicle definitions, the scene's players and the paint table are matched by index alone.
// Adding or reordering an entry in one of them means doing the same in the others.
TEST_F(PlayerSelectionSceneTest, EachVehicleHasItsModelPaintedSlotAndHiddenPicker) {
  menus::VKT_PlayerSelection& s = selection();
  const std::vector<kits::VehicleDefinition> vehicles =
      kits::loadVehicleDefinitions(assetsDir() / "vehicles" / "vehicles.json");
  ASSERT_EQ(s.Players.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE("vehicle " + std::to_string(i));
    const menus::PlayerAttributes& player = s.Players[static_cast<std::size_t>(i)];
    EXPECT_EQ(player.Name, vehicles[static_cast<std::size_t>(i)].name);
    ASSERT_TRUE(player.PlayerObject && player.bodyMat && player.fcp);
    // Only the first vehicle is shown at the start.
    EXPECT_EQ(player.PlayerObject->activeSelf(), i == 0);
    auto* renderer = player.PlayerObject->getComponent<menus::BodyRenderer>();
    ASSERT_NE(renderer, nullptr);
    const int slot = menus::kPaintTable[static_cast<std::size_t>(i)].bodySlot;
    // Compares addresses, not contents: the material the player entry holds must be the very one
    // in the renderer's body slot. With an equal copy, painting would change a material that is
    // not drawn.
    EXPECT_EQ(renderer->slots[static_cast<std::size_t>(slot)].get(), player.bodyMat.get());
    EXPECT_FALSE(player.fcp->gameObject().activeSelf());
    auto* persistence = player.fcp->gameObject().getComponent<kits::FCP_Persistence>();
    ASSERT_NE(persistence, nullptr);
    // Ties the picker's stored colour to its vehicle: the key has to be the one the paint table
    // gives for the same index.
    EXPECT_EQ(persistence->key(), menus::kPaintTable[static_cast<std::size_t>(i)].key);
    EXPECT_LE(player.Speed, 360);
    EXPECT_LE(player.Handling, 100);
    EXPECT_LE(player.Acceleration, 150);
  }
  EXPECT_FALSE(s.Players[0].Locked) << "the first vehicle is owned from the start";
  EXPECT_EQ(s.Selection_UI.vehicleName->text, s.Players[0].Name);
}

TEST_F(PlayerSelectionSceneTest, PlayLeadsToLevelSelection) {
  ASSERT_TRUE(buttonOf("Canvas/PlayerUI/PlayBtn").click());
  EXPECT_TRUE(object("Canvas/LoadingScreen").activeSelf());
  run(2.5);
  EXPECT_EQ(e.activeScene().name(), "LevelSelection");
  EXPECT_EQ(game::GameManager::Instance().CurrentPlayer, 0);
}

TEST_F(PlayerSelectionSceneTest, TheBuyButtonOpensThePurchaseWindowThatBuys) {
  // The balance is changed after the scene was built, so the purchase has to read the current
  // record and not an amount remembered at start-up.
  game::SaveData::Instance->Coins = 100000;
  // One press moves the selection from vehicle 0, which is owned, to vehicle 1.
  ASSERT_TRUE(buttonOf("Canvas/PlayerUI/NextBtn").click());
  menus::VKT_PlayerSelection& s = selection();
  ASSERT_TRUE(s.Players[1].Locked) << "the data file locks vehicle 1";
  ASSERT_TRUE(buttonOf("Canvas/PlayerUI/BuyBtn").click());
  EXPECT_TRUE(object("Canvas/BuyPanel").activeSelf());
  // BuyBtn only opens the window; confirming is what buys. It unlocks the vehicle, closes the
  // window and takes the price once: at a price of 42, 99958 coins would be left.
  ASSERT_TRUE(buttonOf("Canvas/BuyPanel/Window/ConfirmBtn").click());
  EXPECT_FALSE(s.Players[1].Locked);
  EXPECT_FALSE(object("Canvas/BuyPanel").activeSelf());
  EXPECT_EQ(game::SaveData::Instance->Coins, 100000 - s.Players[1].cashPrice);
}

// --- The data file ----------------------------------------------------------------

TEST(ShowroomData, BadFieldsAreLoggedAndTakeTheBuiltInValue) {
  engine::test_support::TempFolder folder;
  struct Case {
    const char* name;
    const char* text;
    const char* logged;  // nullptr: nothing
  };
  const std::string good =
      R"({"Speed": 300, "Handling": 90, "Acceleration": 120, "cashPrice": 42, "LevelRequired": 0, "Locked": true})";
  // Each bad case breaks one field in its own way: out of range, wrong type, negative, a number
  // where a boolean is needed, or a fraction where a whole number is needed. The first case
  // changes nothing and shows that a good file is read without a log line.
  const Case cases[] = {
      {"Good", nullptr, nullptr},
      {"SpeedTooHigh", R"({"Speed": 361})", "field 'Speed'"},
      {"PriceNotANumber", R"({"cashPrice": "cheap"})", "field 'cashPrice'"},
      {"NegativeLevel", R"({"LevelRequired": -1})", "field 'LevelRequired'"},
      {"LockedNotABool", R"({"Locked": 1})", "field 'Locked'"},
      {"HandlingFraction", R"({"Handling": 50.5})", "field 'Handling'"},
  };
  const ShowroomEntry builtIn = builtInShowroomEntry(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json entry = nlohmann::json::parse(good);
    // Replaces only the keys the case names: {"Speed": 361} leaves Handling at 90 and cashPrice at
    // 42.
    if (c.text) entry.update(nlohmann::json::parse(c.text));
    nlohmann::json file = {{"vehicles", nlohmann::json::array()}};
    // All twelve entries are needed, because a vehicle that is absent is logged as missing and the
    // good case expects an empty log.
    for (int i = 0; i < 12; ++i) file["vehicles"].push_back(nlohmann::json::parse(good));
    file["vehicles"][0]["Locked"] = false;  // the first vehicle is always owned
    file["vehicles"][3] = entry;
    const std::filesystem::path path = folder.path() / "showroom.json";
    std::ofstream(path) << file.dump();
    engine::LogCapture log;
    const std::vector<ShowroomEntry> read = loadShowroomData(path);
    ASSERT_EQ(read.size(), 12u);
    const ShowroomEntry& e = read[3];
    if (!c.logged) {
      EXPECT_TRUE(log.lines().empty());
      EXPECT_EQ(e.Speed, 300);
      EXPECT_EQ(e.cashPrice, 42);
      // The good case stops here, since the code below builds a string from c.logged, which must
      // not be null.
      continue;
    }
    EXPECT_TRUE(log.contains(std::string("vehicle 3: ") + c.logged, engine::LogLevel::Error));
    EXPECT_TRUE(log.contains(path.string()));
    // Cuts the field name out of the expected text by dropping the 7 characters before it and the
    // quote after it. "field 'Speed'" has 13 characters, so substr(7, 5) gives Speed.
    const std::string field = std::string(c.logged).substr(7, std::string(c.logged).size() - 8);
    if (field == "Speed") {
      EXPECT_EQ(e.Speed, builtIn.Speed);
    }
    if (field == "cashPrice") {
      EXPECT_EQ(e.cashPrice, builtIn.cashPrice);
    }
    if (field == "LevelRequired") {
      EXPECT_EQ(e.LevelRequired, builtIn.LevelRequired);
    }
    if (field == "Locked") {
      EXPECT_EQ(e.Locked, builtIn.Locked);
    }
    if (field == "Handling") {
      EXPECT_EQ(e.Handling, builtIn.Handling);
    }
    // No case touches Acceleration, so 120 from the file must survive. Falling back for the whole
    // entry would fail here.
    EXPECT_EQ(e.Acceleration, 120) << "the other fields are read";
  }
}

TEST(ShowroomData, AMissingFileGivesTheBuiltInTableAndTheFirstVehicleIsAlwaysOwned) {
  engine::test_support::TempFolder folder;
  {
    // The inner block ends this capture before the second half opens its own, so the two logs stay
    // apart.
    engine::LogCapture log;
    const std::vector<ShowroomEntry> read = loadShowroomData(folder.path() / "absent.json");
    EXPECT_TRUE(log.contains("absent.json", engine::LogLevel::Error));
    ASSERT_EQ(read.size(), 12u);
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(read[static_cast<std::size_t>(i)].Speed, builtInShowroomEntry(i).Speed);
  }
  const std::filesystem::path path = folder.path() / "locked.json";
  // The only vehicle in this file says it is locked, yet it must come back owned. Its Speed of 100
  // is still taken from the file, so the rule overrides that one field and not the entry.
  std::ofstream(path)
      << R"({"vehicles": [{"Speed": 100, "Handling": 50, "Acceleration": 60, "cashPrice": 0, "LevelRequired": 0, "Locked": true}]})";
  engine::LogCapture log;
  const std::vector<ShowroomEntry> read = loadShowroomData(path);
  EXPECT_FALSE(read[0].Locked);
  EXPECT_EQ(read[0].Speed, 100);
  EXPECT_TRUE(log.contains("vehicle 1 is missing"));
}

}  // namespace
}  // namespace content
