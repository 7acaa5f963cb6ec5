// The selection scene's controller: the level grid for each mode and
// progress, the mode choice through the three numberings of a mode, the
// entry interstitial, level starts behind the loading bar, levels opened by
// a rewarded video, and the back button. The ads are the simulated networks
// of the facade's tests, so videos and interstitials are really shown.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/facade_fixture.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/json_record.h"
#include "engine/storage/prefs.h"
#include "engine/ui.h"
#include "menus/vkt_level_selection.h"
#include "state/current_mode.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"
#include "state/save_data.h"

namespace menus {
namespace {

using ads::test::PrintTo;
using game::CurrentMode;
using game::GameManager;
using game::SaveData;
using game::Scenes;

constexpr const char* kUnset = "-";

// The state a level button shows, one letter each:
//   O open      pressable, no lock, no video badge, numbered
//   L locked    not pressable, lock shown, no badge, numbered
//   V video     pressable, lock and badge shown, numbered
//   D disabled  not pressable, no label (the rest is left as it was)
//   ? anything else
char stateOf(engine::Button& button, int level) {
  engine::GameObject& object = button.gameObject();
  const std::string label = object.child(0).getComponent<engine::Text>()->text;
  const bool lock = object.child(2).activeSelf();
  const bool video = object.child(4).activeSelf();
  if (button.interactable && !lock && !video && label == std::to_string(level)) return 'O';
  if (!button.interactable && lock && !video && label == std::to_string(level)) return 'L';
  if (button.interactable && lock && video && label == std::to_string(level)) return 'V';
  if (!button.interactable && label.empty()) return 'D';
  return '?';
}

class LevelSelectionTest : public ads::test::FacadeTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startFacade());
    giveRecord();
  }

  // --- The scene, as a test arranges it before enter() ---
  std::vector<std::string> buttonNames = numbered(10);
  bool locked = true;
  VKT_LevelSelection::LevelsPerMode playableLevels{6, 6, 6, 6};  // career, cargo, parking, stunt
  bool withDrawlineScene = false;
  std::vector<std::string> hiddenButtons;  // inactive when the scene starts

  static std::vector<std::string> numbered(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back(std::to_string(i));
    return names;
  }

  // A new save, already loaded in this process.
  void giveRecord() {
    SaveData::Instance = std::make_shared<SaveData>();
    SaveData::Instance->Coins = 1234;
    GameManager::Instance().Initialized = true;
  }

  // The build list: the two neighbours, then this scene (and the draw-line game).
  void registerScenes() {
    engine->addSceneToBuild(std::string(toString(Scenes::PlayerSelection)), [](engine::Scene&) {});
    engine->addSceneToBuild(std::string(toString(Scenes::GamePlay)), [](engine::Scene&) {});
    engine->addSceneToBuild(std::string(toString(Scenes::LevelSelection)),
                            [this](engine::Scene& scene) { build(scene); });
    if (withDrawlineScene) engine->addSceneToBuild("DrawLine", [](engine::Scene&) {});
  }

  void build(engine::Scene& scene) {
    engine::GameObject& root = scene.createObject("Canvas");
    auto& c = root.addComponent<VKT_LevelSelection>();
    c.Locked = locked;
    c.PlayableLevels = playableLevels;
    c.LoadingScreen = &root.createChild("LoadingScreen");
    c.FillBar = &c.LoadingScreen->createChild("FillBar").addComponent<engine::Slider>();
    c.NoNetPanel = &root.createChild("NoNetPanel");
    c.NoNetPanel->setActive(false);
    for (int k = 0; k < 2; ++k) {
      auto& text = root.createChild("Coins" + std::to_string(k)).addComponent<engine::Text>();
      text.text = kUnset;
      c.coins.emplace_back(text);
    }
    auto& click = root.addComponent<engine::AudioSource>();
    click.clip = std::make_shared<const engine::AudioClip>(engine::AudioClip{"click", 0.1});
    c.ButtonClick = &click;
    engine::GameObject& panel = root.createChild("LevelsPanel");
    c.LevelsPanel = &panel;
    for (const std::string& name : buttonNames) {
      engine::GameObject& object = panel.createChild(name);
      object.addComponent<engine::Button>();
      object.createChild("Number").addComponent<engine::Text>().text = name;
      for (const char* part : {"NotCompleted", "Lock", "Stars", "Video"}) {
        object.createChild(part).setActive(false);
      }
      for (const std::string& hidden : hiddenButtons) {
        if (hidden == name) object.setActive(false);
      }
    }
  }

  // Opens the scene and runs past its 0.2 s start: a frame to load it, its
  // first frame, and the next one, a quarter second later.
  void enter() {
    registerScenes();
    engine->loadScene(toString(Scenes::LevelSelection));
    frames(3);
    ASSERT_TRUE(controller()) << "no controller in the scene";
  }

  VKT_LevelSelection* controller() {
    return engine->findObjectOfType<VKT_LevelSelection>(/*includeInactive=*/true);
  }
  VKT_LevelSelection& c() { return *controller(); }
  engine::Button& levelButton(int level) {
    return *engine->findIncludingInactive("Canvas/LevelsPanel/" + std::to_string(level))
                ->getComponent<engine::Button>();
  }
  // The grid as one letter per button in level order (see stateOf).
  std::string grid() {
    std::string states;
    for (int i = 0; i < static_cast<int>(c().LevelButtons.size()); ++i) {
      states += stateOf(*c().LevelButtons[i], i + 1);
    }
    return states;
  }
  // The not-completed markers, '+' shown and '.' hidden.
  std::string markers() {
    std::string shown;
    for (const auto& button : c().LevelButtons) {
      shown += button->gameObject().child(1).activeSelf() ? '+' : '.';
    }
    return shown;
  }
  bool loadingShown() { return c().LoadingScreen->activeSelf(); }
  std::string sceneName() { return engine->activeScene().name(); }
  engine::PreferenceStore& prefs() { return engine->prefs(); }
};

