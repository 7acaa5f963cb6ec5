// The showroom's controller: browsing, buying, career-owned vehicles, the
// test drive, the saved vehicle list, leaving, and paint with its video.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/facade_fixture.h"
#include "engine/color.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/storage/prefs.h"
#include "engine/ui.h"
#include "kits/color_picker/flexible_color_picker.h"
#include "menus/paint_table.h"
#include "menus/vkt_player_selection.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"
#include "state/save_data.h"

namespace menus {
namespace {

using game::GameManager;
using game::SaveData;

// Length of one simulated frame in seconds. run() advances in these steps, so a wait in the
// controller is only seen to within 0.05 s; half a second is ten ticks.
constexpr double kTick = 0.05;
// Also the index range used on kPaintTable, so the table needs a row for each of 0 to 11. Several
// tests write 11 and 12 out as literals and must change along with this number.
constexpr int kVehicles = 12;

// A distinct factory colour per vehicle.
engine::Color factoryColor(int i) {
  // Red rises and blue falls with the index, so no two vehicles share a colour: vehicle 0 gives
  // (0, 0.5, 1) and vehicle 11 gives (0.55, 0.5, 0.45). A test can therefore tell whose factory
  // paint a body wears.
  return {0.05f * static_cast<float>(i), 0.5f, 1.0f - 0.05f * static_cast<float>(i), 1};
}

// A colour as its paint key keeps it (eight bits a channel).
engine::Color asStored(engine::Color color) {
  // The round trip through text loses precision: 0.05 is 12.75 of 255 and cannot come back
  // exactly. Use this for the expected value when a body was painted from its key rather than
  // straight from the picker. The dereference relies on the text just written being parseable.
  return *engine::parseHtmlColor(engine::toHtmlStringRGBA(color));
}

// A record as a loaded game has it (the state initialised, so nothing loads).
SaveData& giveRecord(int coins = 0, int level = 1) {
  // Swaps in a fresh shared record, so a reference from an earlier call must not be used after
  // this. On the manager only Initialized is touched; a test that depends on another of its flags
  // sets that flag itself.
  SaveData::Instance = std::make_shared<SaveData>();
  SaveData::Instance->Coins = coins;
  SaveData::Instance->Level = level;
  GameManager::Instance().Initialized = true;
  return *SaveData::Instance;
}

// The showroom as a scene has it: twelve models with a body renderer and a
// hidden picker each, and every widget as a plain object.
struct Showroom {
  // The engine owns the objects; this struct keeps only pointers and references into it, so the
  // engine must outlive it. Tests follow one order: giveRecord(), construct, adjust players or
  // settings, open(), then call the controller and read back the widgets, the record and the
  // preferences.
  engine::Engine& e;
  engine::GameObject* root = nullptr;
  VKT_PlayerSelection* selection = nullptr;
  std::vector<engine::MeshRenderer*> bodies;

  explicit Showroom(engine::Engine& engine) : e(engine) {
    root = &e.createObject("PlayerSelection");
    // Made inactive before the component is added, which holds the controller's start-up back
    // until open(). That gap is where tests change prices, stats or LoadingSequence so that
    // start-up sees them.
    root->setActive(false);
    selection = &root->addComponent<VKT_PlayerSelection>();
    engine::GameObject& canvas = e.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    Selection_Elements& ui = selection->Selection_UI;
    // The flag sets the state before the controller runs. Panels and particles that tests expect
    // to appear start hidden, so finding one shown later means the controller turned it on.
    auto widget = [&](const char* name, bool active = true) {
      engine::GameObject& object = canvas.createChild(name);
      object.setActive(active);
      return engine::Ref<engine::GameObject>(&object);
    };
    ui.LoadingScreen = widget("LoadingScreen");
    ui.FillBar = &ui.LoadingScreen->createChild("FillBar").addComponent<engine::Image>();
    ui.lockedIndicator = widget("Lock");
    ui.coins.emplace_back(&widget("Coins")->addComponent<engine::Text>());
    ui.Speed_Bar = &widget("Speed")->addComponent<engine::Image>();
    ui.Handling_Bar = &widget("Handling")->addComponent<engine::Image>();
    ui.Acceleration_Bar = &widget("Acceleration")->addComponent<engine::Image>();
    ui.PlayLevelsBtn = widget("Play");
    ui.BuyPanel = widget("BuyPanel");
    ui.buyBtn = widget("Buy");
    ui.buyCoinsBtn = &ui.buyBtn->createChild("Price");
    // The text sits on a child of the price object, not on the object itself, which is why price()
    // searches the children.
    ui.buyCoinsBtn->createChild("Amount").addComponent<engine::Text>();
    ui.UnlockParticle = widget("UnlockParticle", false);
    ui.NoEnougPanel = widget("NoEnougPanel", false);
    ui.NoNetPanel = widget("NoNetPanel", false);
    ui.CloudParticle = widget("CloudParticle", false);
    ui.CongratulationPanel = widget("CongratulationPanel", false);
    ui.tryJeepBtn = widget("Try");
    ui.colorBtn = widget("Paint");
    ui.playerUI = widget("PlayerUI");
    ui.vehicleName = &widget("Name")->addComponent<engine::Text>();
    selection->WatchVideobtn = &widget("WatchVideo")->addComponent<engine::Button>();

    engine::GameObject& models = e.createObject("Vehicles");
    for (int i = 0; i < kVehicles; ++i) {
      PlayerAttributes player;
      player.Name = "Vehicle" + std::to_string(i);
      engine::GameObject& model = models.createChild(player.Name);
      auto& body = model.addComponent<engine::MeshRenderer>();
      // The body starts in the same colour as Defcolor, so any other colour seen later was put
      // there by the controller or the picker.
      body.material = {"Body", factoryColor(i)};
      bodies.push_back(&body);
      player.PlayerObject = &model;
      player.bodyMat = &body;
      player.Defcolor = factoryColor(i);
      player.Speed = 180;
      player.Handling = 50;
      player.Acceleration = 75;
      player.cashPrice = 1000 * i;
      // Only vehicle 0 starts owned, and its price works out to 0. The saved list test stores
      // exactly the opposite flags to see which side wins.
      player.Locked = i != 0;
      kits::FlexibleColorPicker& picker =
          kits::buildColorPicker(canvas, "Picker" + std::to_string(i), {500, 0}, {600, 440});
      // Picker and vehicle are paired by index: picker i takes its save name from the same table
      // row whose key the paint tests read for vehicle i.
      picker.gameObject().addComponent<kits::FCP_Persistence>().saveName =
          kPaintTable[static_cast<std::size_t>(i)].saveName;
      picker.gameObject().setActive(false);
      player.fcp = &picker;
      // The list takes its own copy, so later changes to a vehicle have to go through player(i).
      selection->Players.push_back(player);
    }
  }

