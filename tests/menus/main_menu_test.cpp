// The main menu's controller and the store's coin offer, on a small menu
// built here, with both simulated ad networks behind the facade.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ads/facade_fixture.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/storage/prefs.h"
#include "engine/ui.h"
#include "menus/coins_counter.h"
#include "menus/paint_table.h"
#include "menus/vkt_main_menu.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"
#include "state/save_data.h"

namespace menus {
namespace {

using ads::test::PrintTo;
using config::AD_Placeholders;
using engine::Color;
using engine::GameObject;
using game::SaveData;
namespace keys = game::PrefKeys;

// Index i is row i in both this list and kRewards, and buildMenu copies the two into the menu.
// Rows 2 and 4 are the vehicle rows, whose target of 1 means one vehicle. The other five targets
// are counts of completed levels.
constexpr std::array<int, 7> kTargets = {1, 3, 1, 6, 1, 12, 24};
constexpr std::array<int, 7> kRewards = {500, 1000, 1500, 2000, 2500, 3000, 5000};
// No factory colour equals this one, since their green is 0.9, and no custom colour in the paint
// cases does either. A slot that still wears it was therefore not painted.
constexpr Color kUntouched{0.5f, 0.5f, 0.5f, 1};

// The factory colour of vehicle `v` in the rig: different for each vehicle.
Color factory(int v) { return {0.05f * static_cast<float>(v + 1), 0.9f, 0.1f, 1}; }

// One achievement row's widgets.
struct Row {
  // These pointers own nothing. The widgets hang under the menu's root object, so the rows must be
  // dropped when that root is destroyed.
  engine::Text* number;
  engine::Text* description;
  engine::Text* reward;
  engine::Slider* bar;
  engine::Text* progress;
  GameObject* claim;
  GameObject* mark;
  GameObject* layer;
};

class MainMenuTest : public ads::test::FacadeTest {
 protected:
  // A fatal failure inside startFacade would only return from startFacade. The wrapper ends SetUp
  // as well, and gtest then skips the test body.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(startFacade()); }

  // A loaded record with vehicle 0 open and the rest locked.
  SaveData& giveRecord(int coins = 0) {
    // Replaces whatever record an earlier call or test left. The returned reference stays good
    // only while Instance holds this record.
    SaveData::Instance = std::make_shared<SaveData>();
    SaveData::Instance->Coins = coins;
    for (int i = 0; i < SaveData::kVehicleCount; ++i) {
      SaveData::Instance->players.push_back({"Vehicle" + std::to_string(i), i != 0});
    }
    // Marks the record as already loaded, so the menu keeps this one.
    // LoadsTheRecordWhenNoSceneDidBefore leaves the flag false and sees the menu load a record
    // itself.
    game::GameManager::Instance().Initialized = true;
    return *SaveData::Instance;
  }