// ---------------------------------------------------------------------------
// The level grid

struct GridCase {
  const char* name;
  CurrentMode mode;
  int progress;  // the mode's progress field
  int buttons;
  int playable;
  bool locked;
  std::string grid;
};

// With progress P, levels 1..P (capped by the playable ones) are open and
// every level from P + 1 on plays by video; the ones between the playable
// count and P have neither.
const GridCase kGridCases[] = {
    {"NewSaveOpensLevelOneOnly", CurrentMode::CarrerMode, 1, 10, 6, true, "OVVVVVVVVV"},
    {"ProgressFiveOfSixPlayable", CurrentMode::CarrerMode, 5, 10, 6, true, "OOOOOVVVVV"},
    {"ProgressBeyondThePlayableLevels", CurrentMode::CarrerMode, 8, 10, 6, true, "OOOOOOLLVV"},
    {"EveryPlayableLevelDone", CurrentMode::Stunt, 6, 6, 6, true, "OOOOOO"},
    {"CargoReadsItsOwnProgress", CurrentMode::CargoMode, 3, 6, 6, true, "OOOVVV"},
    {"UnlockedGridIgnoresProgress", CurrentMode::CarrerMode, 1, 10, 6, false, "OOOOOODDDD"},
    {"UnlockedGridWithMoreProgress", CurrentMode::ParkingMode, 9, 10, 6, false, "OOOOOODDDD"},
    {"ThirtyLevelsProgressSeven", CurrentMode::ParkingMode, 7, 30, 30, true,
     std::string(7, 'O') + std::string(23, 'V')},
    {"ThirtyLevelsLastOneOpen", CurrentMode::Stunt, 30, 30, 30, true, std::string(30, 'O')},
    {"ThirtyLevelsAllCompleted", CurrentMode::Stunt, 31, 30, 30, true, std::string(30, 'O')},
};

