// The selection scene as the game builds it: its settings, the level grid of
// the designed levels, the five mode cards and their bindings, which cards a
// new player finds open, the remote card order, and that every control on
// screen can be pressed where it is drawn.

#include "content/menus/level_selection_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ads/facade_fixture.h"
#include "content/levels/designed_levels.h"
#include "content/levels/level_file.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "menus/mode_selection_card.h"
#include "menus/vkt_level_selection.h"
#include "services/ad_network.h"
#include "state/current_mode.h"
#include "state/game_manager.h"
#include "state/save_data.h"

namespace content {
namespace {

using ads::test::AD_Placeholders;
using game::CurrentMode;
using game::GameManager;
using game::SaveData;
using game::Scenes;

// Loads the selection scene through the engine, taps and clicks it as a player would, and reads
// the outcome from the scene's objects and from the SaveData and GameManager singletons. Settings,
// saved progress and remote values are written first, then enter() builds the scene from them.
// After that selection() and cards() fetch the live components, and running frames lets a tap turn
// into a loading screen and a scene change. Slots index this array, ModeCards and kModeCards in
// one order; they are separate from the card numbers that ModeSelect() takes.
constexpr const char* kSlotNames[] = {"Career", "Cargo", "Parking", "Stunt", "OpenWorld"};

class LevelSelectionSceneTest : public ads::test::FacadeTest {
 protected:
  // Runs before each test and leaves no scene loaded, so a test can still change the record, the
  // flags or the settings before enter().
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startFacade());
    setFlag(AD_Placeholders::ModeSelection, false);
    setFlag(AD_Placeholders::LevelSelection, false);
    // The idle-time ad's countdown would cover the middle of the grid.
    setFlag(AD_Placeholders::InteractiveAd, false);
    // The record is a static that outlives a test, so a new one is put in place to keep one test's
    // progress out of the next. The odd coin sum is there to be recognised on the coin label.
    SaveData::Instance = std::make_shared<SaveData>();
    SaveData::Instance->Coins = 4321;
    GameManager::Instance().Initialized = true;
  }

  // The scene builder reads this through the captured `this` when the scene loads, so a change
  // made after enter() does not reach the scene already built.
  LevelSelectionContent settings;

  void enter() {
    engine->addSceneToBuild(std::string(toString(Scenes::PlayerSelection)), [](engine::Scene&) {});
    engine->addSceneToBuild(std::string(toString(Scenes::GamePlay)), [](engine::Scene&) {});
    engine->addSceneToBuild(
        std::string(toString(Scenes::LevelSelection)),
        [this](engine::Scene& scene) { buildLevelSelectionScene(scene, settings); });
    engine->loadScene(toString(Scenes::LevelSelection));
    frames(3);
    // A failed ASSERT returns from enter() alone, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(engine->findObjectOfType<menus::VKT_LevelSelection>());
  }

  // Looks the component up on each call instead of keeping it, because a scene change replaces it.
  // It dereferences the result, so the selection scene must be the loaded one.
  menus::VKT_LevelSelection& selection() {
    return *engine->findObjectOfType<menus::VKT_LevelSelection>();
  }
  menus::ModeSelectionCard& cards() {
    return *engine->findObjectOfType<menus::ModeSelectionCard>();
  }
  // Takes a slot from 0 to 4 in the order of kSlotNames, not a card number.
  engine::GameObject& card(int slot) { return *cards().ModeCards[slot]; }
  // Finds the button and returns it without pressing it; the caller goes on to click() or tap()
  // it. Inactive objects are found too, so a locked or hidden button can be inspected.
  engine::Button& press(const std::string& path) {
    engine::GameObject* object = engine->findIncludingInactive(path);
    EXPECT_NE(object, nullptr) << path;
    return *object->getComponent<engine::Button>();
  }
  // Presses where a finger would: at the centre of the button's rect.
  bool tap(engine::Button& button) {
    const engine::Vec2 at =
        button.gameObject().getComponent<engine::RectTransform>()->screenRect().center();
    // Asks the engine which button a touch at this point would reach, which need not be the one
    // passed in.
    engine::Button* hit = engine::buttonAt(*engine, at);
    // A button covered by another, or blocked by a panel, gives false, and nothing is clicked in
    // its place. A button that refuses the click gives false as well.
    return hit == &button && hit->click();
  }
  std::string sceneName() { return engine->activeScene().name(); }
};