  // Starts the controller and lets its start-up (0.2 s + 0.2 s, with the
  // 0.1 s DelayOff) run out.
  void open() {
    root->setActive(true);
    // One second is twenty ticks, comfortably past the 0.4 s of chained waits and the DelayOff.
    run(1.0);
  }
  void run(double seconds) {
    // The small margin absorbs rounding in the repeated additions: a sum that lands just under the
    // target would otherwise add one tick too many. A length between ticks rounds up, so 0.12 s
    // runs three ticks.
    for (double t = 0; t < seconds - 1e-9; t += kTick) e.tick(kTick);
  }
  PlayerAttributes& player(int i) { return selection->Players[static_cast<std::size_t>(i)]; }
  // Reads the object's own flag and ignores its parents, so a widget under a hidden parent can
  // still count as shown.
  bool shown(const engine::Ref<engine::GameObject>& object) const { return object->activeSelf(); }
  std::string price() const {
    return selection->Selection_UI.buyCoinsBtn->getComponentInChildren<engine::Text>(true)->text;
  }
  engine::PreferenceStore& prefs() { return e.prefs(); }
  // The record as stored, or null when nothing was saved.
  nlohmann::json stored() {
    // The null return becomes a JSON null, so is_object() on the result tells a saved record from
    // none at all.
    if (!game::prefs::has(prefs(), game::PrefKeys::Json)) return nullptr;
    return nlohmann::json::parse(game::prefs::get(prefs(), game::PrefKeys::Json));
  }
};

// Marks the paint as chosen before, so the first-visit reset stays away.
void paintedBefore(engine::Engine& e) {
  game::prefs::set(e.prefs(), game::PrefKeys::FirstTimeColor, 1);
}

class PlayerSelectionTest : public ::testing::Test {
 protected:
  // Covers only the fixture's own engine. A test that builds a local engine for each case has to
  // mark that one itself, before opening the showroom.
  void SetUp() override { paintedBefore(e); }

  engine::Engine e;
};

// --- Browsing ---------------------------------------------------------------------

TEST_F(PlayerSelectionTest, NextAndPreviousWrapRoundTheTwelveAndShowOnlyTheOneOnShow) {
  struct Case {
    int from;
    bool next;
    int to;
  };
  // Both ends of the list and one step each way from the middle: back from 0 gives 11, forward
  // from 11 gives 0.
  const Case cases[] = {{0, false, 11}, {11, true, 0}, {4, true, 5}, {4, false, 3}};
  giveRecord();
  Showroom room(e);
  room.open();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + (c.next ? " next" : " previous"));
    room.selection->current = c.from;
    // Assigning current alone leaves the old model and labels on show; UpdateUI() brings them in
    // line before the step under test.
    room.selection->UpdateUI();
    // Switched off first, so that finding it on afterwards can only come from the Next() or
    // Previous() call below.
    room.selection->Selection_UI.CloudParticle->setActive(false);
    c.next ? room.selection->Next() : room.selection->Previous();
    EXPECT_EQ(room.selection->current, c.to);
    EXPECT_EQ(SaveData::Instance->CurrentPlayer, c.to);
    EXPECT_EQ(room.selection->Selection_UI.vehicleName->text, "Vehicle" + std::to_string(c.to));
    EXPECT_TRUE(room.shown(room.selection->Selection_UI.CloudParticle)) << "the change plays";
    // Goes through all twelve, which catches the previous model staying active as well as the new
    // one failing to appear.
    for (int i = 0; i < kVehicles; ++i) {
      EXPECT_EQ(room.player(i).PlayerObject->activeSelf(), i == c.to) << "vehicle " << i;
    }
  }
}