class Grid : public LevelSelectionTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(Grid, ShowsEachLevelAsTheProgressAllows) {
  const GridCase& g = GetParam();
  buttonNames = numbered(g.buttons);
  locked = g.locked;
  playableLevels.fill(g.playable);
  *SaveData::Instance->unlockedLevel(g.mode) = g.progress;
  ASSERT_NO_FATAL_FAILURE(enter());
  GameManager::Instance().currentmode = g.mode;
  c().LevelsInit();
  EXPECT_EQ(grid(), g.grid);
  // Video buttons carry the video handlers, open ones the normal ones.
  for (int i = 0; i < g.buttons; ++i) {
    EXPECT_EQ(c().hasVideoHandlers(i), g.grid[i] == 'V') << "level " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Grid, ::testing::ValuesIn(kGridCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each mode offers its own number of levels: choosing another mode in the
// same visit gives the grid that mode's count, and a button that played by
// video for one mode plays normally for a mode whose progress passed it.
TEST_F(LevelSelectionTest, EachModeOpensUpToItsOwnLevelCount) {
  buttonNames = numbered(30);
  playableLevels = {6, 6, 30, 30};
  SaveData::Instance->Level = 7;       // career 6 done: 7 would be next
  SaveData::Instance->LevelMode4 = 9;  // parking 1-8 done
  ASSERT_NO_FATAL_FAILURE(enter());
  EXPECT_EQ(c().playableLevels(CurrentMode::CarrerMode), 6);
  EXPECT_EQ(c().playableLevels(CurrentMode::ParkingMode), 30);
  EXPECT_EQ(c().playableLevels(CurrentMode::OpenWorld), 0);
  c().ModeSelect(2);  // parking
  EXPECT_EQ(grid(), std::string(9, 'O') + std::string(21, 'V'));
  c().ModeSelect(1);  // career: 7 is past its levels
  EXPECT_EQ(grid(), std::string(6, 'O') + "L" + std::string(23, 'V'));
  c().ModeSelect(2);
  EXPECT_EQ(grid(), std::string(9, 'O') + std::string(21, 'V'));
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(c().hasVideoHandlers(i)) << "level " << i + 1;
  ASSERT_TRUE(levelButton(9).click());
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 9);
  EXPECT_EQ(GameManager::Instance().currentmode, CurrentMode::ParkingMode);
}

TEST_F(LevelSelectionTest, NewSaveCareerOpensLevelOneAndMarksNothingCompleted) {
  ASSERT_NO_FATAL_FAILURE(enter());
  c().ModeSelect(1);  // the career card
  EXPECT_EQ(grid(), "OVVVVVVVVV");
  // Every button but the last shows its marker: no level is completed.
  EXPECT_EQ(markers(), "+++++++++.");

  // An open level plays at once, with the click.
  ASSERT_TRUE(levelButton(1).click());
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);
  EXPECT_TRUE(loadingShown());
  EXPECT_TRUE(c().ButtonClick->isPlaying());
}

TEST_F(LevelSelectionTest, ButtonsAreOrderedByTheNumberInTheirNames) {
  buttonNames = {"10", "2", "1", "3", "4", "5", "6", "7", "8", "9"};
  SaveData::Instance->Level = 2;
  ASSERT_NO_FATAL_FAILURE(enter());
  ASSERT_EQ(c().LevelButtons.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(c().LevelButtons[i]->gameObject().name(), std::to_string(i + 1));
  }
  c().ModeSelect(1);
  ASSERT_TRUE(levelButton(2).click());
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 2) << "the button named 2 plays level 2";
}

TEST_F(LevelSelectionTest, ButtonsHiddenAtTheStartAreNotLevelButtons) {
  buttonNames = numbered(6);
  hiddenButtons = {"3"};
  ASSERT_NO_FATAL_FAILURE(enter());
  std::vector<std::string> collected;
  for (const auto& button : c().LevelButtons) collected.push_back(button->gameObject().name());
  EXPECT_EQ(collected, (std::vector<std::string>{"1", "2", "4", "5", "6"}));
  EXPECT_EQ(levelButton(3).onClick.listenerCount(), 0);
}

