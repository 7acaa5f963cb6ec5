// The level controller's start: which level scene it loads, which time
// limit and vehicle tuning it applies, and how it copes with levels and
// vehicles it does not have.

#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/gameplay_fixture.h"
#include "kits/vehicle/vehicle_controller.h"

namespace game::test {
namespace {

using ads::test::PrintTo;

using ControllerSetup = GameplayTest;

// ---------------------------------------------------------------------------
// Level scenes and time limits

struct LevelSceneCase {
  const char* name;
  CurrentMode mode;
  // Counted from 1, unlike the level tables, where level n is entry n - 1.
  int level;
  int buildIndex;  // where the level's scene sits in the build list
};

class ControllerLevelScenes : public GameplayTest,
                              public ::testing::WithParamInterface<LevelSceneCase> {};

// startLevel returns once the time limit is above zero, so the level scene is already loaded over
// the gameplay scene when the checks run. levelScene() finds it as the first loaded scene with a
// build index of 5 or more.
TEST_P(ControllerLevelScenes, TheLevelSceneIsLoadedFromItsBuildPosition) {
  const LevelSceneCase& c = GetParam();
  // A fatal assertion inside a helper returns only from that helper. This wrapper ends the test as
  // well; without it the test would run on and could dereference a null controller instance.
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(c.mode, c.level));
  engine::Scene* scene = levelScene();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->buildIndex(), c.buildIndex);
  EXPECT_EQ(scene->name(), levelSceneName(c.mode, c.level));
  EXPECT_EQ(controller().LevelNo->text, "LEVEL : " + std::to_string(c.level));
  // The count is exact, so a start that is recorded twice fails just like one that is not
  // recorded.
  EXPECT_EQ(progressionEvents("start"), 1);
  // The same string is both the event's name and the key of its parameter, with no underscore
  // before "start": the mode's text followed by "_level_1start" for level 1.
  const std::string start =
      std::string(toString(c.mode)) + "_level_" + std::to_string(c.level) + "start";
  EXPECT_EQ(levelEvents(start, "started"), 1);
}