  // The menu with every widget it uses; it starts in the next frame.
  VKT_MainMenu& buildMenu() {
    // Preferences, flags and the record must be set before the menu's first frame, because that is
    // when it reads them. A second call overwrites `menu` but appends to `rows`, so the caller
    // clears `rows` in between.
    GameObject& root = engine->createObject("Menu");
    menu = &root.addComponent<VKT_MainMenu>();
    menu->NextScene = game::Scenes::PlayerSelection;
    coinsText = &root.createChild("Coins").addComponent<engine::Text>();
    menu->coins.emplace_back(coinsText);
    menu->WatchVideoBtn = &root.createChild("WatchVideo").addComponent<engine::Button>();
    congratulation = &root.createChild("Congratulation");
    // Starts hidden, so a test that later finds it active knows the menu switched it on.
    congratulation->setActive(false);
    menu->CongratulationPanel = congratulation;
    Achievements& a = menu->achievements;
    for (int i = 0; i < Achievements::kRows; ++i) {
      // Object names count from 1 while i counts from 0, the same offset as between a row index
      // and achievement(i + 1) or ClaimButton(i + 1).
      GameObject& line = root.createChild("Row" + std::to_string(i + 1));
      auto text = [&line](const char* name) {
        return &line.createChild(name).addComponent<engine::Text>();
      };
      // Claim button, mark and layer start inactive. A row that the menu failed to refresh would
      // then fail the cases that expect one of them shown.
      auto hidden = [&line](const char* name) {
        GameObject& object = line.createChild(name);
        object.setActive(false);
        return &object;
      };
      // The order must follow Row's fields. Four of them are Text pointers and three are
      // GameObject pointers, so two swapped entries would still compile and the checks would read
      // the wrong widget.
      Row row{text("Number"),   text("Description"),
              text("Reward"),   &line.createChild("Bar").addComponent<engine::Slider>(),
              text("Progress"), hidden("Claim"),
              hidden("Mark"),   hidden("Layer")};
      rows.push_back(row);
      // The menu keeps parallel lists instead of rows, so each pass must append one entry to every
      // list. A skipped entry would shift all later rows of that list by one.
      a.achievementNumText.emplace_back(row.number);
      a.achievementDescriptionTexts.emplace_back(row.description);
      a.achievementCoinsText.emplace_back(row.reward);
      a.progressSliders.emplace_back(row.bar);
      a.progressTexts.emplace_back(row.progress);
      a.claimButtons.emplace_back(row.claim);
      a.selectedImages.emplace_back(row.mark);
      a.Blacklayer.emplace_back(row.layer);
      a.achievementDescriptions.push_back("Row " + std::to_string(i + 1));
      a.AchievementCoins.push_back(kRewards[static_cast<std::size_t>(i)]);
      a.AchievementProgressTotal.push_back(kTargets[static_cast<std::size_t>(i)]);
    }
    for (int v = 0; v < kPaintedVehicles; ++v) {
      GameObject& model = root.createChild("Model" + std::to_string(v));
      auto& body = model.addComponent<BodyRenderer>();
      // Four slots, although a vehicle has one painted body slot. The other three let MenuPaint
      // check that the colour doesn't spill onto neighbouring parts.
      for (int slot = 0; slot < 4; ++slot) {
        auto& part =
            model.createChild("Slot" + std::to_string(slot)).addComponent<engine::MeshRenderer>();
        part.material.color = kUntouched;
        body.slots.emplace_back(&part);
      }
      menu->jeepColors.mesh[static_cast<std::size_t>(v)] = &body;
      menu->jeepColors.Defcolor[static_cast<std::size_t>(v)] = factory(v);
    }
    return *menu;
  }

  // Runs the menu's first frame and its start routine to its end.
  void runInit() { frames(4); }

  engine::PreferenceStore& prefs() { return engine->prefs(); }
  // Gives nullopt when no record has been saved yet, which keeps "never saved" apart from a saved
  // record with default values. Text that isn't valid JSON makes parse throw, and the test fails.
  std::optional<nlohmann::json> storedRecord() {
    if (!game::prefs::has(prefs(), keys::Json)) return std::nullopt;
    return nlohmann::json::parse(game::prefs::get(prefs(), keys::Json));
  }
  int interstitialsShown() { return *shownInterstitials; }
  // Call this before the menu starts, because displays that happened earlier are not counted. The
  // handler holds its own share of the counter, so the count stays valid even if the handler
  // outlives the fixture's member.
  void countInterstitials() {
    mediation()
        .events(services::AdFormat::Interstitial)
        .displayed.add([count = shownInterstitials](const std::string&, const services::AdInfo&) {
          ++*count;
        });
  }