TEST_F(LevelSelectionTest, ANonIntegerNameStopsTheStartAndLeavesNoHandlers) {
  buttonNames = {"1", "2", "three", "4"};
  ASSERT_NO_FATAL_FAILURE(enter());
  runFor(1);
  EXPECT_TRUE(logs.contains("'Canvas/LevelsPanel/three' is not named by its level number",
                            engine::LogLevel::Error));
  EXPECT_TRUE(c().LevelButtons.empty());
  for (int level : {1, 2, 4}) {
    EXPECT_EQ(levelButton(level).onClick.listenerCount(), 0) << "level " << level;
  }
  // The rest of the start did not run either.
  EXPECT_EQ(c().coins[0]->text, kUnset);
  EXPECT_FALSE(mediationNet().fullScreenShowing()) << "no entry interstitial";
}

// ---------------------------------------------------------------------------
// The mode table

struct ModeCase {
  const char* name;
  int card;          // what the card passes
  CurrentMode mode;  // what the game state gets
  int stored;        // "modeSelectedLast"
  const char* grid;  // by the mode's own progress field (see the fixture's progress)
  const char* markers;
};

// Each progress field and completion array holds its own values, so the
// grid and the markers show which of them a card read: career 2 open with
// level 1 done, cargo 3 with level 2 done, parking 4 with 3, stunt 5 with 4.
const ModeCase kModeCases[] = {
    {"CardZeroIsCargo", 0, CurrentMode::CargoMode, 2, "OOOVVV", "+.+++."},
    {"CardOneIsCareer", 1, CurrentMode::CarrerMode, 1, "OOVVVV", ".++++."},
    {"CardTwoIsParking", 2, CurrentMode::ParkingMode, 3, "OOOOVV", "++.++."},
    {"CardThreeIsStunt", 3, CurrentMode::Stunt, 4, "OOOOOV", "+++.+."},
};

class ModeTable : public LevelSelectionTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeTable, TheCardNumberPicksTheModeItsStoredValueAndItsProgress) {
  const ModeCase& m = GetParam();
  buttonNames = numbered(6);
  SaveData& record = *SaveData::Instance;
  record.Level = 2;
  record.LevelCompleted[0] = true;
  record.LevelMode2 = 3;
  record.LevelMode2Completed[1] = true;
  record.LevelMode4 = 4;
  record.LevelMode4Completed[2] = true;
  record.LevelMode6 = 5;
  record.LevelMode6Completed[3] = true;
  ASSERT_NO_FATAL_FAILURE(enter());
  GameManager::Instance().currentmode = CurrentMode::OpenWorld;

  c().ModeSelect(m.card);
  EXPECT_EQ(GameManager::Instance().currentmode, m.mode);
  EXPECT_EQ(game::prefs::get(prefs(), game::PrefKeys::modeSelectedLast), m.stored);
  EXPECT_EQ(grid(), m.grid);
  EXPECT_EQ(markers(), m.markers) << "the last button keeps its marker as it was";
  EXPECT_FALSE(loadingShown());
}

INSTANTIATE_TEST_SUITE_P(Cases, ModeTable, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelSelectionTest, TheOpenWorldCardGoesStraightToLoading) {
  ASSERT_NO_FATAL_FAILURE(enter());
  c().ModeSelect(1);
  ASSERT_EQ(grid(), "OVVVVVVVVV");
  c().ModeSelect(4);
  EXPECT_EQ(GameManager::Instance().currentmode, CurrentMode::OpenWorld);
  EXPECT_EQ(game::prefs::get(prefs(), game::PrefKeys::modeSelectedLast), 5);
  EXPECT_TRUE(loadingShown());
  EXPECT_EQ(grid(), "OVVVVVVVVV") << "no grid for the open world: the buttons stay as they were";
  runFor(2 + 6 * ads::test::kFrame);
  EXPECT_EQ(sceneName(), "GamePlay");
}