// Five scenes come before the levels, then 30 per mode in the order career, cargo, parking. Cargo
// level 1 is therefore at 5 + 30 = 35 and parking level 30 at 5 + 60 + 29 = 94, the last index of
// the level scenes.
INSTANTIATE_TEST_SUITE_P(Modes, ControllerLevelScenes,
                         ::testing::Values(LevelSceneCase{"Career1", CurrentMode::CarrerMode, 1, 5},
                                           LevelSceneCase{"Cargo1", CurrentMode::CargoMode, 1, 35},
                                           LevelSceneCase{"Parking30", CurrentMode::ParkingMode, 30,
                                                          94}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerSetup, EveryModeTakesItsTimeLimitFromTheCareerTable) {
  // Entry 1 is level 2. Its 3:10 makes 190 seconds, while the other two tables say 2:00, or 120
  // seconds, so a controller that read the mode's own table would fall outside the range checked
  // below.
  careerLevels[1].Minutes = 3;
  careerLevels[1].Seconds = 10;
  for (auto* table : {&cargoLevels, &parkingLevels}) {
    (*table)[1].Minutes = 2;
    (*table)[1].Seconds = 0;
  }
  // The tables are copied into the controller while the gameplay scene is being built, so edits
  // have to come before startLevel.
  ASSERT_NO_FATAL_FAILURE(startServices());
  for (CurrentMode mode :
       {CurrentMode::CargoMode, CurrentMode::ParkingMode, CurrentMode::CarrerMode}) {
    SCOPED_TRACE(std::string(toString(mode)));
    ASSERT_NO_FATAL_FAILURE(startLevel(mode, 2));
    // Set once the scene is ready; the timer may have taken a second since.
    EXPECT_GE(controller().LevelTime, 189);
    EXPECT_LE(controller().LevelTime, 190);
    // The HUD shows the time as soon as it is set, never the -1 of before.
    const std::string& shown = hud().Timer_txt->text;
    EXPECT_TRUE(shown == "03:10" || shown == "03:09") << shown;
  }
}

// The fixture creates the timer and the unlimited-time button visible, so the two false rows show
// that the controller hides them.
TEST_F(ControllerSetup, TheTimerRunsOnlyInCareerAndCargoLevels) {
  ASSERT_NO_FATAL_FAILURE(startServices());
  const struct {
    CurrentMode mode;
    bool timer;
  } cases[] = {{CurrentMode::CarrerMode, true},
               {CurrentMode::CargoMode, true},
               {CurrentMode::ParkingMode, false},
               {CurrentMode::Stunt, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(toString(c.mode)));
    ASSERT_NO_FATAL_FAILURE(startLevel(c.mode, 1));
    // Read after startLevel, when a level mode already has its limit. For stunt levels ready()
    // does not wait for a limit, which is no problem here because only the change over the next
    // three seconds counts.
    const float before = controller().LevelTime;
    runFor(3);
    EXPECT_EQ(controller().isTimerEnabled, c.timer);
    EXPECT_EQ(active(hud().Timer), c.timer);
    EXPECT_EQ(active(hud().unlimitedTimeBtn), c.timer) << "the unlimited-time offer goes with it";
    // Compared with the flag in both directions: the time must have dropped where the timer runs
    // and must not have dropped where it does not.
    EXPECT_EQ(controller().LevelTime < before, c.timer);
  }
}

// ---------------------------------------------------------------------------
// Vehicle tuning

struct TuningCase {
  const char* name;
  CurrentMode mode;
  bool trolley;
  float torque;  // 0: the template's
  // Zero stands for the template's value here and in the next field too.
  float maxspeed;
  float highspeedsteerAngle;
  // Rows that expect the camera to be left alone use the fixture's kSceneTPSDistance and
  // kSceneTPSHeight.
  float cameraDistance, cameraHeight;
};

class ControllerVehicleTuning : public GameplayTest,
                                public ::testing::WithParamInterface<TuningCase> {};

TEST_P(ControllerVehicleTuning, TheModeTunesTheVehicleAndTheCamera) {
  const TuningCase& c = GetParam();
  // Entry 2 is level 3, the level started below. Both tables get the flag, but each case plays one
  // mode and so reads one of them at most.
  careerLevels[2].isTrollyLevel = c.trolley;
  cargoLevels[2].isTrollyLevel = c.trolley;
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(c.mode, 3, 4));

  // The expected values come from the template of vehicle 4, the index passed to startLevel, so a
  // zero in the table means "same as the template" without repeating the catalog's numbers.
  const auto& original = *catalog.vehicleTemplate(4).getComponent<kits::VehicleController>();
  const auto& vehicle = *controller().player->getComponent<kits::VehicleController>();
  EXPECT_EQ(vehicle.maxEngineTorque, c.torque > 0 ? c.torque : original.maxEngineTorque);
  EXPECT_EQ(vehicle.maxspeed, c.maxspeed > 0 ? c.maxspeed : original.maxspeed);
  EXPECT_EQ(vehicle.highspeedsteerAngle,
            c.highspeedsteerAngle > 0 ? c.highspeedsteerAngle : original.highspeedsteerAngle);
  EXPECT_EQ(controller().MainCamera->TPSDistance, c.cameraDistance);
  EXPECT_EQ(controller().MainCamera->TPSHeight, c.cameraHeight);

  // By now startLevel has put the briefing away, and the body is under physics. In the open world
  // it is still kinematic at the comparable point.
  EXPECT_FALSE(controller().rb->isKinematic());
  EXPECT_TRUE(controller().MainCamera->gameObject().activeSelf());
  EXPECT_EQ(controller().lastSpawnPoint, controller().currentLevelData()->playerSpawnPoint);
  EXPECT_EQ(controller().playerNosParticles->name(), "NitrousParticles");
  // Pointers are compared, not values: the camera, and the controls below, must hold the very
  // vehicle that was spawned rather than its template or an earlier copy.
  EXPECT_EQ(controller().MainCamera->playerCar.get(),
            controller().player->getComponent<kits::VehicleController>());
  EXPECT_EQ(controller().Controlls->getComponent<kits::PlayerVehicleControls>()->target.get(),
            controller().player->getComponent<kits::VehicleController>());
}