TEST_F(LevelSelectionSceneTest, SitsBetweenVehicleSelectionAndGameplay) {
  ASSERT_NO_FATAL_FAILURE(enter());
  const menus::VKT_LevelSelection& c = selection();
  EXPECT_EQ(c.PreviousScene, Scenes::PlayerSelection);
  EXPECT_EQ(c.NextScene, Scenes::GamePlay);
  EXPECT_TRUE(c.Locked);
  EXPECT_EQ(c.DrawlineScene, "DrawLine");
  // One coin label is expected, and it has to show the sum that SetUp() put in the record.
  EXPECT_EQ(c.coins.size(), 1u);
  EXPECT_EQ(c.coins[0]->text, "4321");
  EXPECT_FALSE(c.LoadingScreen->activeSelf());
}

TEST_F(LevelSelectionSceneTest, TheGridOffersTheDesignedLevels) {
  const std::filesystem::path assets = std::filesystem::path(OFFROAD_SOURCE_DIR) / "assets";
  // Replaces the default settings with those read from the shipped assets; this has to come before
  // enter().
  settings = LevelSelectionContent::load(assets);
  ASSERT_NO_FATAL_FAILURE(enter());
  const menus::VKT_LevelSelection& c = selection();
  // The counts in the settings must agree with the level files themselves, so adding or removing a
  // designed level without the other change fails here.
  EXPECT_EQ(c.PlayableLevels, designedLevelCounts(assets));
  for (CurrentMode mode : {CurrentMode::CarrerMode, CurrentMode::CargoMode,
                           CurrentMode::ParkingMode, CurrentMode::Stunt}) {
    EXPECT_EQ(c.playableLevels(mode), kLevelsPerMode) << toString(mode);
  }
  // The last level offered is a designed one, not a practice track.
  for (CurrentMode mode :
       {CurrentMode::CarrerMode, CurrentMode::CargoMode, CurrentMode::ParkingMode}) {
    // Levels are numbered from 1, so a mode's count is also the number of its last level.
    EXPECT_FALSE(loadLevel(assets, mode, c.playableLevels(mode)).placeholder) << toString(mode);
  }
  EXPECT_TRUE(c.LevelsPanel->activeInHierarchy()) << "collected in the first frame";
  // ASSERT, because the loop below indexes thirty buttons.
  ASSERT_EQ(c.LevelButtons.size(), 30u) << "as many buttons as the mode with the most levels";
  for (int i = 0; i < 30; ++i) {
    engine::GameObject& button = c.LevelButtons[i]->gameObject();
    EXPECT_EQ(button.name(), std::to_string(i + 1));
    // The tests reach a button's parts by child index: 0 is the number, 1 the NEW tag, 2 the
    // LOCKED mark and 4 the video mark. Reordering the children in the builder breaks these
    // lookups.
    ASSERT_GE(button.childCount(), 5);
    EXPECT_EQ(button.child(0).getComponent<engine::Text>()->text, std::to_string(i + 1));
    EXPECT_FALSE(c.LevelButtons[i]->interactable) << "nothing to play before a mode is chosen";
  }
}