TEST_F(LevelSelectionTest, AnUnknownCardNumberOnlyRefreshesTheGrid) {
  ASSERT_NO_FATAL_FAILURE(enter());
  GameManager::Instance().currentmode = CurrentMode::ParkingMode;
  SaveData::Instance->LevelMode4 = 2;
  c().ModeSelect(7);
  EXPECT_EQ(GameManager::Instance().currentmode, CurrentMode::ParkingMode);
  EXPECT_FALSE(game::prefs::has(prefs(), game::PrefKeys::modeSelectedLast));
  EXPECT_EQ(grid(), "OOVVVVVVVV");
}

TEST_F(LevelSelectionTest, ASecondModeGivesOpenLevelsTheirNormalHandlersBack) {
  SaveData::Instance->LevelMode2 = 4;  // cargo further on than career
  ASSERT_NO_FATAL_FAILURE(enter());
  c().ModeSelect(1);  // career: level 2 on by video
  ASSERT_TRUE(c().hasVideoHandlers(1));
  c().ModeSelect(0);  // cargo: level 2 is open
  EXPECT_EQ(grid(), "OOOOVVVVVV");
  EXPECT_FALSE(c().hasVideoHandlers(1));
  ASSERT_TRUE(levelButton(2).click());
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 2);
  EXPECT_TRUE(loadingShown()) << "played at once, no video asked for";
  EXPECT_FALSE(GameManager::Instance().LevelPlayedWithRewarded);
}

// ---------------------------------------------------------------------------
// Entering the scene

struct EntryCase {
  const char* name;
  bool cameBack;  // the next scene's back button brought the player here
  bool interstitial;
};

const EntryCase kEntryCases[] = {
    {"ForwardAsksForTheEntryInterstitial", false, true},
    {"BackFromTheNextSceneSkipsIt", true, false},
};

class Entry : public LevelSelectionTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(Entry, TheEntryInterstitialDependsOnTheWayIn) {
  const EntryCase& e = GetParam();
  // Only this placement is on, so an interstitial on screen is the entry one.
  setFlag(ads::test::AD_Placeholders::LevelSelection, false);
  GameManager::Instance().IsBackButton = !e.cameBack;
  engine->setTimeScale(0);
  ASSERT_NO_FATAL_FAILURE(enter());
  EXPECT_EQ(engine->timeScale(), 1) << "the menu runs at normal speed";
  EXPECT_EQ(c().coins[0]->text, "1234");
  EXPECT_EQ(c().coins[1]->text, "1234");
  EXPECT_TRUE(GameManager::Instance().IsBackButton) << "set again for the next scene";
  runFor(1);
  EXPECT_EQ(mediationNet().fullScreenShowing(), e.interstitial);
}

INSTANTIATE_TEST_SUITE_P(Cases, Entry, ::testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelSelectionTest, AnUninitialisedGameLoadsTheRecordFirst) {
  SaveData saved;
  saved.Coins = 777;
  saved.Level = 3;
  game::prefs::set(prefs(), game::PrefKeys::Json, engine::toJsonText(saved));
  GameManager::Instance().Initialized = false;
  SaveData::Instance.reset();
  GameManager::Instance().isTryJeep = true;
  ASSERT_NO_FATAL_FAILURE(enter());
  EXPECT_TRUE(GameManager::Instance().Initialized);
  ASSERT_TRUE(SaveData::Instance);
  EXPECT_EQ(c().saveDataInstance, SaveData::Instance);
  EXPECT_EQ(c().coins[0]->text, "777");
  EXPECT_FALSE(GameManager::Instance().isTryJeep);
  c().ModeSelect(1);
  EXPECT_EQ(grid(), "OOOVVVVVVV");
}

