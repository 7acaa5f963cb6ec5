// The scenes built from the level files: what each trigger kind needs is in
// place, every surface a load can fall on is tagged "Road", the levels
// together use every kind and weather, and the gameplay scene carries the
// settings of all of them.

#include "content/levels/level_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "content/levels/designed_levels.h"
#include "content/levels/gameplay_scene.h"
#include "content/levels/level_fixture.h"
#include "content/levels/level_ground.h"
#include "content/levels/level_route.h"
#include "content/stunt/stunt_levels.h"
#include "engine/animation.h"
#include "engine/audio_listener.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/physics/physics.h"
#include "engine/ui.h"
#include "gameplay/game_tutorial.h"
#include "gameplay/hurdle.h"
#include "gameplay/player_magnet.h"
#include "gameplay/snapshot_camera.h"
#include "gameplay/speed_reduce.h"
#include "gameplay/trigger_work.h"
#include "gameplay/trolly.h"
#include "kits/vehicle/chase_camera.h"
#include "kits/vehicle/vehicle_controller.h"

namespace content {
namespace {

using game::CurrentMode;
using game::TriggerType;

// The tests keep references to specs from this catalog while a scene is built and checked, so what
// it returns has to stay loaded and in place for the whole test.
const LevelCatalog& catalog() { return GameplayContent::get(assetsDir()).levels(); }

// One level scene built and loaded in an engine of its own.
class BuiltLevel {
 public:
  // The scene builder holds the spec by reference and runs inside the engine, so the spec has to
  // outlive any loading of the scene.
  explicit BuiltLevel(const LevelSpec& level) {
    engine_.addSceneToBuild("Level",
                            [&level](engine::Scene& scene) { buildLevelScene(scene, level); });
    engine_.loadFirstScene("Level");
    engine_.tick(0.02);  // the physics world takes the colliders
  }
  engine::Engine& engine() { return engine_; }
  // The pointers lead into the scene held by engine_, so they are good only while this BuiltLevel
  // lives.
  template <class T>
  std::vector<T*> all() {
    return engine_.findObjectsOfType<T>(true);
  }