// Each mode's grid holds exactly its levels, every one on screen inside the
// grid's plate, clear of the others, and pressed where it is drawn.
TEST_F(LevelSelectionSceneTest, EachModesGridShowsItsLevelsWhereTheyCanBePressed) {
  // Counts in the order career, cargo, parking, stunt, picked for their shapes: part of a row, a
  // row and three more, three full rows, and a single level.
  settings.PlayableLevels = {6, 13, 30, 1};
  // Progress of 31 lies past the largest count, so no button is held back by a lock and the mode's
  // count alone decides what is shown.
  for (CurrentMode mode : {CurrentMode::CarrerMode, CurrentMode::CargoMode,
                           CurrentMode::ParkingMode, CurrentMode::Stunt}) {
    *SaveData::Instance->unlockedLevel(mode) = 31;  // every level done
  }
  ASSERT_NO_FATAL_FAILURE(enter());
  const engine::Rect title =
      engine->find("Canvas/LevelsTitle")->getComponent<engine::RectTransform>()->screenRect();
  const engine::Rect entry =
      engine->find("Canvas/DrawLine")->getComponent<engine::RectTransform>()->screenRect();
  for (const menus::ModeCard& card : menus::kModeCards) {
    // The open world has no level grid; its card starts the game directly.
    if (card.mode == CurrentMode::OpenWorld) continue;
    SCOPED_TRACE(toString(card.mode));
    // The rects are read after a frame has run, so that the grid has been laid out for the newly
    // chosen mode.
    selection().ModeSelect(card.cardNumber);
    frames(1);
    // The plate fits the mode's rows, between its title and the draw-line entry.
    const engine::Rect plate =
        engine->find("Canvas/LevelsPanel")->getComponent<engine::RectTransform>()->screenRect();
    // Screen y grows upwards, so the title's lower edge must not be below the plate's upper edge.
    EXPECT_GE(title.min.y, plate.max().y);
    EXPECT_GE(plate.min.y, entry.max().y + 8) << "clear of the draw-line entry";
    const int count = selection().playableLevels(card.mode);
    std::vector<engine::Rect> drawn;
    for (int i = 0; i < 30; ++i) {
      engine::Button& level = *selection().LevelButtons[i];
      // The scene holds thirty buttons, enough for the largest mode, and a smaller mode hides the
      // surplus. With career's 6, buttons 0 to 5 are active and 6 to 29 are not.
      ASSERT_EQ(level.gameObject().activeInHierarchy(), i < count) << "level " << i + 1;
      if (i >= count) continue;
      const engine::Rect rect =
          level.gameObject().getComponent<engine::RectTransform>()->screenRect();
      // One pixel is taken off the far corner so that a button flush with the plate's top or right
      // edge still counts as inside.
      EXPECT_TRUE(plate.contains(rect.min) && plate.contains(rect.max() - engine::Vec2{1, 1}))
          << "level " << i + 1 << " outside the grid";
      for (const engine::Rect& other : drawn) {
        // Two rects are apart when one lies wholly to one side of the other on either axis.
        // Sharing an edge is allowed.
        const bool apart = rect.min.x >= other.max().x || other.min.x >= rect.max().x ||
                           rect.min.y >= other.max().y || other.min.y >= rect.max().y;
        EXPECT_TRUE(apart) << "level " << i + 1 << " on another";
      }
      // Added after the comparison, so a level is held against the earlier ones and not against
      // itself; each pair is compared once.
      drawn.push_back(rect);
      EXPECT_EQ(engine::buttonAt(*engine, rect.center()), &level) << "level " << i + 1;
    }
    // Rows of ten from the top left: level 11 under level 1.
    if (count > 10) {
      // Takes a level number from 1, hence the minus one: level 11 is LevelButtons[10].
      const auto at = [&](int level) {
        return selection()
            .LevelButtons[level - 1]
            ->gameObject()
            .getComponent<engine::RectTransform>()
            ->screenRect()
            .center();
      };
      // Reached for cargo's 13 and parking's 30 levels; career's 6 and stunt's 1 have no second
      // row.
      EXPECT_FLOAT_EQ(at(11).x, at(1).x);
      EXPECT_LT(at(11).y, at(1).y);
    }
  }
  selection().ModeSelect(2);  // parking's thirty again, after stunt's one
  frames(1);
  // Index 29 is level 30, which was hidden while stunt's single level was shown. The tap works
  // only if the grid brought it back and nothing lies over it.
  ASSERT_TRUE(tap(*selection().LevelButtons[29]));
  EXPECT_EQ(GameManager::Instance().currentmode, CurrentMode::ParkingMode);
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 30);
}

// Relies on the untouched record from SetUp(), which stands for a player without progress.
TEST_F(LevelSelectionSceneTest, ANewPlayerFindsCareerAndTheOpenWorldOpen) {
  ASSERT_NO_FATAL_FAILURE(enter());
  ASSERT_EQ(cards().ModeCards.size(), 5u);
  for (int slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(card(slot).name(), kSlotNames[slot]);
    const bool open = slot == 0 || slot == 4;
    EXPECT_EQ(card(slot).getComponent<engine::Button>()->interactable, open) << kSlotNames[slot];
    // A card's third child is its lock overlay, shown exactly when the card cannot be pressed.
    EXPECT_EQ(card(slot).child(2).activeSelf(), !open) << kSlotNames[slot];
    // Locked modes open for a video.
    EXPECT_NE(card(slot).child(2).findChild("WatchVideo"), nullptr) << kSlotNames[slot];
  }
  EXPECT_TRUE(cards().openWorldSelector->activeSelf()) << "no mode chosen yet";
}