TEST_F(LevelSelectionTest, StartAndLevelStartAreReported) {
  ASSERT_NO_FATAL_FAILURE(addAnalytics());
  ASSERT_NO_FATAL_FAILURE(enter());
  EXPECT_EQ(eventCount("levelselection_started"), 1);
  c().ModeSelect(0);
  ASSERT_TRUE(levelButton(1).click());
  EXPECT_EQ(eventCount("levelselection_closed"), 1);
  EXPECT_EQ(eventCount("CargoMode"), 1);
  int withParameter = 0;
  for (const auto& line : analyticsLines()) {
    if (line.value("name", "") == "levelselection_closed") {
      withParameter += line["parameters"].value("levelselection_clesed", "") == "closed";
    }
    if (line.value("name", "") == "CargoMode") {
      withParameter += line["parameters"].value("CargoMode", "") == "selected";
    }
  }
  EXPECT_EQ(withParameter, 2);
}

// ---------------------------------------------------------------------------
// Starting a level and the loading bar

TEST_F(LevelSelectionTest, LevelStartWaitsTwoSecondsThenFillsTheBarAsTheSceneLoads) {
  ASSERT_NO_FATAL_FAILURE(enter());
  c().ModeSelect(1);
  frames(1);
  ASSERT_TRUE(levelButton(1).click());
  EXPECT_FALSE(c().async);
  runFor(2 - ads::test::kFrame);
  EXPECT_FALSE(c().async) << "still the 2 s of real time";
  frames(1);
  ASSERT_TRUE(c().async);
  c().async->allowSceneActivation = false;  // hold the scene at the end of its load
  std::vector<float> bar;
  for (int i = 0; i < 4; ++i) {
    frames(1);
    bar.push_back(c().FillBar->value);
  }
  // The load reports 0.3, 0.6, 0.9; from 0.9 on the bar is full.
  EXPECT_NEAR(bar[0], 0.3f, 1e-5);
  EXPECT_NEAR(bar[1], 0.6f, 1e-5);
  EXPECT_EQ(bar[2], 1.0f);
  EXPECT_EQ(bar[3], 1.0f);
  EXPECT_EQ(sceneName(), "LevelSelection");
  c().async->allowSceneActivation = true;
  frames(2);
  EXPECT_EQ(sceneName(), "GamePlay");
  EXPECT_EQ(GameManager::Instance().currentmode, CurrentMode::CarrerMode);
  EXPECT_EQ(GameManager::Instance().CurrentLevel, 1);
}

struct DrawlineCase {
  const char* name;
  bool sceneExists;
  const char* sceneAfter;
};

const DrawlineCase kDrawlineCases[] = {
    {"LoadsTheDrawLineScene", true, "DrawLine"},
    {"WithoutItStaysOnTheMenu", false, "LevelSelection"},
};

class DrawlineEntry : public LevelSelectionTest,
                      public ::testing::WithParamInterface<DrawlineCase> {};