// The fixture's camera starts at distance 5 and height 1.5, which differ from 8 and 2 as well as
// from 6.5 and 2. The plain rows thus prove that the camera was not touched, and the others that
// it was.
INSTANTIATE_TEST_SUITE_P(
    Modes, ControllerVehicleTuning,
    ::testing::Values(TuningCase{"CareerTrolley", CurrentMode::CarrerMode, true, 1800, 0, 0, 8, 2},
                      TuningCase{"CareerPlain", CurrentMode::CarrerMode, false, 0, 0, 0,
                                 kSceneTPSDistance, kSceneTPSHeight},
                      TuningCase{"CargoTrolley", CurrentMode::CargoMode, true, 1600, 0, 0, 8, 2},
                      TuningCase{"CargoPlain", CurrentMode::CargoMode, false, 0, 0, 0,
                                 kSceneTPSDistance, kSceneTPSHeight},
                      TuningCase{"Parking", CurrentMode::ParkingMode, false, 500, 15, 25, 6.5f, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControllerSetup, StuntLevelsAreAssembledFromTheirAssets) {
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::Stunt, 2));
  // For stunt levels startLevel does not wait for a time limit, so the test gives the level
  // further time before looking at what it has built and started.
  runFor(2);
  engine::GameObject* root = engine->find("StuntLevel2");
  ASSERT_NE(root, nullptr);
  // The fixture's asset has one entry with one position, so the root has one child named after the
  // entry's object, and that child holds one piece. The check is fatal because child(0) is read
  // next.
  ASSERT_EQ(root->childCount(), 1);
  EXPECT_EQ(root->child(0).name(), "StuntGround");
  EXPECT_EQ(root->child(0).childCount(), 1);
  EXPECT_EQ(controller().currentLevelDataHandler, &controller().StuntLevels[1]);

  EXPECT_TRUE(active(hud().NosBtn));
  EXPECT_TRUE(active(hud().radioBtn));
  EXPECT_FALSE(active(hud().hud));
  EXPECT_FALSE(controller().MainCamera->gameObject().activeSelf());
  EXPECT_EQ(controller().lastSpawnPoint, controller().StuntLevel.playerSpawnPoint);
  // Open world selects behavior 3 as well but expects 30 for the steering angle below, where stunt
  // levels expect 100. The selection alone does not tell the two modes apart.
  EXPECT_EQ(kits::VehicleKitSettings::Instance().behaviorSelect(), 3);
  EXPECT_EQ(
      kits::VehicleKitSettings::Instance().selectedBehavior().highSpeedSteerAngleAtspeedMinimum,
      100);
  EXPECT_EQ(engine->renderSettings(), rainySky());
  EXPECT_EQ(controller().player->getComponent<kits::VehicleController>()->currentMode,
            kits::VehicleMode::Stunt);
  // The music of stunt levels is the third loop; the start animation follows 3 s in.
  const auto& music = controller().SFX_Elements.BGMusicLoops;
  EXPECT_FALSE(active(music[0]));
  EXPECT_FALSE(active(music[1]));
  EXPECT_TRUE(active(music[2]));
  EXPECT_TRUE(active(controller().stuntStartAnim));
  EXPECT_EQ(progressionEvents("start"), 1);
}

TEST_F(ControllerSetup, WeatherFollowsTheLevel) {
  // Each of the first three levels gets one kind of weather and level 4 gets none, so an effect
  // that shows up in the wrong level is noticed.
  careerLevels[0].isRain = true;
  careerLevels[1].isWind = true;
  careerLevels[2].isThunderStorm = true;
  ASSERT_NO_FATAL_FAILURE(startServices());
  const struct {
    int level;
    // The sky is a column of its own because it does not follow the rain alone: wind brings the
    // rainy sky too, while a thunderstorm leaves the default one.
    bool rain, wind, thunder, rainySky;
  } cases[] = {{1, true, false, false, true},
               {2, false, true, false, true},
               {3, false, false, true, false},
               {4, false, false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    // The engine and its render settings outlive each level. Without this reset the sky set for
    // level 2 could still be there in level 3, which expects the default.
    engine->renderSettings() = engine::RenderSettings{};
    ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, c.level));
    EXPECT_EQ(active(controller().Rain), c.rain);
    EXPECT_EQ(active(controller().SFX_Elements.RainBGMusicLoops), c.rain);
    EXPECT_EQ(active(controller().RainyDirectionalLight), c.rain);
    EXPECT_EQ(active(controller().DirectionalLight), !c.rain);
    EXPECT_EQ(active(controller().WindParticle), c.wind);
    EXPECT_EQ(active(controller().ThunderEffect), c.thunder);
    EXPECT_EQ(engine->renderSettings() == rainySky(), c.rainySky);
    EXPECT_EQ(kits::VehicleKitSettings::Instance().behaviorSelect(), 0);
  }
}