TEST_F(LevelSelectionSceneTest, EachVideoButtonPassesItsCardsNumber) {
  ASSERT_NO_FATAL_FAILURE(enter());
  // Without a connection a video button leads to the no-net panel, which is checked after the
  // loop.
  setOnline(false);
  frames(1);
  // Stops before slot 4: the open world's card is left out.
  for (int slot = 0; slot < 4; ++slot) {
    card(slot).child(2).setActive(true);  // the open cards' overlays too
    // Cleared before each click so that the number left by the previous card cannot pass for this
    // one's.
    cards().m = -1;
    // click() goes straight to the button wherever it is drawn, so a panel opened by an earlier
    // pass does not get in the way as it could for tap().
    ASSERT_TRUE(
        card(slot).child(2).findChild("WatchVideo")->getComponent<engine::Button>()->click());
    EXPECT_EQ(cards().m, menus::kModeCards[slot].cardNumber) << kSlotNames[slot];
  }
  EXPECT_TRUE(selection().NoNetPanel->activeSelf());
  // Its OK button closes it.
  EXPECT_TRUE(press("Canvas/NoNetPanel/Window/Ok").click());
  EXPECT_FALSE(selection().NoNetPanel->activeSelf());
}

TEST_F(LevelSelectionSceneTest, ACareerTapHighlightsCareerAndOpensItsGrid) {
  // Saved career progress; it is set before enter(), and the default settings give the mode six
  // levels.
  SaveData::Instance->Level = 3;
  ASSERT_NO_FATAL_FAILURE(enter());
  ASSERT_TRUE(tap(*card(0).getComponent<engine::Button>()));
  EXPECT_EQ(GameManager::Instance().currentmode, CurrentMode::CarrerMode);
  EXPECT_TRUE(cards().careerSelector->activeSelf());
  EXPECT_FALSE(cards().openWorldSelector->activeSelf());
  // Levels 1-3 open, 4-6 by video: every one of them can be tapped.
  for (const auto& level : selection().LevelButtons) {
    EXPECT_TRUE(level->interactable) << level->gameObject().name();
    EXPECT_EQ(engine::buttonAt(
                  *engine,
                  level->gameObject().getComponent<engine::RectTransform>()->screenRect().center()),
              level.get())
        << level->gameObject().name() << " is covered";
  }
  // Index 2 is level 3, the last one open without a video.
  ASSERT_TRUE(tap(*selection().LevelButtons[2]));
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 3);
  EXPECT_TRUE(selection().LoadingScreen->activeSelf());
  EXPECT_TRUE(selection().ButtonClick->isPlaying()) << "the level buttons click";
  // The point is the middle of the 1920 by 1080 screen, where the menu's buttons must no longer
  // receive touches.
  EXPECT_EQ(engine::buttonAt(*engine, {960, 540}), nullptr) << "the loading screen blocks the menu";
  runFor(3);
  EXPECT_EQ(sceneName(), "GamePlay");
}

// Back from a level (or any later visit), the mode chosen last is the one
// highlighted, and its levels read as they are without pressing its card.
TEST_F(LevelSelectionSceneTest, TheHighlightedModesLevelsShowAsTheyAreOnEntry) {
  struct Case {
    int slot;
    CurrentMode mode;
  };
  const Case cases[] = {{0, CurrentMode::CarrerMode},
                        {1, CurrentMode::CargoMode},
                        {2, CurrentMode::ParkingMode},
                        {3, CurrentMode::Stunt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(kSlotNames[c.slot]);
    // A new record for each pass, so the progress given to one mode does not carry over to the
    // next.
    SaveData::Instance = std::make_shared<SaveData>();
    GameManager::Instance().Initialized = true;
    // A value that matches none of the cases: the mode checked below must then come from the
    // stored choice and not from what the manager still held.
    GameManager::Instance().currentmode = CurrentMode::OpenWorld;  // from an earlier run
    *SaveData::Instance->unlockedLevel(c.mode) = 3;
    (*SaveData::Instance->completedLevels(c.mode))[0] = true;
    const menus::ModeCard& mode = menus::kModeCards[static_cast<std::size_t>(c.slot)];
    // Stored before enter(), since the scene takes the highlighted card from it on entry. It is
    // the card's stored value, which is a separate field from its card number.
    engine->prefs().setInt("modeSelectedLast", mode.storedValue);
    ASSERT_NO_FATAL_FAILURE(enter());
    runFor(1);
    engine::GameObject* selectors[] = {cards().careerSelector.get(), cards().cargoSelector.get(),
                                       cards().parkingSelector.get(), cards().stuntSelector.get()};
    EXPECT_TRUE(selectors[c.slot]->activeSelf());
    EXPECT_EQ(GameManager::Instance().currentmode, c.mode);
    const auto& levels = selection().LevelButtons;
    ASSERT_EQ(levels.size(), 6u);
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(i + 1);
      engine::GameObject& button = levels[i]->gameObject();
      // Locked levels stay pressable because a video opens them.
      EXPECT_TRUE(levels[i]->interactable);
      // Progress is 3, so levels 1 to 3 (i of 0 to 2) carry no mark, while 4 to 6 show both LOCKED
      // and the video mark.
      EXPECT_EQ(button.child(2).activeSelf(), i >= 3) << "LOCKED only past the progress";
      EXPECT_EQ(button.child(4).activeSelf(), i >= 3) << "and those by video";
      if (i < 5) {
        // Level 1 is the one marked completed, so it loses the tag and levels 2 to 5 keep it.
        EXPECT_EQ(button.child(1).activeSelf(), i != 0) << "NEW until completed";
      }
    }
    EXPECT_FALSE(mediationNet().fullScreenShowing()) << "no interstitial without a choice";
    // Leaves the scene so that the next pass is a true new entry, with components built afresh
    // from the new record.
    engine->loadScene(toString(Scenes::PlayerSelection));
    frames(2);
  }
}