TEST_P(DrawlineEntry, LoadsItsOwnSceneAndLeavesTheMode) {
  const DrawlineCase& d = GetParam();
  withDrawlineScene = d.sceneExists;
  GameManager::Instance().currentmode = CurrentMode::ParkingMode;
  ASSERT_NO_FATAL_FAILURE(enter());
  c().Drawline();
  EXPECT_TRUE(loadingShown());
  runFor(2 + 6 * ads::test::kFrame);
  EXPECT_EQ(sceneName(), d.sceneAfter);
  EXPECT_EQ(GameManager::Instance().currentmode, CurrentMode::ParkingMode);
  if (!d.sceneExists) {
    EXPECT_FALSE(loadingShown()) << "the menu is usable again";
    EXPECT_TRUE(logs.contains("'DrawLine' cannot be loaded", engine::LogLevel::Error));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawlineEntry, ::testing::ValuesIn(kDrawlineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelSelectionTest, BackLoadsThePreviousSceneWithoutItsEntryInterstitial) {
  ASSERT_NO_FATAL_FAILURE(enter());
  c().BackBtn();
  EXPECT_FALSE(GameManager::Instance().IsBackButton);
  EXPECT_TRUE(loadingShown());
  frames(1);
  ASSERT_TRUE(c().async) << "the bar follows the back load too";
  runFor(4 * ads::test::kFrame);
  EXPECT_EQ(sceneName(), "PlayerSelection");
}

// ---------------------------------------------------------------------------
// Levels by rewarded video

struct VideoCase {
  const char* name;
  bool online;      // a video can be had
  bool watchToEnd;  // watched to its reward, or closed at once
  bool played;
};

const VideoCase kVideoCases[] = {
    {"WatchedPlaysTheLevelOnce", true, true, true},
    {"ClosedEarlyLeavesTheGrid", true, false, false},
    {"NoVideoShowsTheNoVideoPanel", false, false, false},
};

class VideoLevel : public LevelSelectionTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(VideoLevel, ALevelBeyondTheProgressPlaysByVideo) {
  const VideoCase& v = GetParam();
  // No interstitials, so whatever is on screen is the video.
  setFlag(ads::test::AD_Placeholders::ModeSelection, false);
  setFlag(ads::test::AD_Placeholders::LevelSelection, false);
  ASSERT_NO_FATAL_FAILURE(enter());
  c().ModeSelect(1);
  ASSERT_EQ(grid()[3], 'V');
  ASSERT_TRUE(runUntil([] { return ads::VKT_AdsManager::IsRewardedVideoAvailable(); }));
  if (!v.online) {
    setOnline(false);
    frames(1);
  }

  ASSERT_TRUE(levelButton(4).click());
  EXPECT_EQ(c().NoNetPanel->activeSelf(), !v.online);
  frames(1);
  EXPECT_EQ(mediationNet().fullScreenShowing(), v.online);
  if (mediationNet().fullScreenShowing()) {
    if (v.watchToEnd) runFor(mediationNet().settings().fullScreenSeconds);
    ASSERT_TRUE(mediationNet().closeShownAd());
  }
  runFor(1);

  GameManager& state = GameManager::Instance();
  EXPECT_EQ(state.LevelPlayedWithRewarded, v.played);
  EXPECT_EQ(loadingShown(), v.played);
  EXPECT_EQ(game::prefs::has(prefs(), game::PrefKeys::Json), v.played) << "saved after the reward";
  EXPECT_EQ(SaveData::Instance->Level, 1) << "the progress stays; the level is played once";
  if (v.played) {
    EXPECT_EQ(state.CurrentLevel, 4);
    runFor(2);
    EXPECT_EQ(sceneName(), "GamePlay");
  } else {
    EXPECT_EQ(grid(), "OVVVVVVVVV");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoLevel, ::testing::ValuesIn(kVideoCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Names

TEST(LevelNumberOfName, ReadsWholeDecimalIntegersOnly) {
  EXPECT_EQ(levelNumberOfName("7"), 7);
  EXPECT_EQ(levelNumberOfName("30"), 30);
  EXPECT_EQ(levelNumberOfName("-1"), -1);
  for (const char* name : {"", " 7", "7 ", "7a", "Level7", "0x7", "+7"}) {
    EXPECT_FALSE(levelNumberOfName(name)) << '"' << name << '"';
  }
}

TEST(ModeCards, TheThreeNumberingsAgree) {
  // card number -> mode -> stored value, and back.
  for (const ModeCard& card : kModeCards) {
    EXPECT_EQ(card.storedValue, static_cast<int>(card.mode) + 1);
    EXPECT_EQ(modeCardByNumber(card.cardNumber)->mode, card.mode);
  }
  EXPECT_EQ(modeCardByNumber(0)->mode, CurrentMode::CargoMode);
  EXPECT_EQ(modeCardByNumber(1)->mode, CurrentMode::CarrerMode);
  EXPECT_FALSE(modeCardByNumber(5));
  EXPECT_FALSE(modeCardByNumber(-1));
}

}  // namespace
}  // namespace menus