TEST_F(ControllerSetup, TheRatingPromptAndTheGarageButtonFollowTheRemoteValues) {
  ASSERT_NO_FATAL_FAILURE(startServices());
  setInteger(AD_Placeholders::RateUsLevel, 3);
  // With the remote value at 3, level 2 is below it, level 3 meets it exactly and level 4 is
  // above, so the prompt is due from level 3 on. The garage flag changes independently, which
  // keeps the two results apart.
  const struct {
    int level;
    bool garageFlag;
    bool rating;
  } cases[] = {{2, true, false}, {3, false, true}, {4, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    // Set before the level starts, since the button is checked on the controller that this start
    // creates.
    setFlag(AD_Placeholders::IsGarageBtn, c.garageFlag);
    ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, c.level));
    EXPECT_EQ(active(controller()._rateUsManager), c.rating);
    EXPECT_EQ(active(hud().GarageButton), c.garageFlag);
  }
}

// ---------------------------------------------------------------------------
// What the controller does not have

TEST_F(ControllerSetup, ALevelOutsideTheTableIsPlayedAsLevelOne) {
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CargoMode, kLevelsPerMode + 1));
  EXPECT_TRUE(logs.contains("CargoLevels has 30 levels, not level 31", engine::LogLevel::Error));
  EXPECT_EQ(controller().currentLevel, 1);
  ASSERT_NE(levelScene(), nullptr);
  // Index 35 is cargo level 1. Plain arithmetic on level 31 would give 5 + 30 + 30 = 65, which is
  // already the first parking scene.
  EXPECT_EQ(levelScene()->buildIndex(), 35);
}

TEST_F(ControllerSetup, AnEmptyTableSpawnsNothing) {
  cargoLevels.clear();
  ASSERT_NO_FATAL_FAILURE(startServices());
  // The last argument turns waiting off: ready() needs a player, and none is spawned here, so
  // waiting would end in a failure after 10 seconds.
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CargoMode, 1, 1, false));
  runFor(5);
  EXPECT_TRUE(logs.contains("CargoLevels is empty", engine::LogLevel::Error));
  EXPECT_FALSE(controller().player);
  // The career table still gives the time limit.
  EXPECT_GT(controller().LevelTime, 170);
}

TEST_F(ControllerSetup, AVehicleIndexWithoutATemplateSpawnsVehicleZero) {
  ASSERT_NO_FATAL_FAILURE(startServices());
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 1, 20));
  EXPECT_TRUE(
      logs.contains("allPlayers has no vehicle 20; spawning vehicle 0", engine::LogLevel::Error));
  // Other tests here start with vehicle 1 by default, so the name of template 0 shows that the
  // fallback chose it. The spawned copy carries the template's name with "(Clone)" added.
  EXPECT_EQ(controller().player->name(), catalog.vehicleTemplate(0).name() + "(Clone)");
}

// ---------------------------------------------------------------------------
// Open world

TEST_F(ControllerSetup, OpenWorldWithoutItsSceneLogsAndHidesTheLoadingScreen) {
  ASSERT_NO_FATAL_FAILURE(startServices());
  // Not waiting in startLevel also skips putBriefingAway, which would insist on the run leaving
  // its briefing. The test waits for ready() itself instead.
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::OpenWorld, 1, 1, false));
  ASSERT_TRUE(runUntil([this] { return ready(); }, 5));
  EXPECT_TRUE(
      logs.contains("\"OpenWorld_OffRoad\" is not in the build list", engine::LogLevel::Error));
  EXPECT_FALSE(active(hud().LoadingScreen));
  EXPECT_FALSE(controller().isTimerEnabled);
  EXPECT_FALSE(active(hud().restartBtnPausePanel));
  EXPECT_FALSE(active(hud().LevelNo));
  EXPECT_EQ(kits::VehicleKitSettings::Instance().behaviorSelect(), 3);
  EXPECT_EQ(
      kits::VehicleKitSettings::Instance().selectedBehavior().highSpeedSteerAngleAtspeedMinimum,
      30);
}