  // Null until buildMenu runs. It points at the latest menu and doesn't own it.
  VKT_MainMenu* menu = nullptr;
  engine::Text* coinsText = nullptr;
  GameObject* congratulation = nullptr;
  std::vector<Row> rows;
  std::shared_ptr<int> shownInterstitials = std::make_shared<int>(0);
};

// --- Achievement rows ---

struct RowsCase {
  // Becomes the test's name, so it must be unique in the suite and made of letters, digits or
  // underscores.
  const char* name;
  int levelsCompleted;  // -1: the key is absent
  // True stores the key and false leaves it absent.
  bool visitedSelection;
  // Vehicle indexes from 0. Vehicle 2 belongs to row 2 and vehicle 3 to row 4.
  std::vector<int> unlockedVehicles;
  // Raw preference names, numbered one above the vehicle index: PlayerJeep3 is the key for vehicle
  // 2.
  std::vector<const char*> boughtKeys;
  // Row indexes from 0, turned into the record's 1 to 7 by the test.
  std::vector<int> claimedRows;
  std::array<const char*, 7> labels;
  std::array<bool, 7> claimable;  // claim button shown
};

class AchievementRows : public MainMenuTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(AchievementRows, ShowProgressAndClaimButtons) {
  const RowsCase& c = GetParam();
  SaveData& record = giveRecord();
  for (int v : c.unlockedVehicles) record.players[static_cast<std::size_t>(v)].Locked = false;
  for (int row : c.claimedRows) *record.achievement(row + 1) = true;
  // With -1 nothing is written, so NewSave covers the absent key while other cases cover a stored
  // 0.
  if (c.levelsCompleted >= 0) game::prefs::set(prefs(), keys::LevelsCompleted, c.levelsCompleted);
  // The stored value is 0, and yet Vehicle2UnlockedNotBought expects a claim button. The key has
  // to count by its presence, not by its value.
  if (c.visitedSelection) game::prefs::set(prefs(), keys::IsPlayerSelection, 0);
  for (const char* key : c.boughtKeys) prefs().setInt(key, 1);
  buildMenu();
  runInit();