TEST_F(LevelSelectionSceneTest, TheOpenWorldCardStartsTheOpenWorld) {
  ASSERT_NO_FATAL_FAILURE(enter());
  EXPECT_FALSE(card(4).child(2).activeSelf()) << "the open world is open from the start";
  // A single tap goes straight to the loading screen, with no level to choose in between.
  ASSERT_TRUE(tap(*card(4).getComponent<engine::Button>()));
  EXPECT_EQ(GameManager::Instance().currentmode, CurrentMode::OpenWorld);
  EXPECT_TRUE(selection().LoadingScreen->activeSelf());
  runFor(3);
  EXPECT_EQ(sceneName(), "GamePlay");
}

TEST_F(LevelSelectionSceneTest, TheTopBarAndTheDrawLineEntryCanBePressed) {
  ASSERT_NO_FATAL_FAILURE(enter());
  EXPECT_TRUE(tap(press("Canvas/DrawLine")));
  EXPECT_TRUE(tap(press("Canvas/DrawLineLevels/Window/Levels/1")));
  EXPECT_TRUE(selection().LoadingScreen->activeSelf());
  runFor(3);
  // enter() registers no scene for the draw-line levels, so the load cannot succeed and the
  // loading screen has to go away again.
  EXPECT_FALSE(selection().LoadingScreen->activeSelf()) << "no draw-line scene in this build";
  // Works only once the loading screen has gone, since that screen blocks the menu below it.
  EXPECT_TRUE(tap(press("Canvas/TopBar/Back")));
  runFor(1);
  EXPECT_EQ(sceneName(), "PlayerSelection");
  EXPECT_FALSE(GameManager::Instance().IsBackButton);
}

// The draw-line grid opens levels by the saved draw-line progress: the
// completed ones without their "NEW" tag, the later ones locked.
TEST_F(LevelSelectionSceneTest, TheDrawLineGridOpensLevelsByTheDrawLineProgress) {
  // Progress counts levels from 1, the completed list from 0: levels 1 to 4 are open and entries 0
  // to 2 mark levels 1 to 3 as done.
  SaveData::Instance->LevelDrawLine = 4;
  SaveData::Instance->LevelDrawLineCompleted[0] = true;
  SaveData::Instance->LevelDrawLineCompleted[1] = true;
  SaveData::Instance->LevelDrawLineCompleted[2] = true;
  ASSERT_NO_FATAL_FAILURE(enter());
  EXPECT_TRUE(tap(press("Canvas/DrawLine")));
  // Both ends of the completed run, the one open level not yet done, the first locked level and
  // the last of the grid. `fresh` means the NEW tag is showing.
  const struct {
    int level;
    bool open, fresh;
  } cases[] = {
      {1, true, false}, {3, true, false}, {4, true, true}, {5, false, false}, {30, false, false}};
  for (const auto& c : cases) {
    const std::string path = "Canvas/DrawLineLevels/Window/Levels/" + std::to_string(c.level);
    engine::Button& level = press(path);
    EXPECT_EQ(level.isPressable(), c.open) << c.level;
    // find() passes over inactive objects, unlike the lookup in press(), so a non-null result
    // means the mark is showing.
    EXPECT_EQ(engine->find(path + "/Lock") != nullptr, !c.open) << c.level;
    EXPECT_EQ(engine->find(path + "/NotCompleted") != nullptr, c.fresh) << c.level;
  }
  // The locked level is tried first: a successful tap raises the loading screen, which would hide
  // whether this one had any effect.
  EXPECT_FALSE(tap(press("Canvas/DrawLineLevels/Window/Levels/5")));
  EXPECT_FALSE(selection().LoadingScreen->activeSelf());
  EXPECT_TRUE(tap(press("Canvas/DrawLineLevels/Window/Levels/3")));
  EXPECT_EQ(GameManager::Instance().currentDrawLineLevel, 3);
  EXPECT_TRUE(selection().LoadingScreen->activeSelf());
}