struct OpenWorldSpawnCase {
  const char* name;
  bool fromGarage;
};

class ControllerOpenWorldSpawn : public GameplayTest,
                                 public ::testing::WithParamInterface<OpenWorldSpawnCase> {};

TEST_P(ControllerOpenWorldSpawn, TheVehicleStartsAtASpawnPointOrWhereTheGarageWasOpened) {
  // startServices registers the build list and reads this flag while doing so; setting it later
  // would have no effect.
  withOpenWorldScene = true;
  ASSERT_NO_FATAL_FAILURE(startServices());
  GameManager& state = GameManager::Instance();
  const engine::Vec3 left{30, 4, -12};
  const engine::Quat turned = engine::Quat::euler(0, 90, 0);
  // The game state is a singleton that outlives the scene, and the garage's values have to be in
  // it before the controller starts.
  state.isReturnedToGarageFromGameplay = GetParam().fromGarage;
  state.lastJeepPos = left;
  state.lastJeepRot = turned;
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::OpenWorld, 1, 1, false));
  ASSERT_TRUE(runUntil([this] { return ready(); }, 5));
  runFor(3);  // the open world's scene has loaded and its wait is over

  EXPECT_FALSE(logs.contains("OpenWorld_OffRoad", engine::LogLevel::Error));
  EXPECT_NE(engine->sceneByName("OpenWorld_OffRoad"), nullptr);
  EXPECT_FALSE(active(hud().LoadingScreen));
  // Kinematic until the open world's manager releases it.
  EXPECT_TRUE(controller().rb->isKinematic());
  if (GetParam().fromGarage) {
    // The vehicle returns two metres above the place it left, so {30, 4, -12} becomes {30, 6,
    // -12}, with its rotation unchanged.
    EXPECT_TRUE(engine::nearlyEqual(controller().spawnPos, left + engine::Vec3{0, 2, 0}));
    EXPECT_EQ(controller().spawnRot, turned);
    EXPECT_FALSE(state.isReturnedToGarageFromGameplay) << "only once";
  } else {
    const engine::Vec3 at = controller().spawnPos;
    // Either spawn point will do. The check below then ties lastSpawnPoint to the same choice.
    EXPECT_TRUE(engine::nearlyEqual(at, kOpenWorldSpawns[0]) ||
                engine::nearlyEqual(at, kOpenWorldSpawns[1]));
    EXPECT_TRUE(engine::nearlyEqual(controller().lastSpawnPoint->transform().position(), at));
  }
  // The body is still kinematic, so three seconds of frames have not let gravity move it away from
  // the spawn position.
  EXPECT_TRUE(engine::nearlyEqual(vehicle().transform().position(), controller().spawnPos));
}

// The garage button shows in every mode; a visit from a level ends with the
// level's own spawn, so the next open world does not start at the old place.
TEST_F(ControllerSetup, AGarageVisitFromALevelEndsWithItsSpawn) {
  withOpenWorldScene = true;
  ASSERT_NO_FATAL_FAILURE(startServices());
  GameManager& state = GameManager::Instance();
  state.isReturnedToGarageFromGameplay = true;
  // The place lies far from both open-world spawn points. If the flag outlived the career start,
  // the open world would begin above this place and match neither point.
  state.lastJeepPos = {30, 4, -12};
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::CarrerMode, 1));
  EXPECT_FALSE(state.isReturnedToGarageFromGameplay);
  ASSERT_NO_FATAL_FAILURE(startLevel(CurrentMode::OpenWorld, 1, 1, false));
  ASSERT_TRUE(runUntil([this] { return ready(); }, 5));
  const engine::Vec3 at = controller().spawnPos;
  EXPECT_TRUE(engine::nearlyEqual(at, kOpenWorldSpawns[0]) ||
              engine::nearlyEqual(at, kOpenWorldSpawns[1]));
}

INSTANTIATE_TEST_SUITE_P(Starts, ControllerOpenWorldSpawn,
                         ::testing::Values(OpenWorldSpawnCase{"SpawnPoint", false},
                                           OpenWorldSpawnCase{"BackFromGarage", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