  // An absent key counts as no completed level, so -1 becomes 0 before it is compared with the
  // bars.
  const int completed = std::max(c.levelsCompleted, 0);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const Row& row = rows[static_cast<std::size_t>(i)];
    EXPECT_EQ(row.number->text, "0" + std::to_string(i + 1));
    EXPECT_EQ(row.description->text, "Row " + std::to_string(i + 1));
    EXPECT_EQ(row.reward->text, std::to_string(kRewards[static_cast<std::size_t>(i)]));
    EXPECT_EQ(row.progress->text, c.labels[static_cast<std::size_t>(i)]);
    // Vehicle rows don't follow the completed levels: with 40 levels done they still read 0/1.
    // Their bar is therefore checked only against its own label.
    const bool vehicleRow = i == 2 || i == 4;
    const float max = vehicleRow ? 1.0f : static_cast<float>(kTargets[static_cast<std::size_t>(i)]);
    EXPECT_FLOAT_EQ(row.bar->maxValue, max);
    // The bar shows the label's value.
    EXPECT_FLOAT_EQ(row.bar->value, static_cast<float>(std::stoi(row.progress->text)));
    // Level rows stop at their target. With 7 levels completed, the row with target 6 shows 6 and
    // the row with target 12 shows 7.
    if (!vehicleRow) {
      EXPECT_FLOAT_EQ(row.bar->value, static_cast<float>(std::min(
                                          completed, kTargets[static_cast<std::size_t>(i)])));
    }
    // Mark and layer must follow the record's claimed flag, while the claim button follows the
    // case's own list. A full row that is already claimed has no button.
    const bool claimed = *record.achievement(i + 1);
    EXPECT_EQ(row.claim->activeSelf(), c.claimable[static_cast<std::size_t>(i)]);
    EXPECT_EQ(row.mark->activeSelf(), claimed);
    EXPECT_EQ(row.layer->activeSelf(), claimed);
  }
}

// On vehicle rows the label and the button have separate sources. The label turns 1/1 when the
// bought key is set, and the button needs the vehicle unlocked and the selection visited.
// BoughtKeyWithoutUnlock therefore reads 1/1 without a button, and Vehicle2UnlockedNotBought has a
// button at 0/1.
INSTANTIATE_TEST_SUITE_P(
    MainMenu, AchievementRows,
    ::testing::Values(RowsCase{"NewSave",
                               -1,
                               false,
                               {},
                               {},
                               {},
                               {"0/1", "0/3", "0/1", "0/6", "0/1", "0/12", "0/24"},
                               {false, false, false, false, false, false, false}},
                      // Seven first completions: rows with targets up to 6 are full and claimable.
                      RowsCase{"LevelsAboveTargets",
                               7,
                               false,
                               {},
                               {},
                               {},
                               {"1/1", "3/3", "0/1", "6/6", "0/1", "7/12", "7/24"},
                               {true, true, false, true, false, false, false}},
                      RowsCase{"LevelsAboveEveryTarget",
                               40,
                               false,
                               {},
                               {},
                               {},
                               {"1/1", "3/3", "0/1", "6/6", "0/1", "12/12", "24/24"},
                               {true, true, false, true, false, true, true}},
                      // Unlocked some other way than buying: claimable, but the label stays 0/1.
                      RowsCase{"Vehicle2UnlockedNotBought",
                               0,
                               true,
                               {2},
                               {},
                               {},
                               {"0/1", "0/3", "0/1", "0/6", "0/1", "0/12", "0/24"},
                               {false, false, true, false, false, false, false}},
                      RowsCase{"Vehicle2UnlockedBeforeSelectionVisited",
                               0,
                               false,
                               {2, 3},
                               {"PlayerJeep3"},
                               {},
                               {"0/1", "0/3", "1/1", "0/6", "0/1", "0/12", "0/24"},
                               {false, false, false, false, false, false, false}},
                      RowsCase{"Vehicle3Bought",
                               0,
                               true,
                               {3},
                               {"PlayerJeep4"},
                               {},
                               {"0/1", "0/3", "0/1", "0/6", "1/1", "0/12", "0/24"},
                               {false, false, false, false, true, false, false}},
                      RowsCase{"BoughtKeyWithoutUnlock",
                               0,
                               true,
                               {},
                               {"PlayerJeep3"},
                               {},
                               {"0/1", "0/3", "1/1", "0/6", "0/1", "0/12", "0/24"},
                               {false, false, false, false, false, false, false}},
                      // Claimed rows show their mark and overlay and never their button.
                      RowsCase{"ClaimedRowsStayClaimed",
                               5,
                               true,
                               {2},
                               {},
                               {0, 2},
                               {"1/1", "3/3", "0/1", "5/6", "0/1", "5/12", "5/24"},
                               {false, true, false, false, false, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Claiming ---

TEST_F(MainMenuTest, ClaimingRowZeroPaysItsCoinsAndSaves) {
  giveRecord(100);
  // One completed level fills row 0, whose target is 1, so its claim button is showing before the
  // claim.
  game::prefs::set(prefs(), keys::LevelsCompleted, 1);
  buildMenu();
  runInit();
  ASSERT_TRUE(rows[0].claim->activeSelf());

  // Goes through the operation's name instead of the method, so the test also fails if that name
  // can't be called.
  ASSERT_TRUE(menu->callOperation("ClaimButton1"));
  // 100 coins to start with plus row 0's reward of 500.
  EXPECT_EQ(SaveData::Instance->Coins, 600);
  EXPECT_TRUE(SaveData::Instance->Achievement1);
  EXPECT_EQ(coinsText->text, "600");
  EXPECT_FALSE(rows[0].claim->activeSelf());
  EXPECT_TRUE(rows[0].mark->activeSelf());
  EXPECT_TRUE(rows[0].layer->activeSelf());
  // The claim must reach the preference store too. Checking only the record in memory would miss a
  // claim that is lost at the next start.
  const auto stored = storedRecord();
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["Coins"], 600);
  EXPECT_EQ((*stored)["Achievement1"], true);
  for (int row = 1; row < 7; ++row) EXPECT_FALSE(*SaveData::Instance->achievement(row + 1));
}

TEST_F(MainMenuTest, ClaimingRowSevenPaysTheLastReward) {
  giveRecord(0);
  buildMenu();
  runInit();
  // No level is completed, so this row stands at 0/24 with its button hidden, and the call still
  // pays. The method doesn't look at progress; the hidden button is what holds a claim back.
  menu->ClaimButton(7);
  EXPECT_EQ(SaveData::Instance->Coins, kRewards[6]);
  EXPECT_TRUE(SaveData::Instance->Achievement7);
  EXPECT_TRUE(rows[6].mark->activeSelf());
}

TEST_F(MainMenuTest, ClaimOutsideOneToSevenOnlyRefreshesTheBalance) {
  giveRecord(100);
  buildMenu();
  runInit();
  // May be empty if nothing has been saved so far; the comparison at the end works for both.
  const auto storedBefore = storedRecord();
  // 0 and 8 lie just outside the valid range on either side, and -1 covers negative numbers.
  for (int i : {0, 8, -1}) {
    SCOPED_TRACE(i);
    SaveData::Instance->Coins += 5;  // changed behind the menu's back
    menu->ClaimButton(i);
    EXPECT_EQ(coinsText->text, std::to_string(SaveData::Instance->Coins));
  }
  // Three rounds of 5 on top of 100, with no reward added.
  EXPECT_EQ(SaveData::Instance->Coins, 115);
  for (int row = 0; row < 7; ++row) {
    EXPECT_FALSE(*SaveData::Instance->achievement(row + 1));
    EXPECT_FALSE(rows[static_cast<std::size_t>(row)].mark->activeSelf());
  }
  // The record in memory has moved on to 115, so any save made by these calls would show up as a
  // difference here.
  EXPECT_EQ(storedRecord(), storedBefore);
}

// --- Every visit ---

TEST_F(MainMenuTest, EveryVisitStoresLeftHandedAndAppliesTheVolume) {
  giveRecord();
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    // Set back to 0 before each visit, so the 1 found later was written by this visit and not left
    // over from the one before.
    game::prefs::set(prefs(), keys::LEFT_HANDED, 0);
    game::prefs::set(prefs(), keys::MASTER_VOLUME, visit == 0 ? 0.25f : 0.75f);
    // Time stopped and audio paused, as a paused level could leave them. The menu has to undo both
    // on each visit, not just on the first.
    engine->setTimeScale(0);
    engine->audio().setPaused(true);
    VKT_MainMenu& visitMenu = buildMenu();
    runInit();
    EXPECT_EQ(game::prefs::get(prefs(), keys::LEFT_HANDED), 1);
    EXPECT_FLOAT_EQ(engine->audio().volume(), visit == 0 ? 0.25f : 0.75f);
    EXPECT_EQ(engine->timeScale(), 1);
    EXPECT_FALSE(engine->audio().paused());
    engine->destroy(visitMenu.gameObject());
    // The old rows point into the destroyed menu, and buildMenu would append the new ones after
    // them.
    rows.clear();
    frames(1);
  }
}

TEST_F(MainMenuTest, LoadsTheRecordWhenNoSceneDidBefore) {
  // Three completed levels fill row 1, whose target is 3. Its claim button then shows that the
  // rows were also filled on the path where the menu loads the record.
  game::prefs::set(prefs(), keys::LevelsCompleted, 3);
  ASSERT_FALSE(game::GameManager::Instance().Initialized);
  buildMenu();
  runInit();
  EXPECT_TRUE(game::GameManager::Instance().Initialized);
  ASSERT_TRUE(SaveData::Instance);
  // The menu must hold the very record that Instance holds. With a separate copy, coins added
  // through one would not be seen through the other.
  EXPECT_EQ(menu->saveDataInstance, SaveData::Instance);
  EXPECT_EQ(coinsText->text, std::to_string(SaveData::Instance->Coins));
  EXPECT_TRUE(rows[1].claim->activeSelf());
}

// --- The menu model ---

TEST_F(MainMenuTest, CurrentVehicleStandsOnTheStageAfterItsWait) {
  SaveData& record = giveRecord();
  record.CurrentPlayer = 2;
  buildMenu();
  std::vector<GameObject*> models;
  for (int v = 0; v < 4; ++v) {
    GameObject& model = engine->createObject("Player" + std::to_string(v));
    // The height differs from the stage's, so the move can be seen, while x and z must come
    // through unchanged.
    model.transform().setPosition({2, 3, -1});
    model.setActive(v == 0);  // one left on from before
    // The list is filled after buildMenu but before the first frame, which is when the menu picks
    // the current vehicle.
    menu->players.emplace_back(&model);
    models.push_back(&model);
  }
  // The move comes in the first frame and the showing later, so the model is already in place when
  // it appears.
  frames(1);
  const engine::Vec3 moved = models[2]->transform().position();
  EXPECT_FLOAT_EQ(moved.x, 2);
  EXPECT_FLOAT_EQ(moved.y, VKT_MainMenu::kMenuModelHeight);
  EXPECT_FLOAT_EQ(moved.z, -1);
  EXPECT_FALSE(models[2]->activeSelf()) << "shown only after its wait";
  frames(1);  // 0.25 s of the 0.6 s wait
  EXPECT_FALSE(models[2]->activeSelf());
  // Two more frames bring the time waited to 0.75 s, past the 0.6 s. Model 0, left on above, must
  // be off by then.
  frames(2);
  for (int v = 0; v < 4; ++v) EXPECT_EQ(models[static_cast<std::size_t>(v)]->activeSelf(), v == 2);
}

// --- The entry interstitial ---

struct EntryAdCase {
  const char* name;
  bool mainMenuAd;
  bool isBackButton;
  int expected;
};

class EntryInterstitial : public MainMenuTest, public ::testing::WithParamInterface<EntryAdCase> {};

TEST_P(EntryInterstitial, IsAskedForOnlyAfterGameplaysMenuButton) {
  const EntryAdCase& c = GetParam();
  giveRecord();
  game::GameManager& state = game::GameManager::Instance();
  state.MainMenuAd = c.mainMenuAd;
  state.IsBackButton = c.isBackButton;
  // Set to true in every case, so finding it false afterwards proves that the menu cleared it.
  state.IsGameplayBack = true;
  countInterstitials();
  buildMenu();
  runInit();
  // Gives a requested ad time to open and be counted, and gives an unwanted one the same time to
  // show up in the cases that expect none.
  runFor(2);
  EXPECT_EQ(interstitialsShown(), c.expected);
  // The flags end the same in all three cases, whether or not an ad was shown. MainMenuAd is used
  // up by this visit, so the next one shows no ad unless it is set again.
  EXPECT_TRUE(state.IsBackButton);
  EXPECT_FALSE(state.MainMenuAd);
  EXPECT_FALSE(state.IsGameplayBack);
  EXPECT_FALSE(state.LevelPlayedWithRewarded);
}

INSTANTIATE_TEST_SUITE_P(MainMenu, EntryInterstitial,
                         ::testing::Values(EntryAdCase{"FromGameplayMenuButton", true, true, 1},
                                           EntryAdCase{"FromSelectionBackButton", true, false, 0},
                                           EntryAdCase{"WithoutMainMenuAd", false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Paint ---

enum class Paint { Custom, Factory, Unchanged };

struct PaintCase {
  const char* name;
  int vehicle;
  // Absent and empty are separate cases: nullopt writes no key, while "" stores an empty string.
  std::optional<std::string> stored;  // under the vehicle's paint key
  bool isReset;
  Paint expected;
  // Read only when `expected` is Custom; the other cases leave it at its default.
  Color custom{};  // what Custom paints
};

class MenuPaint : public MainMenuTest, public ::testing::WithParamInterface<PaintCase> {};

TEST_P(MenuPaint, BodyWearsTheSavedOrFactoryColour) {
  const PaintCase& c = GetParam();
  SaveData& record = giveRecord();
  *record.paintReset(c.vehicle) = c.isReset;
  const PaintEntry& paint = kPaintTable[static_cast<std::size_t>(c.vehicle)];
  if (c.stored) prefs().setString(paint.key, *c.stored);
  buildMenu();
  // One frame is enough, as the body is painted in the menu's first frame, before the rest of its
  // start routine has run.
  frames(1);

  const BodyRenderer& body = *menu->jeepColors.mesh[static_cast<std::size_t>(c.vehicle)];
  const Color expected = c.expected == Paint::Custom    ? c.custom
                         : c.expected == Paint::Factory ? factory(c.vehicle)
                                                        : kUntouched;
  // Checks the parts around the body as well: only the vehicle's bodySlot may change, and that
  // slot differs by table entry.
  for (int slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE("slot " + std::to_string(slot));
    const Color seen = body.material(slot)->color;
    const Color want = slot == paint.bodySlot ? expected : kUntouched;
    // The menu may compute its channels in another way than k() does, so the last bits of the
    // floats can differ.
    EXPECT_NEAR(seen.r, want.r, 1e-6);
    EXPECT_NEAR(seen.g, want.g, 1e-6);
    EXPECT_NEAR(seen.b, want.b, 1e-6);
    EXPECT_NEAR(seen.a, want.a, 1e-6);
  }
}

// Turns a colour byte from 0 to 255 into a channel from 0 to 1: 0x33 is 51, which gives 0.2.
constexpr float k(int byte) { return static_cast<float>(byte) / 255.0f; }

// A saved colour counts only as a hash sign with six or eight hex digits, in either case; anything
// else leaves the body as the scene built it. A reset takes the factory colour even when a valid
// colour is saved: vehicle 11 gets red 0.05 * 12 = 0.6, not 0x11.
INSTANTIATE_TEST_SUITE_P(
    MainMenu, MenuPaint,
    ::testing::Values(PaintCase{"EightDigits",
                                0,
                                "#11223344",
                                false,
                                Paint::Custom,
                                {k(0x11), k(0x22), k(0x33), k(0x44)}},
                      PaintCase{"SixDigitsIsOpaque",
                                4,
                                "#a0B0c0",
                                false,
                                Paint::Custom,
                                {k(0xA0), k(0xB0), k(0xC0), 1}},
                      PaintCase{"Absent", 1, std::nullopt, false, Paint::Unchanged},
                      PaintCase{"Empty", 3, "", false, Paint::Unchanged},
                      PaintCase{"NotAColour", 8, "red", false, Paint::Unchanged},
                      PaintCase{"SevenDigits", 10, "#1234567", false, Paint::Unchanged},
                      PaintCase{"NoHash", 5, "11223344", false, Paint::Unchanged},
                      PaintCase{"ResetWinsOverSavedPaint", 11, "#11223344", true, Paint::Factory},
                      PaintCase{"ResetWithoutPaint", 2, std::nullopt, true, Paint::Factory}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Coins by video ---

enum class Offer { Menu, Store };

struct VideoCase {
  const char* name;
  Offer offer;
  bool videoAvailable;
  // Gained on top of the 100 coins the test starts with.
  int coinsGained;
  bool congratulation;
  bool noVideoPanel;
};

class CoinsByVideo : public MainMenuTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(CoinsByVideo, PaysOnlyAfterTheReward) {
  const VideoCase& c = GetParam();
  // Must come before the menu is built, because WatchVideoBtn is expected to be disabled once the
  // start routine has run.
  if (!c.videoAvailable) setFlag(AD_Placeholders::canShowRewarded, false);
  giveRecord(100);
  buildMenu();
  GameObject& panel = engine->createObject("StorePanel");
  auto& store = panel.addComponent<Store>();
  store.availableCoinsText = &panel.createChild("Available").addComponent<engine::Text>();
  // The store writes to the menu's own balance text, so a single check of coinsText serves both
  // offers.
  store.TextMainMenu = coinsText;
  GameObject& storeCongratulation = panel.createChild("Congratulation");
  storeCongratulation.setActive(false);
  store.CongratulationPanel = &storeCongratulation;
  GameObject& noVideo = panel.createChild("NoVideo");
  noVideo.setActive(false);
  store.NoNetPanel = &noVideo;
  // The counter sits on the Store's own object and isn't handed to it through a field.
  panel.addComponent<CoinsCounter>();
  runInit();
  EXPECT_EQ(store.availableCoinsText->text, "100");
  EXPECT_EQ(menu->WatchVideoBtn->interactable, c.videoAvailable);

  if (c.offer == Offer::Menu) {
    menu->callOperation("ShowRewardedVideo");
  } else {
    store.callOperation("ShowRewardedVideo");
  }
  frames(1);
  EXPECT_EQ(mediationNet().fullScreenShowing(), c.videoAvailable);
  EXPECT_EQ(SaveData::Instance->Coins, 100) << "nothing before the reward";
  if (c.videoAvailable) {
    // Watching to the full length earns the reward and closing ends the ad. Closing fails the test
    // if no ad is on screen.
    runFor(mediationNet().settings().fullScreenSeconds);
    ASSERT_TRUE(mediationNet().closeShownAd());
  }
  runFor(3);

  const int balance = 100 + c.coinsGained;
  EXPECT_EQ(SaveData::Instance->Coins, balance);
  // Without a reward nothing requires a save, so there may be no stored record to look at.
  if (c.coinsGained > 0) {
    const auto stored = storedRecord();
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["Coins"], balance);
  }
  EXPECT_EQ(coinsText->text, std::to_string(balance));
  GameObject& shown = c.offer == Offer::Menu ? *congratulation : storeCongratulation;
  EXPECT_EQ(shown.activeSelf(), c.congratulation);
  EXPECT_EQ(noVideo.activeSelf(), c.noVideoPanel);
  // Only the store animates its text, so it needs extra time before the check. The menu's text
  // already has to show the balance above.
  if (c.offer == Offer::Store) {
    // The count-up (a step a frame at most) ends on the balance.
    runFor(CoinsCounter::kSteps * ads::test::kFrame);
    EXPECT_EQ(store.availableCoinsText->text, std::to_string(balance));
  }
}

// The two offers differ in reward and in what they do without a video: the menu offer stays
// silent, while the store shows its NoNetPanel. StoreVideo ends on 100 + 4000 = 4100.
INSTANTIATE_TEST_SUITE_P(
    MainMenu, CoinsByVideo,
    ::testing::Values(VideoCase{"MenuVideo", Offer::Menu, true, 1000, true, false},
                      VideoCase{"MenuWithoutVideoDoesNothing", Offer::Menu, false, 0, false, false},
                      VideoCase{"StoreVideo", Offer::Store, true, 4000, true, false},
                      VideoCase{"StoreWithoutVideoShowsPanel", Offer::Store, false, 0, false,
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenuTest, StoreRewardCountsUpOnItsText) {
  giveRecord(100);
  GameObject& panel = engine->createObject("StorePanel");
  auto& store = panel.addComponent<Store>();
  // The panels and TextMainMenu stay unset here, so the reward also has to work on a store without
  // them.
  store.availableCoinsText = &panel.createChild("Available").addComponent<engine::Text>();
  auto& counter = panel.addComponent<CoinsCounter>();
  counter.rate = 1;  // a step a second, so the steps can be seen
  frames(1);
  // Calls the reward's handler directly, without an ad. The balance is paid at once and only the
  // text lags behind.
  store.OnRewardEarned();
  EXPECT_EQ(SaveData::Instance->Coins, 4100);
  // Part way through, the text shows a step of the count, not yet the balance.
  frames(8);
  const int during = std::stoi(store.availableCoinsText->text);
  EXPECT_GT(during, 0);
  EXPECT_LT(during, Store::kCountUpCoins);
  // Time for every step at the slowed rate, with a second to spare for the final text.
  runFor(CoinsCounter::kSteps * counter.rate + 1);
  EXPECT_EQ(store.availableCoinsText->text, "4100");
}

}  // namespace
}  // namespace menus