TEST_F(PlayerSelectionTest, StatBarsFillByTheirOwnScales) {
  giveRecord();
  Showroom room(e);
  room.player(0).Speed = 270;         // of 360
  room.player(0).Handling = 40;       // of 100
  room.player(0).Acceleration = 150;  // of 150
  // The stats are set before this and no UpdateUI() follows, so opening alone must fill the bars:
  // 270/360 is 0.75, 40/100 is 0.4 and 150/150 is 1.
  room.open();
  EXPECT_FLOAT_EQ(room.selection->Selection_UI.Speed_Bar->fillAmount, 0.75f);
  EXPECT_FLOAT_EQ(room.selection->Selection_UI.Handling_Bar->fillAmount, 0.4f);
  EXPECT_FLOAT_EQ(room.selection->Selection_UI.Acceleration_Bar->fillAmount, 1.0f);
}

// --- Lock state -------------------------------------------------------------------

TEST_F(PlayerSelectionTest, LockStateDecidesWhichControlsShow) {
  struct Case {
    const char* name;
    int levelRequired;
    int careerProgress;
    bool lockedFlag;
    bool locked;  // afterwards
    bool buy, tryDrive, paint;
  };
  // With LevelRequired at 0 the stored Locked flag decides. Above 0 the player's level decides and
  // overwrites the flag in either direction: 4 of 5 locks a vehicle flagged open, 5 of 5 opens one
  // flagged locked. Career vehicles never offer buying or a test drive, yet keep the paint button
  // even while locked.
  const Case cases[] = {
      {"BoughtVehicle", 0, 1, false, false, false, false, true},
      {"LockedVehicleOffersBuyAndTry", 0, 1, true, true, true, true, false},
      {"CareerVehicleBelowItsLevel", 5, 4, false, true, false, false, true},
      {"CareerVehicleAtItsLevel", 5, 5, true, false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, so preferences and widget states from one case cannot leak into
    // the next.
    engine::Engine local;
    giveRecord(0, c.careerProgress);
    paintedBefore(local);
    Showroom room(local);
    room.open();
    room.player(6).LevelRequired = c.levelRequired;
    room.player(6).Locked = c.lockedFlag;
    room.player(6).cashPrice = 2500;
    room.selection->current = 6;
    // The vehicle was changed after opening, so the controls only reflect it once this runs. It
    // also writes Locked back, which is checked first.
    room.selection->UpdateUI();
    const Selection_Elements& ui = room.selection->Selection_UI;
    EXPECT_EQ(room.player(6).Locked, c.locked);
    EXPECT_EQ(room.shown(ui.lockedIndicator), c.locked);
    EXPECT_EQ(room.shown(ui.PlayLevelsBtn), !c.locked);
    EXPECT_EQ(room.shown(ui.buyBtn), c.buy);
    EXPECT_EQ(room.shown(ui.tryJeepBtn), c.tryDrive);
    EXPECT_EQ(room.shown(ui.colorBtn), c.paint);
    if (c.buy) {
      EXPECT_EQ(room.price(), "2500");
    }
  }
}

// --- Buying -----------------------------------------------------------------------

TEST_F(PlayerSelectionTest, BuyingSpendsThePriceUnlocksAndSaves) {
  struct Case {
    int index;
    int coins;
    int price;
    bool bought;
    bool jeep3, jeep4;
  };
  // The price counts as affordable when coins are equal to it or more: 2500 for 2500 leaves 0,
  // 9000 less 3500 leaves 5500, and 4999 for 5000 is refused with the coins untouched.
  const Case cases[] = {
      {2, 2500, 2500, true, true, false},  // exactly the price: nothing left
      {3, 9000, 3500, true, false, true},
      {5, 5000, 5000, true, false, false},   // no achievement key
      {5, 4999, 5000, false, false, false},  // one coin short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("vehicle " + std::to_string(c.index) + " with " + std::to_string(c.coins));
    engine::Engine local;
    giveRecord(c.coins);
    paintedBefore(local);
    Showroom room(local);
    room.player(c.index).cashPrice = c.price;
    room.open();
    room.selection->current = c.index;
    room.selection->UpdateUI();
    room.selection->BuyCurrentPlayerWithCashPrice();

    const int left = c.bought ? c.coins - c.price : c.coins;
    EXPECT_EQ(SaveData::Instance->Coins, left);
    EXPECT_EQ(room.player(c.index).Locked, !c.bought);
    EXPECT_EQ(room.shown(room.selection->Selection_UI.NoEnougPanel), !c.bought);
    EXPECT_EQ(room.shown(room.selection->Selection_UI.buyBtn), !c.bought);
    EXPECT_EQ(room.shown(room.selection->Selection_UI.PlayLevelsBtn), c.bought);
    EXPECT_EQ(room.selection->Selection_UI.coins[0]->text, std::to_string(left));
    // Each case starts with empty preferences, so a key found here was written by this purchase.
    // Index 2 writes PlayerJeep3 and index 3 writes PlayerJeep4; the names count from one.
    EXPECT_EQ(game::prefs::has(local.prefs(), game::PrefKeys::PlayerJeep3), c.jeep3);
    EXPECT_EQ(game::prefs::has(local.prefs(), game::PrefKeys::PlayerJeep4), c.jeep4);
    const nlohmann::json saved = room.stored();
    // Holds for the refused purchase too. The record begins without a vehicle list, and opening
    // the showroom fills and saves one, so there is a stored record with 4999 coins even when
    // nothing is bought.
    ASSERT_TRUE(saved.is_object());
    EXPECT_EQ(saved["Coins"].get<int>(), left);
    EXPECT_EQ(saved["players"][c.index]["Locked"].get<bool>(), !c.bought);
    if (c.bought) {
      EXPECT_EQ(saved["UnlockCar"].get<int>(), c.index);
      EXPECT_FALSE(room.shown(room.selection->Selection_UI.BuyPanel));
      EXPECT_TRUE(room.shown(room.selection->Selection_UI.UnlockParticle));
    }
  }
}

// --- The saved vehicle list -------------------------------------------------------

TEST_F(PlayerSelectionTest, ASavedListShorterThanTheShowroomIsReplacedALongOneIsRead) {
  struct Case {
    const char* name;
    int savedEntries;
    bool replaced;
  };
  // The saved list is kept only if it covers the whole showroom: 0 and 3 entries are replaced, 12
  // are read.
  const Case cases[] = {{"Short", 3, true}, {"Empty", 0, true}, {"Full", 12, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine local;
    SaveData& record = giveRecord();
    // Saved: every vehicle owned but vehicle 0, the opposite of the showroom's flags.
    for (int i = 0; i < c.savedEntries; ++i) record.players.push_back({"Saved", i == 0});
    paintedBefore(local);
    Showroom room(local);
    room.open();
    // Stops the test before the loop below would index past the end of a list that was not filled.
    ASSERT_EQ(record.players.size(), 12u);
    for (int i = 0; i < kVehicles; ++i) {
      const bool showroomFlag = i != 0;
      // When the list is replaced, the showroom's flags and names go into the record. When it is
      // read, the record's flags go into the showroom and the saved names stay as they were.
      EXPECT_EQ(room.player(i).Locked, c.replaced ? showroomFlag : !showroomFlag) << i;
      EXPECT_EQ(record.players[static_cast<std::size_t>(i)].Name,
                c.replaced ? "Vehicle" + std::to_string(i) : "Saved");
    }
    EXPECT_EQ(room.stored().is_object(), c.replaced) << "a replaced list is saved";
  }
}

// --- Leaving ----------------------------------------------------------------------

class LeavingTest : public PlayerSelectionTest {
 protected:
  void SetUp() override {
    PlayerSelectionTest::SetUp();
    for (const char* name : {"MainMenu", "LevelSelection", "GamePlay"}) {
      // A scene must be registered before it can be loaded. Its content does not matter, since the
      // tests compare only the active scene's name.
      e.addSceneToBuild(name, [](engine::Scene& scene) { scene.createObject("Marker"); });
    }
  }
  std::string activeScene() { return e.activeScene().name(); }
};

TEST_F(LeavingTest, BackGoesToTheMainMenuAtOnceWithItsAdAndWithoutTheEntryOne) {
  giveRecord();
  Showroom room(e);
  room.open();
  room.selection->BackBtn();
  // Both flags are read before the next tick, so they must be set by BackBtn() itself and already
  // be in place when the main menu starts.
  EXPECT_FALSE(GameManager::Instance().IsBackButton);
  EXPECT_TRUE(GameManager::Instance().MainMenuAd);
  e.tick(kTick);
  EXPECT_EQ(activeScene(), "MainMenu");
}

TEST_F(LeavingTest, PlayHandsTheVehicleOnAndLoadsTheNextSceneAfterItsWaits) {
  struct Case {
    const char* name;
    bool garage;
    bool loadingSequence;
    // Together with the further 0.5 s run below this gives a window, not an exact time: the scene
    // must change between 1.9 and 2.4 s after Play, or between 4.9 and 5.4 s with the loading
    // sequence.
    double notBefore;  // seconds after Play: still here
    std::string scene;
  };
  const Case cases[] = {
      {"Showroom", false, false, 1.9, "LevelSelection"},
      {"Garage", true, false, 1.9, "GamePlay"},
      {"LoadingSequence", false, true, 4.9, "LevelSelection"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine local;
    SaveData& record = giveRecord();
    record.CurrentPlayer = 7;
    // A full list, so opening reads it instead of replacing it, and every vehicle in it is owned,
    // including number 7.
    record.players.assign(12, {"Saved", false});
    // Written in every case, also when false, because the manager is shared and would carry the
    // garage case's value into the next one.
    GameManager::Instance().isReturnedToGarageFromGameplay = c.garage;
    paintedBefore(local);
    for (const char* name : {"LevelSelection", "GamePlay"}) {
      local.addSceneToBuild(name, [](engine::Scene& scene) { scene.createObject("Marker"); });
    }
    Showroom room(local);
    room.selection->LoadingSequence = c.loadingSequence;
    room.open();
    EXPECT_EQ(room.selection->current, c.garage ? 7 : 0)
        << "the garage opens on the vehicle in use";
    room.selection->PlayLevels();
    // The manager is what carries the choice into the next scene: vehicle 7 from the garage,
    // vehicle 0 otherwise, although the record says 7 in every case.
    EXPECT_EQ(GameManager::Instance().CurrentPlayer, room.selection->current);
    EXPECT_TRUE(room.shown(room.selection->Selection_UI.LoadingScreen));
    room.run(c.notBefore);
    EXPECT_NE(local.activeScene().name(), c.scene);
    room.run(0.5);
    EXPECT_EQ(local.activeScene().name(), c.scene);
  }
}

// --- Paint ------------------------------------------------------------------------

TEST_F(PlayerSelectionTest, TheFirstVisitResetsThePaintOfTheVehicleOnShowButNeverAPaidOne) {
  struct Case {
    const char* name;
    bool paintedBefore;  // the "FirstTimeColor" mark is stored
    bool paidPaint;      // vehicle 0 wears a custom paint
    engine::Color body;  // vehicle 0's body afterwards
  };
  // These channels are whole steps of 255 (51, 102 and 153), so the colour survives its text form
  // and can be compared without asStored().
  const engine::Color custom{0.2f, 0.4f, 0.6f, 1};
  const engine::Color leftOver{0.9f, 0.1f, 0.1f, 1};  // in the key, but the flag says factory
  // The reset needs both conditions: no mark stored and the flag saying factory paint. Either a
  // mark or a paid paint is enough to keep what is there.
  const Case cases[] = {
      {"FirstVisit", false, false, factoryColor(0)},
      {"Returning", true, true, custom},
      // A mark lost while a paint was still worn (older versions dropped it
      // on any reset): the paid paint stays.
      {"PaidPaintWithoutTheMark", false, true, custom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine local;
    SaveData& record = giveRecord();
    *record.paintReset(0) = !c.paidPaint;
    if (c.paintedBefore) paintedBefore(local);
    // The key holds a colour in every case. On a true first visit it is a stale one, which shows
    // that the flag, not the key's presence, decides what the body wears.
    local.prefs().setString(kPaintTable[0].key,
                            engine::toHtmlStringRGBA(c.paidPaint ? custom : leftOver));
    Showroom room(local);
    room.open();
    EXPECT_EQ(*record.paintReset(0), !c.paidPaint);
    EXPECT_EQ(room.bodies[0]->material.color, c.body);
    if (!c.paintedBefore && !c.paidPaint) {
      // The reset also rewrites the key, so the stale colour cannot return on a later visit.
      EXPECT_EQ(local.prefs().getString(kPaintTable[0].key), engine::toHtmlStringRGBA(c.body));
    }
    if (c.paidPaint) {
      EXPECT_EQ(local.prefs().getString(kPaintTable[0].key), engine::toHtmlStringRGBA(custom));
    }
    EXPECT_FALSE(room.player(0).fcp->gameObject().activeSelf()) << "the picker ends closed";
    EXPECT_TRUE(room.shown(room.selection->Selection_UI.playerUI));
    EXPECT_TRUE(game::prefs::has(local.prefs(), game::PrefKeys::IsPlayerSelection));
  }
}

// --- With the ad networks ---------------------------------------------------------

class ShowroomVideos : public ads::test::FacadeTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startFacade());
    giveRecord(100);
    // The mark, the record and the scenes must be in place before open(), because start-up reads
    // the first two.
    paintedBefore(*engine);
    for (const char* name : {"LevelSelection", "GamePlay"}) {
      engine->addSceneToBuild(name, [](engine::Scene& scene) { scene.createObject("Marker"); });
    }
    room = std::make_unique<Showroom>(*engine);
    room->open();
    // The entry interstitial of a scene reached forwards.
    if (mediationNet().fullScreenShowing()) {
      ASSERT_TRUE(mediationNet().closeShownAd());
    }
    runFor(1);
  }
  // Lets go of the pointers into the engine during tear-down, before the fixture's own members are
  // destroyed.
  void TearDown() override { room.reset(); }
  // Shows the video a call asked for to its end and closes it.
  void watch() {
    // The ad needs a frame to appear after the request. It then runs its full length before being
    // closed, and the last second lets the reward take effect. An ASSERT here leaves only this
    // helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    frames(1);
    ASSERT_TRUE(mediationNet().fullScreenShowing());
    runFor(mediationNet().settings().fullScreenSeconds);
    ASSERT_TRUE(mediationNet().closeShownAd());
    runFor(1);
  }

  std::unique_ptr<Showroom> room;
};

TEST_F(ShowroomVideos, TestDriveAfterTheVideoGoesOnWithTheLockedVehicle) {
  ASSERT_TRUE(ads::VKT_AdsManager::IsRewardedVideoAvailable());
  room->selection->current = 3;
  room->selection->UpdateUI();
  room->selection->ShowRewardedVideoToTryJeep();
  // Set by the request itself, before the video has played.
  EXPECT_TRUE(GameManager::Instance().isTryJeep);
  ASSERT_NO_FATAL_FAILURE(watch());
  EXPECT_EQ(GameManager::Instance().CurrentPlayer, 3);
  // A test drive hands the vehicle on without granting it: both the showroom's copy and the
  // record's entry stay locked.
  EXPECT_TRUE(room->player(3).Locked);
  EXPECT_TRUE(SaveData::Instance->players[3].Locked);
  EXPECT_TRUE(room->shown(room->selection->Selection_UI.LoadingScreen));
  // Longer than the roughly two seconds Play takes to change scene.
  runFor(3);
  EXPECT_EQ(engine->activeScene().name(), "LevelSelection");
}

TEST_F(ShowroomVideos, TheLoadingScreenShowsOneAdNotTwo) {
  ASSERT_TRUE(mediationBannerShown()) << "the showroom shows the banner";
  room->selection->PlayLevels();
  frames(2);
  EXPECT_TRUE(room->shown(room->selection->Selection_UI.LoadingScreen));
  EXPECT_TRUE(mediationRectShown());
  EXPECT_FALSE(mediationBannerShown()) << "the medium rectangle takes the banner's turn";
}

TEST_F(ShowroomVideos, WithoutAVideoTheOffersShowTheNoVideoPanelAndChangeNothing) {
  // Remembered rather than assumed, because SetUp() has already stored the mark and the check is
  // that the offers leave it alone.
  const bool paintConfirmedBefore =
      game::prefs::has(engine->prefs(), game::PrefKeys::FirstTimeColor);
  setOnline(false);
  frames(1);
  ASSERT_FALSE(ads::VKT_AdsManager::IsRewardedVideoAvailable());
  room->selection->CheckVideoAvailable();
  EXPECT_FALSE(room->selection->WatchVideobtn->interactable);
  using Offer = void (VKT_PlayerSelection::*)();
  // Member pointers let the three offers share one check: each has to notice the missing video and
  // open the panel.
  for (Offer offer : {&VKT_PlayerSelection::ShowRewardedVideoToTryJeep,
                      &VKT_PlayerSelection::ShowRewardedVideo, &VKT_PlayerSelection::ColorChange}) {
    // Hidden before each offer, so a panel left open by the previous one cannot pass for this
    // one's.
    room->selection->Selection_UI.NoNetPanel->setActive(false);
    (room->selection->*offer)();
    EXPECT_TRUE(room->shown(room->selection->Selection_UI.NoNetPanel));
  }
  // Long enough for a delayed scene load or reward to show itself before the values are checked.
  runFor(3);
  EXPECT_FALSE(GameManager::Instance().isTryJeep);
  EXPECT_EQ(SaveData::Instance->Coins, 100);
  EXPECT_EQ(game::prefs::has(engine->prefs(), game::PrefKeys::FirstTimeColor),
            paintConfirmedBefore);
  EXPECT_FALSE(room->shown(room->selection->Selection_UI.LoadingScreen));
}

TEST_F(ShowroomVideos, CoinsForAVideo) {
  room->selection->CheckVideoAvailable();
  EXPECT_TRUE(room->selection->WatchVideobtn->interactable);
  room->selection->ShowRewardedVideo();
  ASSERT_NO_FATAL_FAILURE(watch());
  // The video adds 1000 to the 100 coins from SetUp(). The record, its stored copy and the label
  // are all checked, since each is updated separately.
  EXPECT_EQ(SaveData::Instance->Coins, 1100);
  EXPECT_EQ(room->stored()["Coins"].get<int>(), 1100);
  EXPECT_TRUE(room->shown(room->selection->Selection_UI.CongratulationPanel));
  EXPECT_EQ(room->selection->Selection_UI.coins[0]->text, "1100");
}

TEST_F(ShowroomVideos, AConfirmedPaintIsStoredAndResetBringsTheFactoryColourBack) {
  kits::FlexibleColorPicker& picker = *room->player(0).fcp;
  room->selection->ChangeColor();
  EXPECT_TRUE(picker.gameObject().activeSelf());
  EXPECT_FALSE(room->shown(room->selection->Selection_UI.playerUI));
  picker.pickOnBar(0.9f);
  picker.pickOnField({0.7f, 0.6f});
  // The picked colour reaches the body on the next frame, not inside the pick calls.
  frames(1);
  const engine::Color picked = picker.color();
  EXPECT_NE(picked, factoryColor(0));
  EXPECT_EQ(room->bodies[0]->material.color, picked) << "the body follows the picker live";

  // Confirming only asks for the video; the colour is stored once watch() has played it through.
  room->selection->ConfirmColorBtn();
  ASSERT_NO_FATAL_FAILURE(watch());
  engine::PreferenceStore& prefs = engine->prefs();
  EXPECT_TRUE(game::prefs::has(prefs, game::PrefKeys::FirstTimeColor));
  EXPECT_FALSE(*SaveData::Instance->paintReset(0));
  // The stored names count from one, so isReset1 belongs to vehicle 0.
  EXPECT_FALSE(room->stored()["isReset1"].get<bool>());
  EXPECT_EQ(prefs.getString(kPaintTable[0].key), engine::toHtmlStringRGBA(picked));
  EXPECT_FALSE(picker.gameObject().activeSelf());
  EXPECT_FALSE(picker.CanChangeColor);
  EXPECT_TRUE(room->shown(room->selection->Selection_UI.playerUI));
  // The exact picked colour, because the body still wears what the picker gave it and has not been
  // repainted from the key.
  EXPECT_EQ(room->bodies[0]->material.color, picked);

  room->selection->ChangeColor();
  // Resetting needs no video, so everything below is checked straight after the call. The mark
  // goes as well, because no other vehicle wears a paid paint.
  room->selection->ResetColor();
  EXPECT_TRUE(*SaveData::Instance->paintReset(0));
  EXPECT_TRUE(room->stored()["isReset1"].get<bool>());
  EXPECT_FALSE(game::prefs::has(prefs, game::PrefKeys::FirstTimeColor));
  EXPECT_EQ(room->bodies[0]->material.color, factoryColor(0));
  EXPECT_EQ(picker.color(), factoryColor(0));
  EXPECT_EQ(prefs.getString(kPaintTable[0].key), engine::toHtmlStringRGBA(factoryColor(0)));
  EXPECT_FALSE(picker.gameObject().activeSelf());
  EXPECT_TRUE(room->shown(room->selection->Selection_UI.playerUI));
}

TEST_F(ShowroomVideos, OpeningThePickerUntouchedShowsTheFactoryColourAndKeepsTheFlag) {
  kits::FlexibleColorPicker& picker = *room->player(0).fcp;
  const engine::Color custom{0.2f, 0.4f, 0.6f, 1};
  *SaveData::Instance->paintReset(0) = false;  // a custom paint from an earlier visit
  engine->prefs().setString(kPaintTable[0].key, engine::toHtmlStringRGBA(custom));
  // The showroom is already open and will not read the key again by itself, so the body is painted
  // by hand to match it.
  room->bodies[0]->material.color = custom;
  room->selection->ChangeColor();
  frames(2);
  // Opening the picker puts the factory colour on the body as a preview only; the flag stays as it
  // was until something is confirmed or reset.
  EXPECT_EQ(room->bodies[0]->material.color, factoryColor(0));
  EXPECT_FALSE(*SaveData::Instance->paintReset(0)) << "leaving now keeps the custom paint";

  room->selection->NoVideDisableColorPallete();
  EXPECT_FALSE(*SaveData::Instance->paintReset(0)) << "closing keeps the custom paint too";
  // Closing repaints the body from the key, which undoes the preview.
  EXPECT_EQ(room->bodies[0]->material.color, custom);
  for (int i = 0; i < kVehicles; ++i) EXPECT_FALSE(room->player(i).fcp->gameObject().activeSelf());
  EXPECT_FALSE(picker.CanChangeColor);
  EXPECT_TRUE(room->shown(room->selection->Selection_UI.playerUI));
}

TEST_F(ShowroomVideos, ClosingThePickerWithXKeepsThePaidPaintAndItsMark) {
  struct Case {
    const char* name;
    bool tryAnother;  // pick another colour before closing
  };
  // Both cases run in the same showroom, so the second one starts with the first one's paid paint
  // still on.
  for (const Case& c : {Case{"Untouched", false}, Case{"TriedAnotherColour", true}}) {
    SCOPED_TRACE(c.name);
    kits::FlexibleColorPicker& picker = *room->player(0).fcp;
    room->selection->ChangeColor();
    picker.pickOnBar(0.9f);
    picker.pickOnField({0.7f, 0.6f});
    frames(1);
    const engine::Color paid = picker.color();
    room->selection->ConfirmColorBtn();
    ASSERT_NO_FATAL_FAILURE(watch());

    room->selection->ChangeColor();
    if (c.tryAnother) {
      picker.pickOnField({0.2f, 0.3f});
      frames(1);
      EXPECT_NE(room->bodies[0]->material.color, paid);
    }
    room->selection->NoVideDisableColorPallete();  // the picker's X
    frames(1);
    engine::PreferenceStore& prefs = engine->prefs();
    EXPECT_FALSE(*SaveData::Instance->paintReset(0));
    EXPECT_TRUE(game::prefs::has(prefs, game::PrefKeys::FirstTimeColor));
    EXPECT_EQ(prefs.getString(kPaintTable[0].key), engine::toHtmlStringRGBA(paid));
    // Compared through asStored() because closing repaints the body from its eight-bit key, unlike
    // the check right after a confirmed paint.
    EXPECT_EQ(room->bodies[0]->material.color, asStored(paid));
    EXPECT_FALSE(picker.gameObject().activeSelf());
    EXPECT_TRUE(room->shown(room->selection->Selection_UI.playerUI));
  }
}

TEST_F(ShowroomVideos, ResettingAnotherVehicleKeepsTheMarkSoTheNextVisitKeepsThePaidPaint) {
  kits::FlexibleColorPicker& picker = *room->player(0).fcp;
  room->selection->ChangeColor();
  picker.pickOnBar(0.8f);
  picker.pickOnField({0.4f, 0.9f});
  frames(1);
  const engine::Color paid = picker.color();
  room->selection->ConfirmColorBtn();
  ASSERT_NO_FATAL_FAILURE(watch());

  // An ordinary locked vehicle offers no paint button, so vehicle 1 is made owned before its paint
  // is opened.
  room->player(1).Locked = false;
  room->selection->Next();
  room->selection->ChangeColor();
  room->selection->ResetColor();
  // The mark stands for paid paint on any vehicle, so a reset removes it only when no such paint
  // remains.
  EXPECT_TRUE(game::prefs::has(engine->prefs(), game::PrefKeys::FirstTimeColor))
      << "vehicle 0 still wears a paid paint";

  // Only the helper struct goes. The preferences and the record live on, and the new bodies start
  // in factory colours, so the paid colour seen below must have been read back from the key.
  room.reset();  // the next visit, vehicle 0 on show again
  room = std::make_unique<Showroom>(*engine);
  room->open();
  EXPECT_FALSE(*SaveData::Instance->paintReset(0));
  EXPECT_EQ(room->bodies[0]->material.color, asStored(paid));

  room->selection->ChangeColor();
  room->selection->ResetColor();  // the last paid paint goes: so does the mark
  EXPECT_FALSE(game::prefs::has(engine->prefs(), game::PrefKeys::FirstTimeColor));
}

TEST_F(ShowroomVideos, PaintOnAVehicleLockedByProgressKeepsItLocked) {
  // Level 2 is below the required 5, so the vehicle is locked by progress, the one kind of lock
  // that still offers paint.
  SaveData::Instance->Level = 2;
  PlayerAttributes& locked = room->player(4);
  locked.LevelRequired = 5;
  room->selection->current = 4;
  room->selection->UpdateUI();
  const Selection_Elements& ui = room->selection->Selection_UI;
  ASSERT_TRUE(room->shown(ui.colorBtn)) << "its paint may be tried";
  ASSERT_FALSE(room->shown(ui.PlayLevelsBtn));

  kits::FlexibleColorPicker& picker = *locked.fcp;
  room->selection->ChangeColor();
  picker.pickOnBar(0.7f);
  picker.pickOnField({0.1f, 0.8f});
  frames(1);
  const engine::Color paid = picker.color();
  room->selection->ConfirmColorBtn();
  ASSERT_NO_FATAL_FAILURE(watch());

  // watch() ran a further second after the video closed, time enough for another full-screen ad to
  // have appeared.
  EXPECT_FALSE(mediationNet().fullScreenShowing()) << "no interstitial follows the video";
  // Confirming a paint brings the showroom's controls back, and that must follow the lock state
  // instead of showing Play unconditionally.
  EXPECT_FALSE(room->shown(ui.PlayLevelsBtn)) << "a paint does not make it drivable";
  EXPECT_TRUE(room->shown(ui.lockedIndicator));
  EXPECT_TRUE(room->shown(ui.playerUI));
  EXPECT_TRUE(locked.Locked);
  EXPECT_FALSE(*SaveData::Instance->paintReset(4));
  EXPECT_EQ(engine->prefs().getString(kPaintTable[4].key), engine::toHtmlStringRGBA(paid));
  EXPECT_EQ(room->bodies[4]->material.color, paid);
}

}  // namespace
}  // namespace menus