 private:
  engine::Engine engine_;
};

// What TriggerWork expects of the scene for the trigger's kind; "" when all is there.
std::string problemsOf(game::TriggerWork& trigger) {
  // The checks shared by all kinds come first, then those of the trigger's own kind. The first one
  // to fail ends the function, so a trigger lacking two things reports only the earlier.
  engine::GameObject& object = trigger.gameObject();
  auto* volume = object.getComponent<engine::BoxCollider>();
  if (!volume || !volume->isTrigger()) return "no trigger box";
  if (!object.getComponent<engine::AudioSource>()) return "no audio source";
  // A trigger below a body would be carried along with it, while a level's triggers have to stay
  // where the level puts them.
  if (object.getComponentInParent<engine::Rigidbody>()) return "the volume moves with a body";
  // The kinds that need a look or a moving part carry it as their first child, so the order of
  // children matters. It may be null here; the cases that depend on it test it themselves.
  engine::GameObject* first = object.childCount() > 0 ? &object.child(0) : nullptr;
  switch (trigger.triggerType) {
    case TriggerType::Barrier: {
      // The boom must wait for its trigger: with playAutomatically set, the barrier would start to
      // open before a vehicle came near.
      auto* boom = first ? first->getComponent<engine::Animation>() : nullptr;
      if (!boom || boom->playAutomatically || !boom->clip) return "no boom animation";
      if (!trigger.BarrierOpenSound) return "no sound";
      return "";
    }
    case TriggerType::CheckPoint:
      if (!first || !trigger.PlayerSpawnposition || !trigger.PickParticle) return "parts missing";
      if (trigger.PickParticle->activeSelf()) return "particles shown";
      return trigger.CheckPoint ? "" : "no sound";
    case TriggerType::CCTV: {
      auto* listener = object.getComponent<engine::AudioListener>();
      auto* snapshot = first ? first->getComponent<game::SnapshotCamera>() : nullptr;
      // The listener and the view camera have to be present but switched off, while the snapshot's
      // own camera has to be on already. Swapping these states in the scene builder fails here.
      if (!listener || listener->enabled()) return "listener missing or on";
      if (!snapshot || !snapshot->snapCam || !snapshot->snapCam->enabled()) return "no snapshot";
      if (!trigger.CCTC_Cam || trigger.CCTC_Cam->enabled()) return "view missing or on";
      return trigger.CameraCaptureSound ? "" : "no sound";
    }
    case TriggerType::Stone:
      if (trigger.Stones.empty()) return "no stones";
      // A kinematic body is not moved by gravity, so the stones stay up until they are let go. A
      // null entry in the list, or a stone without a body, fails the same way as one that is
      // already loose.
      for (const auto& stone : trigger.Stones) {
        auto* body = stone ? stone->getComponent<engine::Rigidbody>() : nullptr;
        if (!body || !body->isKinematic()) return "a stone that is not held";
      }
      return trigger.LandSlidingSound ? "" : "no sound";
    case TriggerType::Coins:
      if (!first || !object.getComponent<game::CheckMagnet>()) return "no look or magnet pull";
      // The particles have to start hidden, because showing their object is what sets off the
      // burst.
      if (!trigger.CoinsPickParticles || trigger.CoinsPickParticles->activeSelf())
        return "particles";
      return trigger.CoinsCollect ? "" : "no sound";
    case TriggerType::Finish:
      if (!trigger.FinishParticles || trigger.FinishParticles->activeSelf()) return "particles";
      return trigger.FinishParticleSound ? "" : "no sound";
    case TriggerType::AttachTrolly:
      if (!trigger.ResetPosition || !trigger.CutsceneCamera) return "parts missing";
      // Here the whole camera object has to be inactive, unlike the CCTV view, where only the
      // component is off. The Camera is looked for on that object itself.
      if (trigger.CutsceneCamera->activeSelf() ||
          !trigger.CutsceneCamera->getComponent<engine::Camera>()) {
        return "cut-scene camera";
      }
      return trigger.FinishParticles ? "" : "no particles";
    case TriggerType::Magnet:
      return first && trigger.MagnetCollect ? "" : "no look or sound";
    // Both kinds use the same sound field, so a reset volume needs the splash sound too even
    // though it is not water.
    case TriggerType::Water:
    case TriggerType::ResetPos:
      return trigger.WaterSplashSound ? "" : "no sound";
    // Kinds without a case of their own, such as RoadWater and MudPatch, need no more than the
    // shared trigger box and audio source.
    default:
      return "";
  }
}

// It holds no state; it ties the parameterised tests to one suite, so that the single
// instantiation below runs each of them for every designed level.
class LevelSceneTest : public ::testing::TestWithParam<test::LevelCase> {};

TEST_P(LevelSceneTest, TriggersHaveWhatTheirKindNeeds) {
  const auto [mode, number] = GetParam();
  BuiltLevel level(catalog().entry(mode, number).spec);
  for (auto* trigger : level.all<game::TriggerWork>()) {
    // Comparing with the empty string, rather than testing a flag, puts the name of the missing
    // part into the failure message beside the object's path.
    EXPECT_EQ(problemsOf(*trigger), "") << trigger->gameObject().path();
  }
  for (auto* hurdle : level.all<game::Hurdle>()) {
    engine::GameObject& object = hurdle->gameObject();
    auto* wobble = object.getComponent<engine::Animation>();
    // The reverse of a barrier's boom: the animation is set to play by itself but its component is
    // off, so the hurdle stands still until something enables it.
    EXPECT_TRUE(wobble && !wobble->enabled() && wobble->playAutomatically) << object.path();
    EXPECT_FALSE(object.getComponentInParent<engine::Rigidbody>()) << object.path();
    // A hurdle has to be solid so that a vehicle can hit it, whereas the speed bump's volume below
    // has to be a trigger that lets the vehicle pass through.
    auto* solid = object.getComponent<engine::BoxCollider>();
    EXPECT_TRUE(solid && !solid->isTrigger()) << object.path();
  }
  for (auto* bump : level.all<game::SpeedReduce>()) {
    auto* volume = bump->gameObject().getComponent<engine::BoxCollider>();
    EXPECT_TRUE(volume && volume->isTrigger()) << bump->gameObject().path();
  }
}

// A pick-up's or the finish's sparks burst out each time they are shown and
// are gone a moment later.
TEST(LevelSparksTest, TheFinishBurstsIntoSparksWhenShownAndTheyFade) {
  BuiltLevel level(catalog().entry(CurrentMode::CarrerMode, 1).spec);
  engine::GameObject* sparks = nullptr;
  for (auto* trigger : level.all<game::TriggerWork>()) {
    if (trigger->triggerType == TriggerType::Finish) sparks = trigger->FinishParticles.get();
  }
  ASSERT_NE(sparks, nullptr);
  // Adds up the live particles of all the systems under the sparks object. It looks them up afresh
  // on each call, so it holds no list that hiding or showing could make stale.
  auto alive = [&] {
    int count = 0;
    for (auto* system : sparks->getComponentsInChildren<engine::ParticleSystem>(true)) {
      count += system->particleCount();
    }
    return count;
  };
  // The sparks are still hidden at this point, so the search has to include inactive objects. More
  // than one system is expected because each colour has its own.
  ASSERT_GT(sparks->getComponentsInChildren<engine::ParticleSystem>(true).size(), 1u)
      << "a system a colour";
  // The second round shows that hiding and showing again restarts the burst; a system that plays
  // only once would pass the first round and fail here.
  for (int shown = 0; shown < 2; ++shown) {
    sparks->setActive(true);
    level.engine().runFrames(2);
    EXPECT_GT(alive(), 20) << "shown " << shown + 1;
    // A hundred ticks of 0.03 make three seconds, spent with the object still shown, so the count
    // falls to zero because the particles die and not because they were hidden.
    for (int i = 0; i < 100; ++i) level.engine().tick(0.03);
    EXPECT_EQ(alive(), 0) << "shown " << shown + 1;
    sparks->setActive(false);
  }
}

// Wherever the route goes, what lies under it is a surface tagged "Road", so
// a load that falls there counts.
TEST_P(LevelSceneTest, TheGroundUnderTheRouteIsTaggedRoad) {
  const auto [mode, number] = GetParam();
  BuiltLevel level(catalog().entry(mode, number).spec);
  const LevelRoute* route = LevelRoute::find(level.engine());
  ASSERT_NE(route, nullptr);
  // With fewer than two waypoints there is no leg to walk, and the loop below would pass without
  // casting a single ray.
  ASSERT_GE(route->waypoints.size(), 2u);
  engine::PhysicsWorld& world = level.engine().physics();
  for (std::size_t i = 0; i + 1 < route->waypoints.size(); ++i) {
    const engine::Vec3 a = route->waypoints[i].position, b = route->waypoints[i + 1].position;
    // Four points are probed on each leg, at 0, 0.25, 0.5 and 0.75 of its length. The leg's end is
    // left out because the next leg starts there.
    for (float t = 0; t < 1; t += 0.25f) {
      const engine::Vec3 at = a + (b - a) * t;
      engine::RaycastQuery down;
      // The ray starts 3 above the route and is 10 long, so it reaches 7 below it. Starting higher
      // up keeps it from beginning inside the surface, and a surface lying slightly above the
      // route is still found.
      down.origin = at + engine::Vec3{0, 3, 0};
      down.direction = {0, -1, 0};
      down.maxDistance = 10;
      // The first thing underneath that stays: a closed barrier opens as the vehicle comes.
      std::vector<engine::RaycastHit> hits = world.raycastAll(down);
      // The slashes on both sides match colliders below an object called Boom. Erasing keeps the
      // order of the remaining hits, which matters because the front one is then taken as the
      // nearest.
      std::erase_if(hits, [](const engine::RaycastHit& h) {
        return h.collider->gameObject().path().find("/Boom/") != std::string::npos;
      });
      ASSERT_FALSE(hits.empty()) << "nothing under the route at waypoint " << i;
      const engine::RaycastHit& hit = hits.front();
      EXPECT_EQ(hit.collider->tag(), "Road") << hit.collider->gameObject().path();
      EXPECT_NEAR(hit.point.y, at.y, 0.2f) << "the route floats or sinks at waypoint " << i;
    }
  }
  // Every collider of the ground and of the drivable props too.
  for (auto* collider : level.all<engine::Collider>()) {
    const std::string path = collider->gameObject().path();
    // Searching backwards from position 0 makes this a test for how the path starts. Rails and
    // piers are exempt since they are not surfaces to drive on; the match is on part of a name, so
    // a longer name beginning with Rail or Pier is exempt as well.
    if (path.rfind("Ground/", 0) == 0 && path.find("/Rail") == std::string::npos &&
        path.find("/Pier") == std::string::npos) {
      EXPECT_EQ(collider->tag(), "Road") << path;
    }
  }
}

// The test framework needs case names that are unique and made of letters, digits and underscores,
// so caseName has to keep giving such names for new levels.
INSTANTIATE_TEST_SUITE_P(Designed, LevelSceneTest, ::testing::ValuesIn(test::designedLevels()),
                         [](const auto& info) { return test::caseName(info.param); });

// Together the levels use every kind of trigger, obstacle and weather.
TEST(LevelCoverageTest, TheDesignedLevelsUseEveryKindAndWeather) {
  std::set<TriggerType> kinds;
  std::set<game::PropsType> cargoLoads;
  bool hurdle = false, bump = false, rain = false, wind = false, thunder = false;
  bool careerTrolley = false;
  for (const test::LevelCase& c : test::designedLevels()) {
    const LevelSpec& level = catalog().entry(c.mode, c.number).spec;
    for (const TriggerSpec& t : level.triggers) kinds.insert(t.kind);
    hurdle = hurdle || std::any_of(level.props.begin(), level.props.end(),
                                   [](const PropSpec& p) { return p.hurdle; });
    bump = bump || !level.speedBumps.empty();
    rain = rain || level.rain;
    wind = wind || level.wind;
    thunder = thunder || level.thunder;
    // For career levels one with a trolley is enough, whereas every cargo level must have one,
    // which is checked for each level just below.
    careerTrolley = careerTrolley || (c.mode == CurrentMode::CarrerMode && level.trolley);
    if (c.mode == CurrentMode::CargoMode) {
      EXPECT_TRUE(level.trolley) << level.name;
      cargoLoads.insert(level.load);
      EXPECT_TRUE(
          std::any_of(level.triggers.begin(), level.triggers.end(),
                      [](const TriggerSpec& t) { return t.kind == TriggerType::AttachTrolly; }))
          << level.name << " has no delivery spot";
    }
  }
  // The list is written out by hand, so a new trigger kind is not asked for until it is added
  // here.
  for (TriggerType kind : {TriggerType::Barrier, TriggerType::CheckPoint, TriggerType::CCTV,
                           TriggerType::Stone, TriggerType::Coins, TriggerType::Finish,
                           TriggerType::Water, TriggerType::RoadWater, TriggerType::AttachTrolly,
                           TriggerType::Magnet, TriggerType::ResetPos, TriggerType::MudPatch}) {
    EXPECT_TRUE(kinds.count(kind)) << toString(kind) << " is in no level";
  }
  EXPECT_TRUE(hurdle);
  EXPECT_TRUE(bump);
  EXPECT_TRUE(rain);
  EXPECT_TRUE(wind);
  EXPECT_TRUE(thunder);
  EXPECT_TRUE(careerTrolley);
  // The sets have to be equal, so this fails when a load is used by no cargo level and also when a
  // cargo level carries one that is not listed.
  EXPECT_EQ(cargoLoads, (std::set<game::PropsType>{
                            game::PropsType::Stone, game::PropsType::WoodBox,
                            game::PropsType::WoodLogs, game::PropsType::Barrels,
                            game::PropsType::chemicalBarrels, game::PropsType::MixtureBox}));
}

// Each level has a title of its own in its mode, and a cargo level's file
// states the time it is played with: the career level's of its number.
TEST(LevelCoverageTest, TitlesAreTheirOwnAndCargoTimesAreTheCareers) {
  // Titles are kept apart by mode, so a career level and a cargo level may share a name while two
  // levels of one mode may not.
  std::map<CurrentMode, std::set<std::string>> titles;
  for (const test::LevelCase& c : test::designedLevels()) {
    const LevelSpec& level = catalog().entry(c.mode, c.number).spec;
    EXPECT_TRUE(titles[c.mode].insert(level.name).second) << level.name << " twice";
    if (c.mode == CurrentMode::CargoMode) {
      const LevelSpec& career = catalog().entry(CurrentMode::CarrerMode, c.number).spec;
      EXPECT_EQ(level.timeLimitSeconds(), career.timeLimitSeconds()) << level.name;
    }
  }
}

// A parking level ends in a marked bay: its small finish lies inside the bay's lines.
// Every one of the thirty is designed, each with a name of its own.
TEST(LevelCoverageTest, EveryParkingLevelFinishesInsideAMarkedBayWithObstacles) {
  std::set<std::string> names;
  // Counts through all numbers of the mode instead of taking the list of designed levels, so each
  // slot is looked at whatever that list holds.
  for (int n = 1; n <= kLevelsPerMode; ++n) {
    const LevelSpec& level = catalog().entry(CurrentMode::ParkingMode, n).spec;
    EXPECT_FALSE(level.placeholder) << "parking level " << n << " is a practice track";
    EXPECT_TRUE(names.insert(level.name).second) << level.name << " twice";
    int hurdles = 0;
    for (const PropSpec& p : level.props) hurdles += p.hurdle;
    EXPECT_GE(hurdles, 2) << level.name;
    bool inBay = false;
    for (const TriggerSpec& finish : level.triggers) {
      if (finish.kind != TriggerType::Finish) continue;
      for (const PropSpec& bay : level.props) {
        if (bay.kind != PropKind::Bay) continue;
        // Turns the finish's centre into the bay's own frame by taking away the bay's position and
        // undoing its yaw. For a bay turned by 90 degrees, an offset of 1 along the world's x
        // becomes one of 1 along the bay's z, and is then held against the bay's length and not
        // its width.
        const engine::Vec3 local =
            engine::Quat::euler(0, bay.yaw, 0).inverse() * (finish.position - bay.position);
        // The centre's offset plus half the finish must not pass half the bay. With a bay 4 wide
        // and a finish 2 wide, an offset of 1 just fits, as 1 + 1 <= 2, and 1.1 does not. One bay
        // that holds the finish is enough.
        inBay = inBay || (std::abs(local.x) + finish.size.x / 2 <= bay.size.x / 2 &&
                          std::abs(local.z) + finish.size.z / 2 <= bay.size.z / 2);
      }
    }
    EXPECT_TRUE(inBay) << level.name;
  }
}

// --- The tutorial of career level 1 ---

TEST(LevelTutorialSceneTest, EachMessageHasAnOkButtonForItsNumber) {
  BuiltLevel level(catalog().entry(CurrentMode::CarrerMode, 1).spec);
  auto tutorials = level.all<game::GameTutorial>();
  ASSERT_EQ(tutorials.size(), 1u);
  game::GameTutorial& tutorial = *tutorials[0];
  ASSERT_FALSE(tutorial.Instruction.empty());
  ASSERT_TRUE(tutorial.MsgPanel);
  EXPECT_TRUE(tutorial.Instruction[0]->activeSelf()) << "the first message shows at the start";
  for (std::size_t i = 0; i < tutorial.Instruction.size(); ++i) {
    const int number = static_cast<int>(i) + 1;
    engine::GameObject* ok = tutorial.Instruction[i]->findChild("OK");
    ASSERT_NE(ok, nullptr);
    // The tutorial counts its messages from 1 while the list counts from 0, so x is 1 when
    // Instruction[0] is up. It has to match before the click, since confirming a message moves the
    // tutorial on.
    EXPECT_EQ(tutorial.x, number);
    ASSERT_TRUE(ok->getComponent<engine::Button>()->click()) << "message " << number;
    EXPECT_FALSE(tutorial.Instruction[i]->activeSelf());
    // The next message comes only after a delay, so time has to pass before its button is pressed.
    // The extra 0.1 carries the run safely past the end of the delay.
    level.engine().run(game::GameTutorial::kNextMessageDelay + 0.1);
  }
  EXPECT_EQ(tutorial.x, static_cast<int>(tutorial.Instruction.size()) + 1);
}

// --- The gameplay scene ---

TEST(GameplaySceneTest, TheControllerCarriesEveryLevelAndItsSettings) {
  test::LevelRun run;
  ASSERT_TRUE(run.start(CurrentMode::CargoMode, 4));
  game::VKT_GameController& c = *run.controller();
  EXPECT_EQ(c.PlayableLevels, designedLevelCount(assetsDir(), CurrentMode::CargoMode));
  for (CurrentMode mode : kLevelModes) {
    // Modes other than cargo and parking fall through to the career table, so a new entry in
    // kLevelModes would need a branch of its own here.
    const auto& table = mode == CurrentMode::CargoMode     ? c.CargoLevels
                        : mode == CurrentMode::ParkingMode ? c.ParkingLevels
                                                           : c.Levels;
    ASSERT_EQ(table.size(), static_cast<std::size_t>(kLevelsPerMode));
    for (int n = 1; n <= kLevelsPerMode; ++n) {
      // Level numbers start at 1 and the table at 0, so level 1 is read from index 0.
      const game::Level_Data& data = table[static_cast<std::size_t>(n - 1)];
      const LevelEntry& entry = catalog().entry(mode, n);
      ASSERT_TRUE(data.playerSpawnPoint) << modeTitle(mode) << " " << n;
      EXPECT_EQ(data.playerSpawnPoint->path(),
                "SpawnPoints/" + std::string(modeTitle(mode)) + "/" + std::to_string(n));
      // The spawn point stands where the file puts the vehicle, on the ground there.
      const LevelGround ground(entry.spec);
      EXPECT_TRUE(engine::nearlyEqual(data.playerSpawnPoint->transform().position(),
                                      ground.onSurface(entry.spec.spawn.position), 1e-3f));
      // The controller holds the limit split in two and the spec in seconds: 2 minutes and 30
      // seconds have to equal a limit of 150.
      EXPECT_EQ(data.Minutes * 60 + data.Seconds, entry.spec.timeLimitSeconds());
      EXPECT_EQ(data.isTrollyLevel, entry.spec.trolley);
      EXPECT_EQ(data._TrollyPropsType, entry.spec.load);
      EXPECT_EQ(data.isRain, entry.spec.rain);
      EXPECT_EQ(data.isWind, entry.spec.wind);
      EXPECT_EQ(data.isThunderStorm, entry.spec.thunder);
    }
  }
  // The sizes are asserted first because the loop below indexes both lists up to 11 and would read
  // past the end of a shorter one.
  ASSERT_EQ(c.allPlayers.size(), 12u);
  ASSERT_EQ(c.stuntPlayers.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_TRUE(c.allPlayers[i]->getComponent<game::Trolly>()) << "vehicle " << i;
    EXPECT_EQ(c.stuntPlayers[i]->getComponent<kits::VehicleController>()->currentMode,
              kits::VehicleMode::Stunt);
  }
  EXPECT_EQ(c.StuntLevels.size(), static_cast<std::size_t>(kStuntLevelCount));
  EXPECT_TRUE(c.StuntLevel.playerSpawnPoint);
  // The weather's objects and the sky they switch to: greyer and darker.
  EXPECT_TRUE(c.DirectionalLight->getComponent<engine::Light>());
  EXPECT_TRUE(c.RainyDirectionalLight->getComponent<engine::Light>());
  EXPECT_FALSE(c.RainyDirectionalLight->activeSelf());
  // Only the blue part of the sky's top is compared, against the default render settings, so
  // changing those defaults can upset this check too.
  EXPECT_LT(c.RainySky.skyTop.b, engine::RenderSettings{}.skyTop.b);
  EXPECT_EQ(c.SFX_Elements.BGMusicLoops.size(), 3u);
  for (const auto& loop : c.SFX_Elements.BGMusicLoops) {
    auto* source = loop->getComponent<engine::AudioSource>();
    EXPECT_TRUE(source && source->loop && source->clip && source->clip->length > 0);
  }
  EXPECT_TRUE(c.SFX_Elements.WaterBGMusicLoops && c.SFX_Elements.WaterBGMusicLoops->loop);
  EXPECT_TRUE(c.SFX_Elements.LevelCompleteSFX && c.SFX_Elements.LevelFailedSFX);
  ASSERT_TRUE(c.MainCamera);
  EXPECT_TRUE(c.MainCamera->gameObject().getComponent<engine::Camera>());
  EXPECT_TRUE(c.Game_Elements.hud);
  // The HUD's objective reads this level's own.
  const engine::Text* objective =
      c.Game_Elements.Objective->findChild("ObjectiveText")->getComponent<engine::Text>();
  EXPECT_EQ(objective->text, catalog().entry(CurrentMode::CargoMode, 4).spec.objective);
  // The level scene is the one at cargo 4's position.
  EXPECT_NE(run.engine().sceneByName("CargoLevel4"), nullptr);
  // The index is written out as a plain number, so adding or removing a scene ahead of this one in
  // the build order fails here.
  EXPECT_EQ(run.engine().sceneByName("CargoLevel4")->buildIndex(), 38);
}

// The terrain's look in pieces: the full looks together hold every cell of
// the collider's grid once, at its heights; the coarse looks sample the same
// points more sparsely and are drawn from further away each; every look's
// skirt hangs down its sides facing out.
TEST(TerrainPiecesTest, TileTheGridAndTheirCoarseLooksSampleIt) {
  LevelSpec spec;
  // The grid's size follows from the bounds and the cell size of 5: (130 + 100) / 5 = 46 cells
  // along x and (90 + 70) / 5 = 32 along z.
  spec.terrain = {-100, -70, 130, 90, 5, 2, 3, {}};  // 46 x 32 cells: pieces cut at the edges
  spec.roads.push_back({{{-90, 2, 0}, {120, 2, 10}}});
  const LevelGround ground(spec);
  const std::vector<TerrainPiece> pieces = terrainPieces(ground);
  ASSERT_EQ(pieces.size(), 3u * 2u);
  const TerrainSpec& t = ground.terrain();
  // Piece positions are measured from the terrain's lowest corner, so minX and minZ are added only
  // for the height lookup. With cells of 5, x = 15 gives 3 and lies on a grid line, while x = 12
  // gives 2.4 and does not.
  auto onGrid = [&](engine::Vec3 p) {
    const float c = p.x / t.cellSize, r = p.z / t.cellSize;
    return std::fabs(c - std::round(c)) < 1e-3f && std::fabs(r - std::round(r)) < 1e-3f &&
           std::fabs(p.y - ground.terrainHeight(t.minX + p.x, t.minZ + p.z)) < 1e-3f;
  };
  int topTriangles = 0;
  for (const TerrainPiece& piece : pieces) {
    SCOPED_TRACE(piece.name);
    ASSERT_EQ(piece.coarse.size(), static_cast<std::size_t>(kTerrainCoarseLooks));
    float lastFrom = 0;
    // Index 0 is the full look and the coarse ones follow in order of distance, which the tests on
    // k below depend on.
    std::vector<const engine::MeshData*> looks{&piece.look};
    for (const auto& [from, look] : piece.coarse) {
      EXPECT_GT(from, lastFrom);
      lastFrom = from;
      looks.push_back(&look);
    }
    // The mean of the full look's vertices serves as the middle for the coarse looks too. The sum
    // relies on a new Vec3 starting at zero.
    engine::Vec3 middle;
    for (engine::Vec3 p : piece.look.positions) middle += p;
    middle = middle / static_cast<float>(piece.look.positions.size());
    for (std::size_t k = 0; k < looks.size(); ++k) {
      const engine::MeshData& look = *looks[k];
      ASSERT_TRUE(look.valid());
      for (std::size_t i = 0; i + 2 < look.indices.size(); i += 3) {
        const engine::Vec3 a = look.positions[look.indices[i]],
                           b = look.positions[look.indices[i + 1]],
                           c = look.positions[look.indices[i + 2]];
        // The cross product points to the side from which the corners run clockwise. For a =
        // (0,0,0), b = (0,0,5) and c = (5,0,0) it is (0,25,0), which is straight up.
        const engine::Vec3 face = engine::Vec3::cross(b - a, c - a);
        // The threshold parts ground from skirt: ground may slope up to about 72 degrees, and a
        // skirt has a normal with y near 0. A ground triangle wound the wrong way has a negative
        // y, lands in the other branch and fails there.
        if (face.normalized().y > 0.3f) {
          // The ground: on the grid, facing up (clockwise from above).
          EXPECT_TRUE(onGrid(a) && onGrid(b) && onGrid(c)) << "look " << k;
          if (k == 0) ++topTriangles;
        } else {
          // A skirt: upright, facing away from the piece's middle.
          EXPECT_NEAR(face.normalized().y, 0, 1e-3f);
          // A positive dot product means the face looks the same way as the line from the piece's
          // middle to the triangle's centre, which is outwards.
          EXPECT_GT(engine::Vec3::dot(face, (a + b + c) / 3 - middle), 0) << "look " << k;
        }
      }
      if (k > 0) {
        EXPECT_LT(look.indices.size(), looks[k - 1]->indices.size()) << "coarser, smaller";
      }
    }
  }
  // Two triangles for each of the 46 x 32 cells make 2944. The grid check alone would not notice a
  // cell that is left out or drawn by two pieces; either one changes this sum.
  EXPECT_EQ(topTriangles, 46 * 32 * 2);
}

}  // namespace
}  // namespace content