TEST_F(LevelSelectionSceneTest, TheDrawLineEntryStandsClearOfTheGridAndTheBanner) {
  ASSERT_NO_FATAL_FAILURE(enter());
  constexpr float kGap = 8;  // reference pixels that keep two things from touching
  const engine::Rect entry =
      engine->find("Canvas/DrawLine")->getComponent<engine::RectTransform>()->screenRect();
  const engine::Rect grid =
      engine->find("Canvas/LevelsPanel")->getComponent<engine::RectTransform>()->screenRect();
  // The banner sits at the bottom edge, so its height is also the y of its top.
  const engine::Vec2 banner = services::adPanelSize(services::AdFormat::Banner);  // bottom centre
  EXPECT_GE(entry.min.y, banner.y + kGap) << "over the banner";
  EXPECT_GE(grid.min.y, entry.max().y + kGap) << "against the level grid";
}

TEST_F(LevelSelectionSceneTest, TheRemoteOrderIsWhereTheCardsAreDrawn) {
  // Positions sent from outside, set before enter() so the cards are laid out by them. Cargo gets
  // 0 and career 1, which swaps the first two; the open world gets none and is expected last.
  setInteger(AD_Placeholders::CareerMode, 1);
  setInteger(AD_Placeholders::CargoMode, 0);
  setInteger(AD_Placeholders::ParkingMode, 2);
  setInteger(AD_Placeholders::StuntMode, 3);
  ASSERT_NO_FATAL_FAILURE(enter());
  std::vector<float> x;
  for (int slot = 0; slot < 5; ++slot) {
    // Indexed by slot, not by place on screen: x[1] is cargo's position wherever it is drawn.
    x.push_back(card(slot).getComponent<engine::RectTransform>()->screenRect().center().x);
  }
  EXPECT_LT(x[1], x[0]) << "cargo first";
  EXPECT_LT(x[0], x[2]);
  EXPECT_LT(x[2], x[3]);
  EXPECT_LT(x[3], x[4]);
  // Allows 180 to either side of a card's centre, for the leftmost card here and the rightmost
  // below.
  EXPECT_GE(x[1] - 180, 0.f) << "on screen";
  EXPECT_LE(x[4] + 180, 1920.f) << "on screen";
}

TEST_F(LevelSelectionSceneTest, ABadLevelCountIsRefused) {
  // Career 0 and stunt 30 are the two ends of the valid range; cargo's 31 and parking's -2 lie
  // just outside or below it and are brought to the nearest end.
  settings.PlayableLevels = {0, 31, -2, 30};
  ASSERT_NO_FATAL_FAILURE(enter());
  EXPECT_TRUE(logs.contains("'PlayableLevels' of CargoMode must be 0..30, not 31; using 30",
                            engine::LogLevel::Error));
  EXPECT_TRUE(logs.contains("'PlayableLevels' of ParkingMode must be 0..30, not -2; using 0",
                            engine::LogLevel::Error));
  EXPECT_FALSE(logs.contains("of CarrerMode", engine::LogLevel::Error)) << "no levels is no fault";
  const menus::VKT_LevelSelection::LevelsPerMode kept{0, 30, 0, 30};
  EXPECT_EQ(selection().PlayableLevels, kept);
  // Sized from the corrected counts: 30 buttons, not 31.
  EXPECT_EQ(selection().LevelButtons.size(), 30u);
}

}  // namespace
}  // namespace content
