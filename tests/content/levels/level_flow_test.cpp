// The build list around the levels, and the placeholder menus that lead to
// them: the main menu's Play starts career level 1, the menus not built yet
// go back to the main menu.

#include <gtest/gtest.h>

#include <algorithm>

#include "content/game_content.h"
#include "content/levels/designed_levels.h"
#include "content/levels/level_file.h"
#include "content/levels/level_fixture.h"
#include "content/levels/level_route.h"
#include "content/startup_scenes.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "gameplay/trigger_work.h"
#include "menus/paint_table.h"
#include "openworld/countdown_cameras.h"
#include "state/save_data.h"

namespace content {
namespace {

using game::CurrentMode;

TEST(LevelBuildListTest, ScenesSitWhereTheGameCountsOnThem) {
  engine::Engine engine;
  registerScenes(engine, assetsDir());
  // Five scenes up to "GamePlay", three modes of 30 levels at positions 5 to 94, and three more
  // after them: 5 + 90 + 3 = 98. A scene put in before the end shifts every level behind it.
  ASSERT_EQ(engine.sceneCountInBuild(), 98);  // with the open world and the draw-line stand-in
  const struct {
    int position;
    const char* scene;
  } cases[] = {{0, "SplashScreen"},    {1, "MainMenu"},        {2, "LevelSelection"},
               {3, "PlayerSelection"}, {4, "GamePlay"},        {5, "CareerLevel1"},
               {34, "CareerLevel30"},  {35, "CargoLevel1"},    {64, "CargoLevel30"},
               {65, "ParkingLevel1"},  {94, "ParkingLevel30"}, {95, "OpenWorld_OffRoad"},
               {96, "DrawLine"},       {97, "Consent"}};
  for (const auto& c : cases) EXPECT_EQ(engine.buildSceneName(c.position), c.scene) << c.position;
}

// Loading a level scene by its position gives that level, with its own ground.
TEST(LevelBuildListTest, LoadingAPositionBuildsItsLevel) {
  // The number follows from the position: 11 - 4 is career 7, 41 - 34 is cargo 7, and 90 - 64 is
  // parking 26.
  const struct {
    int position;
    CurrentMode mode;
    int number;
    bool placeholder;
  } cases[] = {
      {5, CurrentMode::CarrerMode, 1, false},    {35, CurrentMode::CargoMode, 1, false},
      {94, CurrentMode::ParkingMode, 30, false}, {11, CurrentMode::CarrerMode, 7, false},
      {41, CurrentMode::CargoMode, 7, false},    {90, CurrentMode::ParkingMode, 26, false}};
  for (const auto& c : cases) {
    // A new engine for each case, so the trigger count below cannot include those of the level
    // before.
    engine::Engine engine;
    registerScenes(engine, assetsDir());
    engine.loadScene(c.position);
    engine.tick(1.0 / 30);
    const LevelSpec& spec = GameplayContent::get(assetsDir()).levels().entry(c.mode, c.number).spec;
    EXPECT_EQ(spec.placeholder, c.placeholder) << c.position;
    EXPECT_EQ(engine.activeScene().name(), levelSceneName(c.mode, c.number));
    // The scene holds the level's own triggers.
    EXPECT_EQ(engine.findObjectsOfType<game::TriggerWork>(true).size(), spec.triggers.size() + 1)
        << "its triggers and the fall catcher, at " << c.position;
  }
}

// The menus in the game's order: main menu, vehicle selection, mode and level
// selection, then the level; each back button goes one step back.
TEST(LevelFlowTest, TheMenusLeadIntoCareerLevelOneAndBackOneStepAtATime) {
  test::LevelRun run;
  game::GameManager& state = game::GameManager::Instance();
  // Starts from another mode and level, so the checks for career level 1 at the end cannot pass on
  // values that were there already.
  state.currentmode = CurrentMode::ParkingMode;
  state.CurrentLevel = 5;
  engine::Engine& e = run.engine();
  // Uses EXPECT and tests the pointers itself: an ASSERT would leave only the lambda, and this way
  // a missing button is reported by its path without a null access.
  const auto press = [&](const char* path) {
    engine::GameObject* object = e.find(path);
    EXPECT_NE(object, nullptr) << path;
    auto* button = object ? object->getComponent<engine::Button>() : nullptr;
    EXPECT_TRUE(button && button->click()) << path;
  };
  // The seconds are frames ticked at 1/30 s, not waiting time: up to 10 s until the scene is
  // active, then about 18 more frames before the next button is pressed.
  const auto reach = [&](const char* scene) {
    EXPECT_TRUE(run.runUntil([&] { return e.activeScene().name() == scene; }, 10)) << scene;
    run.run(0.6);  // the scene's start-up waits
  };

  e.loadScene("MainMenu");
  run.run(0.6);
  press("Canvas/Menu/PlayButton");
  reach("PlayerSelection");
  press("Canvas/PlayerUI/BackBtn");
  reach("MainMenu");
  press("Canvas/Menu/PlayButton");
  reach("PlayerSelection");
  press("Canvas/PlayerUI/PlayBtn");
  reach("LevelSelection");
  press("Canvas/TopBar/Back");
  reach("PlayerSelection");
  press("Canvas/PlayerUI/PlayBtn");
  reach("LevelSelection");
  // A detour through the draw-line game. Its pause panel leads to the main menu and not back to
  // the level selection, so the way through the menus is walked once more afterwards.
  press("Canvas/DrawLine");
  press("Canvas/DrawLineLevels/Window/Levels/1");
  reach("DrawLine");
  run.run(2);  // the draw-line loading panel
  press("Canvas/Hud/Pause");
  press("Canvas/PausePanel/Window/MainMenu");
  reach("MainMenu");
  press("Canvas/Menu/PlayButton");
  reach("PlayerSelection");
  press("Canvas/PlayerUI/PlayBtn");
  reach("LevelSelection");

  press("Canvas/ModePanel/Cards/Career");
  press("Canvas/LevelsPanel/1");
  // Waits for the vehicle to be spawned and released with its time limit set, not just for the
  // scene to open.
  ASSERT_TRUE(run.runUntil([&] { return run.ready(); }, 20));
  EXPECT_EQ(state.currentmode, CurrentMode::CarrerMode);
  EXPECT_EQ(state.CurrentLevel, 1);
  EXPECT_EQ(e.activeScene().name(), "GamePlay");
  // The level is loaded beside "GamePlay", which stays the active scene, so it has to be looked up
  // by name.
  EXPECT_NE(e.sceneByName("CareerLevel1"), nullptr);
}

// The paint chosen in the showroom is what the vehicle wears in a level; a
// vehicle on its factory colour ignores a paint key left behind.
TEST(LevelFlowTest, TheVehicleDrivesInThePaintChosenInTheShowroom) {
  // The same opaque green as the text stored under the paint key below.
  const engine::Color green{0, 1, 0, 1};
  for (const bool custom : {true, false}) {
    SCOPED_TRACE(custom ? "custom" : "factory");
    test::LevelRun run;
    // Replaced in each round, so the reset flag of the custom round does not reach the factory
    // round.
    game::SaveData::Instance = std::make_shared<game::SaveData>();
    game::GameManager::Instance().Initialized = true;
    *game::SaveData::Instance->paintReset(2) = !custom;
    // Written in both rounds on purpose: in the factory round the reset flag is true and has to
    // win over this key.
    run.engine().prefs().setString(menus::kPaintTable[2].key, "#00FF00FF");
    // Comes after the flag and the key are stored, since the spawned vehicle is checked for them.
    // Vehicle 2 matches the index 2 used for both.
    ASSERT_TRUE(run.start(CurrentMode::CarrerMode, 1, /*vehicle=*/2));
    auto* body = run.controller()->player->getComponent<menus::BodyRenderer>();
    ASSERT_NE(body, nullptr);
    const engine::Material* paint = body->material(menus::kPaintTable[2].bodySlot);
    ASSERT_NE(paint, nullptr);
    // Makes sure the slot from the table is the body paint before its colour is judged; otherwise
    // the factory round could pass on some other part.
    EXPECT_EQ(paint->name, "Body");
    if (custom) {
      EXPECT_EQ(paint->color, green);
    } else {
      EXPECT_NE(paint->color, green);
    }
  }
}

// "Next" goes on through every designed level of a mode, each completion
// opening the next level; the mode's last designed level shows the final
// panel and its "Next" stays. A mode with six levels still ends at six.
TEST(LevelFlowTest, NextGoesOnThroughTheDesignedLevelsAndTheLastOneEndsTheMode) {
  const struct {
    const char* name;  // as play-level spells it
    CurrentMode mode;
    int level;
  } cases[] = {
      {"parking", CurrentMode::ParkingMode, 6},
      {"parking", CurrentMode::ParkingMode, 29},
      {"parking", CurrentMode::ParkingMode, 30},
      {"stunt", CurrentMode::Stunt, 6},
      {"stunt", CurrentMode::Stunt, 30},
      {"career", CurrentMode::CarrerMode, 6},
      {"cargo", CurrentMode::CargoMode, designedLevelCount(assetsDir(), CurrentMode::CargoMode)},
  };
  for (const auto& c : cases) {
    // Counted from the files, so which case is the last one follows the assets: parking 29 of 30
    // goes on and 30 ends the mode, while career 6 ends its mode only if there are exactly six
    // career levels.
    const int designed = designedLevelCount(assetsDir(), c.mode);
    const bool last = c.level == designed;
    SCOPED_TRACE(std::string(toString(c.mode)) + " " + std::to_string(c.level) + " of " +
                 std::to_string(designed));
    test::LevelRun run;
    // Fresh progress for each case, with the level under test as the highest open one, so that
    // completing it is what opens the next.
    game::SaveData::Instance = std::make_shared<game::SaveData>();
    game::GameManager::Instance().Initialized = true;
    *game::SaveData::Instance->unlockedLevel(c.mode) = c.level;  // the highest open level
    game::prefs::set(run.engine().prefs(), game::PrefKeys::Tutorial, 1);
    ASSERT_EQ(playLevel(run.engine(), c.name, c.level), "");
    // Asks less than LevelRun::ready(), which also wants a spawn point and a time limit. It looks
    // the controller up on each call, because "Next" brings in a new one.
    const auto released = [&] {
      const game::VKT_GameController* now = run.controller();
      return now && now->player && now->rb && !now->rb->isKinematic();
    };
    ASSERT_TRUE(run.runUntil(released, 15));
    // playLevel is used here instead of LevelRun::start(), so the test has to press OK itself;
    // until then the game stands at time scale 0.
    if (c.mode == CurrentMode::CarrerMode || c.mode == CurrentMode::CargoMode) {
      engine::GameObject* ok = nullptr;
      ASSERT_TRUE(run.runUntil(
          [&] {
            ok = run.engine().findIncludingInactive("Canvas/Objective/OK");
            return ok && ok->activeInHierarchy();
          },
          15));
      ok->getComponent<engine::Button>()->click();  // the objective read
    }
    game::VKT_GameController* before = run.controller();
    // The raw pointer above is good only while this scene lives. The Ref turns false once the
    // controller is gone, which is how the wait after "Next" sees that the scene was replaced.
    const engine::Ref<game::VKT_GameController> scene = game::VKT_GameController::instance;
    EXPECT_EQ(before->PlayableLevels, designed);
    // Completes the level directly, without driving it.
    game::GameManager::Instance().TaskComplete();
    const auto shown = [](const engine::Ref<engine::GameObject>& panel) {
      return panel && panel->activeInHierarchy();
    };
    ASSERT_TRUE(run.runUntil(
        [&] {
          // Either panel ends the wait, so showing the wrong one fails the comparison below at
          // once instead of running into the time limit.
          return shown(before->Game_Elements.FinalComplete) ||
                 shown(before->Game_Elements.LevelComplete);
        },
        20));
    EXPECT_EQ(shown(before->Game_Elements.FinalComplete), last);
    // Holds for the last level too: completing parking 30 stores 31.
    EXPECT_EQ(*game::SaveData::Instance->unlockedLevel(c.mode), c.level + 1) << "the next opens";
    // The list counts from 0, so level 6 is entry 5.
    EXPECT_TRUE((*game::SaveData::Instance->completedLevels(c.mode))[c.level - 1]);

    before->NextLevel();
    if (last) {
      // Two seconds of frames give a wrongly started scene change time to show before the old
      // controller is checked.
      run.run(2);
      EXPECT_TRUE(scene) << "the scene stays";
      EXPECT_EQ(game::GameManager::Instance().CurrentLevel, c.level);
      continue;
    }
    // Both conditions are needed: right after "Next" the old controller still has a released
    // vehicle, so released() alone would be true too early.
    ASSERT_TRUE(run.runUntil([&] { return !scene && released(); }, 20));
    EXPECT_EQ(run.controller()->currentLevel, c.level + 1);
    EXPECT_EQ(game::GameManager::Instance().currentmode, c.mode);
  }
}

// What a script's "autopilot on|off" does.
TEST(LevelFlowTest, TheScriptAutopilotTakesTheLevelRouteAndGivesTheVehicleBack) {
  test::LevelRun run;
  // No level has been opened yet, so there is no vehicle to take over, and the refusal comes back
  // as a text.
  EXPECT_EQ(setLevelAutopilot(run.engine(), true), "no vehicle is driving a level");
  ASSERT_TRUE(run.start(CurrentMode::CarrerMode, 3));
  engine::GameObject& vehicle = *run.controller()->player;
  EXPECT_EQ(setLevelAutopilot(run.engine(), true), "");
  auto* pilot = vehicle.getComponent<kits::Autopilot>();
  ASSERT_NE(pilot, nullptr);
  // The pilot must have taken over as many points as the level's own route has.
  EXPECT_EQ(pilot->route.size(), LevelRoute::find(run.engine())->waypoints.size());
  run.run(3);
  // An index above 0 means the first waypoint is already behind the vehicle.
  EXPECT_GT(pilot->currentIndex, 0) << "it drives";
  EXPECT_EQ(setLevelAutopilot(run.engine(), false), "");
  // A few frames pass before the component is looked for, so its removal need not be complete when
  // the call returns.
  run.run(0.1);
  EXPECT_EQ(vehicle.getComponent<kits::Autopilot>(), nullptr);
}

TEST(LevelFlowTest, PlayLevelOpensTheChosenLevelAndRefusesWhatDoesNotExist) {
  test::LevelRun run;
  // LevelRun::start() would store this, but playLevel is called directly. Without it the how-to
  // panel would hold the game.
  game::prefs::set(run.engine().prefs(), game::PrefKeys::Tutorial, 1);
  EXPECT_EQ(playLevel(run.engine(), "rally", 1), "no mode called 'rally'");
  // One past the 30 levels a mode holds.
  EXPECT_EQ(playLevel(run.engine(), "cargo", 31), "no level 31");
  // Set beforehand, so that the check below proves playLevel clears it.
  game::GameManager::Instance().LevelPlayedWithRewarded = true;
  EXPECT_EQ(playLevel(run.engine(), "cargo", 2), "");
  const game::GameManager& state = game::GameManager::Instance();
  EXPECT_EQ(state.currentmode, CurrentMode::CargoMode);
  EXPECT_EQ(state.CurrentLevel, 2);
  EXPECT_FALSE(state.LevelPlayedWithRewarded) << "a level opened this way is a normal one";
  ASSERT_TRUE(run.runUntil([&] { return run.ready(); }, 15));
  EXPECT_EQ(run.engine().activeScene().name(), "GamePlay");
  const auto scenes = run.engine().loadedScenes();
  EXPECT_TRUE(std::any_of(scenes.begin(), scenes.end(), [](const engine::Scene* scene) {
    // Cargo level 1 sits at position 35, so level 2 is at 36. It is searched for among the loaded
    // scenes because "GamePlay" is the active one.
    return scene->buildIndex() == 36;
  })) << "cargo level 2 is loaded";
}

TEST(LevelFlowTest, TheScriptAutopilotDrivesAStuntLevelOnItsAssetsRoute) {
  test::LevelRun run;
  game::prefs::set(run.engine().prefs(), game::PrefKeys::Tutorial, 1);
  ASSERT_EQ(playLevel(run.engine(), "stunt", 1), "");
  // The autopilot is refused while no vehicle is there, so it is switched on only after the
  // release.
  ASSERT_TRUE(run.runUntil(
      [&] {
        auto* c = run.controller();
        return c && c->player && c->rb && !c->rb->isKinematic();
      },
      15));
  ASSERT_EQ(setLevelAutopilot(run.engine(), true), "");
  // Sixty seconds of ticked frames; the wait ends as soon as the controller reports completion.
  EXPECT_TRUE(run.runUntil([&] { return run.controller()->iscompleted; }, 60))
      << "the stunt route leads to the finish";
}

TEST(LevelFlowTest, CareerAndCargoLevelsTypeTheirObjectiveWhileTheGameWaitsForOk) {
  for (const char* mode : {"career", "cargo"}) {
    SCOPED_TRACE(mode);
    test::LevelRun run;
    game::prefs::set(run.engine().prefs(), game::PrefKeys::Tutorial, 1);
    ASSERT_EQ(playLevel(run.engine(), mode, 3), "");
    engine::GameObject* ok = nullptr;
    // OK showing up is taken as the sign that the typing is over, so the text can be compared with
    // the whole objective straight away.
    ASSERT_TRUE(run.runUntil(
        [&] {
          ok = run.engine().findIncludingInactive("Canvas/Objective/OK");
          return ok && ok->activeInHierarchy();
        },
        20));
    const auto& text = *run.engine()
                            .findIncludingInactive("Canvas/Objective/ObjectiveText")
                            ->getComponent<engine::Text>();
    const game::CurrentMode level =
        std::string(mode) == "career" ? CurrentMode::CarrerMode : CurrentMode::CargoMode;
    EXPECT_EQ(text.text, loadLevel(assetsDir(), level, 3).objective) << "typed in full";
    EXPECT_EQ(run.engine().clock().timeScale(), 0) << "the level stands still while it reads";
    // run() counts ticked frames and not game time, so it ends even at time scale 0. The second
    // check shows that the hold does not run out by itself.
    run.run(1);
    EXPECT_EQ(run.engine().clock().timeScale(), 0) << "until OK";
    ASSERT_TRUE(ok->getComponent<engine::Button>()->click());
    run.run(0.1);
    EXPECT_EQ(run.engine().clock().timeScale(), 1);
    EXPECT_FALSE(run.controller()->Game_Elements.Objective->activeSelf()) << "OK puts it away";
  }
}

TEST(LevelFlowTest, AStuntLevelCountsDownThroughItsIntroCamerasThenGivesTheDrivingViewBack) {
  test::LevelRun run;
  game::prefs::set(run.engine().prefs(), game::PrefKeys::Tutorial, 1);
  ASSERT_EQ(playLevel(run.engine(), "stunt", 2), "");
  engine::GameObject* rig = nullptr;
  ASSERT_TRUE(run.runUntil(
      [&] {
        auto* c = run.controller();
        // The controller may not exist in the first frames. The rig stays set after the wait and
        // is used for the rest of the test.
        rig = c ? c->stuntStartAnim.get() : nullptr;
        return rig && rig->activeInHierarchy();
      },
      15))
      << "the countdown starts";
  game::VKT_GameController& c = *run.controller();
  auto& intro = *rig->getComponent<game::CountdownCameras>();
  // ASSERT on both sizes, because the steps below index three cameras and four texts.
  ASSERT_EQ(intro._cameras.size(), 3u);
  ASSERT_EQ(intro.countdownTexts.size(), 4u) << "one more text than cameras";
  EXPECT_FALSE(c.Game_Elements.hud->activeSelf()) << "stunt levels hide the HUD";
  // Read once and used for all three steps, which relies on the vehicle standing still during the
  // countdown.
  const engine::Vec3 vehicleAt = c.player->transform().position();
  // With 3 cameras: texts 0, 1 and 2 for 2.5 s each through cameras 0, 1 and
  // 2 at the three places, each looking at the vehicle.
  for (std::size_t step = 0; step < 3; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    // The first look comes 0.1 s into the countdown and the others one full step later, at about
    // 0.1, 2.6 and 5.1 s. Each thus falls shortly after a change and well clear of the next.
    run.run(step == 0 ? 0.1 : game::CountdownCameras::kStepSeconds);
    EXPECT_EQ(c.levelRun().phase(), game::RunPhase::Countdown);
    EXPECT_FALSE(c.MainCamera->gameObject().activeSelf()) << "the driving view is off";
    engine::Camera* shown = engine::Camera::main(run.engine());
    ASSERT_EQ(shown, intro._cameras[step].get());
    // There is one rig that moves from place to place, so its position is compared with the place
    // of this step.
    EXPECT_LT((rig->transform().position() - intro.stepPositions[step]).length(), 1e-3f);
    const engine::Vec3 toVehicle = (vehicleAt - shown->transform().position()).normalized();
    // For unit vectors, a dot product above 0.95 means the camera points within about 18 degrees
    // of the vehicle.
    EXPECT_GT(engine::Vec3::dot(shown->transform().forward(), toVehicle), 0.95f);
    // Checks all four texts, so one left on from an earlier step fails as well as a missing one.
    for (std::size_t t = 0; t < 4; ++t) EXPECT_EQ(intro.countdownTexts[t]->activeSelf(), t == step);
  }
  // Then text 3 with the driving view for 2 s, and the HUD back.
  run.run(game::CountdownCameras::kStepSeconds + 0.3);
  // About 7.9 s have passed by now, and the last text began at 7.5 s.
  EXPECT_TRUE(intro.countdownTexts[3]->activeSelf());
  EXPECT_TRUE(c.MainCamera->gameObject().activeSelf()) << "GO gives the driving view back";
  EXPECT_EQ(engine::Camera::main(run.engine()),
            c.MainCamera->gameObject().getComponent<engine::Camera>());
  // Some 1.6 s of the last text are left at this point, so 2.5 s is enough for the rig to switch
  // itself off.
  ASSERT_TRUE(run.runUntil([&] { return !rig->activeSelf(); }, 2.5));
  run.run(0.1);
  for (const auto& text : intro.countdownTexts) EXPECT_FALSE(text->activeSelf());
  EXPECT_TRUE(c.Game_Elements.hud->activeSelf()) << "the intro ends with the HUD";
  // Only now does the run count as driving; it was in the countdown phase at each of the three
  // camera steps.
  EXPECT_EQ(c.levelRun().phase(), game::RunPhase::Driving);
}

}  // namespace
}  // namespace content
