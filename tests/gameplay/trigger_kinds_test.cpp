// What each kind of trigger volume does when the vehicle drives into it.

#include <optional>

#include "gameplay/trigger_fixture.h"

namespace game {
namespace {

using engine::Vec3;
using trigger_test::TriggerTest;

// The same point as the default position of trigger(), so a box made without a position is entered
// here, while one placed elsewhere needs its own coordinates.
constexpr Vec3 kInside{0, 1, 0};  // the centre of the fixture's boxes

class TriggerKindsTest : public TriggerTest {};

// Runs 2 modes, 14 kinds and 2 wrong tags, 56 passes in all. Each pass builds a fully wired
// trigger, drives a body in and out, and then checks that no effect of any kind has shown.
TEST_F(TriggerKindsTest, CollidersWithOtherTagsChangeNothing) {
  // Every kind, entered by bodies that are not what it reacts to: mud
  // patches react to "MudTrigger" only, everything else to "Player" only.
  engine::GameObject& shown = hiddenObject("Shown");  // every kind's particles, flags, cameras
  engine::GameObject& spawn = engine.createObject("Spawn");
  // Away from the origin, where lastSpawnPoint stands, so a respawn point that was moved by
  // mistake would be noticed.
  spawn.transform().setPosition({40, 0, 40});
  for (auto mode : {CurrentMode::CarrerMode, CurrentMode::OpenWorld}) {
    GameManager::Instance().currentmode = mode;
    // The bound is the highest kind number covered; a kind added with a higher number is tested
    // here only when the bound is raised.
    for (int kindNumber = 0; kindNumber <= 13; ++kindNumber) {
      const auto kind = static_cast<TriggerType>(kindNumber);
      // Each kind gets the tag that the other group reacts to: mud patches get "Player", and the
      // rest get "MudTrigger".
      const std::vector<std::string> tags =
          kind == TriggerType::MudPatch ? std::vector<std::string>{"Untagged", "Player"}
                                        : std::vector<std::string>{"Untagged", "MudTrigger"};
      for (const std::string& tag : tags) {
        SCOPED_TRACE("kind " + std::to_string(kindNumber) + ", tag " + tag + ", mode " +
                     std::string(toString(mode)));
        TriggerWork& work = trigger(kind);
        // All five references point at one hidden object, so a single activeSelf check further
        // down covers every particle effect and camera at once.
        for (auto* object : {&work.PickParticle, &work.CoinsPickParticles, &work.FinishParticles,
                             &work.CutsceneCamera, &work.FinishParticlesOP}) {
          *object = &shown;
        }
        work.PlayerSpawnposition = &spawn;
        work.ResetPosition = &spawn;
        // A fresh, active object stands for both the flag and the animal, so hiding either one
        // would show up in the same check.
        engine::GameObject& flag = engine.createObject("Flag");
        work.flag = &flag;
        work.animalProp = &flag;
        // Taken before the drive because a Ref turns false once its object is destroyed, which a
        // plain reference cannot tell.
        const engine::Ref<engine::GameObject> alive(work.gameObject());
        engine::GameObject& car = bareVehicle(tag);

        // At 10 units per second the body moves only 0.4 units in the two steps, so it is still
        // well inside the box when the overlap is reported.
        driveTo(car, kInside, {0, 0, 10});
        driveTo(car, kAway);
        // Outlasts the delayed removals, 1 s for a coin and 2 s for a check point, so a late
        // effect would be caught as well.
        run(3);

        // Fatal, because the checks below read through the trigger and would touch a destroyed
        // object.
        ASSERT_TRUE(alive) << "not destroyed";
        EXPECT_TRUE(volumeEnabled(work));
        EXPECT_TRUE(lookActive(work));
        EXPECT_TRUE(meshShown(work));
        EXPECT_TRUE(work.gameObject().activeSelf());
        EXPECT_TRUE(flag.activeSelf());
        EXPECT_FALSE(shown.activeSelf());
        EXPECT_FALSE(work.oncetime);
        EXPECT_DOUBLE_EQ(engine.timeScale(), 1);
        EXPECT_TRUE(controls->activeSelf());
        EXPECT_TRUE(level->MainCamera->gameObject().activeSelf());
        EXPECT_EQ(level->lastSpawnPoint->transform().position(), Vec3{});
        EXPECT_TRUE(level->Game_Elements.GarageButton->activeSelf());
        EXPECT_FALSE(level->SFX_Elements.WaterBGMusicLoops->isPlaying());
        EXPECT_EQ(level->CoinsCount, 0);
        const GameManager& state = GameManager::Instance();
        EXPECT_FALSE(state.dragIncrease);
        EXPECT_FALSE(state.isWaterEnter);
        EXPECT_FALSE(state.AutoBack);
        EXPECT_FALSE(state.GameStatus.has_value());
        EXPECT_TRUE(outcomes->reasons.empty());
        // Every pass uses the same spot, so this pass's objects are removed and one step is run
        // before the next box is put there.
        engine.destroy(work.gameObject());
        engine.destroy(car);
        engine.destroy(flag);
        run(0.02);
      }
    }
  }
}

TEST_F(TriggerKindsTest, ABarrierOpensOnceAndDisablesItsVolume) {
  TriggerWork& barrier = trigger(TriggerType::Barrier);
  barrier.BarrierOpenSound = clip("BarrierOpen");
  engine::GameObject& boom = barrier.gameObject().child(0);
  // The boom is inactive while its animation is set up, so automatic play is off and the clip is
  // in place before the component first becomes active.
  boom.setActive(false);
  auto& opening = boom.addComponent<engine::Animation>();
  opening.playAutomatically = false;
  auto swing = std::make_shared<engine::AnimationClip>();
  swing->name = "Open";
  // Two keys, one second apart: closed at 0 and turned 80 degrees about z at 1. The swing
  // therefore takes one second, and the 1.5 s run below sees it finished.
  swing->keys = {{0, {}, engine::Quat::identity(), {1, 1, 1}},
                 {1, {}, engine::Quat::euler(0, 0, 80), {1, 1, 1}}};
  opening.clip = swing;
  boom.setActive(true);
  engine::GameObject& car = bareVehicle();
  run(0.5);
  EXPECT_FALSE(opening.isPlaying()) << "closed until the vehicle comes";

  driveTo(car, kInside);
  EXPECT_TRUE(opening.isPlaying());
  EXPECT_FALSE(volumeEnabled(barrier));
  EXPECT_EQ(soundsPlayed(barrier), 1);
  run(1.5);
  EXPECT_FALSE(opening.isPlaying());
  EXPECT_NEAR(boom.transform().localEulerAngles().z, 80, 0.1f) << "open";

  // The volume was switched off by the first entry, so coming back must not start the swing again.
  driveTo(car, kAway);
  driveTo(car, kInside);
  EXPECT_FALSE(opening.isPlaying()) << "it opens only once";
}

TEST_F(TriggerKindsTest, ACheckPointMovesTheRepositionPointAndGoesAfterTwoSeconds) {
  TriggerWork& checkPoint = trigger(TriggerType::CheckPoint);
  engine::GameObject& spawn = engine.createObject("PlayerSpawnposition");
  // Position and heading both differ from those of the fixture's respawn point, so the checks
  // below show that the whole pose is taken over, not just the place.
  spawn.transform().setPosition({12, 2, 80});
  spawn.transform().setRotation(engine::Quat::euler(0, 90, 0));
  checkPoint.PlayerSpawnposition = &spawn;
  checkPoint.PickParticle = &hiddenObject("PickParticle");
  checkPoint.CheckPoint = clip("CheckPoint");
  const engine::Ref<engine::GameObject> alive(checkPoint.gameObject());
  engine::GameObject& car = bareVehicle();

  driveTo(car, kInside);
  const engine::Transform& spawnPoint = level->lastSpawnPoint->transform();
  EXPECT_TRUE(engine::nearlyEqual(spawnPoint.position(), {12, 2, 80}));
  EXPECT_NEAR(spawnPoint.eulerAngles().y, 90, 0.01f);
  EXPECT_FALSE(meshShown(checkPoint));
  EXPECT_FALSE(lookActive(checkPoint));
  EXPECT_TRUE(checkPoint.PickParticle->activeSelf());
  EXPECT_EQ(soundsPlayed(checkPoint), 1);

  // The drive has used 0.04 s, so this reaches 1.94 s, just short of the 2 s removal; the next 0.2
  // s passes it at 2.14 s.
  run(1.9);
  EXPECT_TRUE(alive);
  run(0.2);
  EXPECT_FALSE(alive) << "removed 2 s after the vehicle passed";
}

// In the open world the same kind hides its look and shows its particles, but neither moves the
// respawn point nor destroys itself. Activating the object again brings it back to its first
// state.
TEST_F(TriggerKindsTest, AnOpenWorldCheckPointStaysAndReArmsWhenEnabledAgain) {
  GameManager::Instance().currentmode = CurrentMode::OpenWorld;
  TriggerWork& checkPoint = trigger(TriggerType::CheckPoint);
  engine::GameObject& spawn = engine.createObject("PlayerSpawnposition");
  spawn.transform().setPosition({12, 2, 80});
  checkPoint.PlayerSpawnposition = &spawn;
  checkPoint.PickParticle = &hiddenObject("PickParticle");
  const engine::Ref<engine::GameObject> alive(checkPoint.gameObject());
  engine::GameObject& car = bareVehicle();

  driveTo(car, kInside);
  EXPECT_FALSE(lookActive(checkPoint));
  EXPECT_TRUE(checkPoint.PickParticle->activeSelf());
  EXPECT_EQ(level->lastSpawnPoint->transform().position(), Vec3{})
      << "the open world keeps its own respawn points";
  // Longer than the 2 s after which a check point in a level is gone.
  run(3);
  ASSERT_TRUE(alive);

  // Switched off by hand so that the check below proves that activation turns the volume on. The
  // object then goes inactive and active again, since the trigger re-arms when it is enabled.
  checkPoint.gameObject().getComponent<engine::BoxCollider>()->setEnabled(false);
  checkPoint.gameObject().setActive(false);
  checkPoint.gameObject().setActive(true);
  EXPECT_TRUE(lookActive(checkPoint));
  EXPECT_TRUE(meshShown(checkPoint));
  EXPECT_FALSE(checkPoint.PickParticle->activeSelf());
  EXPECT_TRUE(volumeEnabled(checkPoint));
}

TEST_F(TriggerKindsTest, AResetVolumeRepositionsAtTheLastCheckPointPassed) {
  engine::GameObject& car = bareVehicle();
  // Repositioning works on the level controller's player and body, which bareVehicle does not set,
  // so both are assigned here.
  level->player = &car;
  level->rb = car.getComponent<engine::Rigidbody>();
  // The level start, the check point and its spawn position are three different places, so the
  // final position shows which one the reset used.
  level->lastSpawnPoint->transform().setPosition({0, 1, -100});  // the level's start
  TriggerWork& checkPoint = trigger(TriggerType::CheckPoint, {0, 1, 0});
  engine::GameObject& spawn = engine.createObject("PlayerSpawnposition");
  spawn.transform().setPosition({30, 1, 20});
  spawn.transform().setRotation(engine::Quat::euler(0, 45, 0));
  checkPoint.PlayerSpawnposition = &spawn;
  TriggerWork& reset = trigger(TriggerType::ResetPos, {0, 1, 50});
  reset.WaterSplashSound = clip("Splash");

  // The check point has to be passed first: it stores its spawn pose in lastSpawnPoint, and the
  // reset volume then puts the vehicle there.
  driveTo(car, {0, 1, 0});
  driveTo(car, {0, 1, 50});
  EXPECT_EQ(soundsPlayed(reset), 1);
  EXPECT_TRUE(engine::nearlyEqual(car.transform().position(), {30, 1, 20}, 1e-3f))
      << "at the checkpoint's spawn position, not the level start";
  EXPECT_NEAR(car.transform().eulerAngles().y, 45, 0.01f);

  // The reset moved the vehicle out of the box, so this counts as a new entry. The first 1 s
  // splash is still playing 0.04 s later, which is why the count of playing sounds reads 2.
  driveTo(car, {0, 1, 50});
  EXPECT_EQ(soundsPlayed(reset), 2) << "a reset volume fires on every entry";
  EXPECT_TRUE(engine::nearlyEqual(car.transform().position(), {30, 1, 20}, 1e-3f));
}

// Covers the whole course of a speed camera: on entry it slows time, swaps cameras, takes one
// photo and shows it on the HUD; after 0.7 s of game time it undoes all but the photo, and it does
// not fire again.
TEST_F(TriggerKindsTest, ASpeedCameraSlowsTheGameForSevenTenthsOfAGameSecondOnce) {
  TriggerWork& cctv = trigger(TriggerType::CCTV);
  // The listener, like the view camera below, starts disabled so that the test can see the trigger
  // switch it on and later off.
  auto& listener = cctv.gameObject().addComponent<engine::AudioListener>();
  listener.setEnabled(false);
  engine::GameObject& lens = cctv.gameObject().child(0);
  // The photo is taken from the trigger's first child: the snapshot component there renders
  // through the camera beside it, while CCTC_Cam is the separate view shown during the slow
  // motion.
  auto& photoCamera = lens.addComponent<engine::Camera>();
  auto& snapshot = lens.addComponent<SnapshotCamera>();
  snapshot.snapCam = &photoCamera;
  auto& view = engine.createObject("CCTC_Cam").addComponent<engine::Camera>();
  view.setEnabled(false);
  cctv.CCTC_Cam = &view;
  cctv.CameraCaptureSound = clip("Capture");
  engine::RawImage& image = *level->Game_Elements.CameraImage;
  engine::GameObject& playerCamera = level->MainCamera->gameObject();
  engine::GameObject& car = bareVehicle();

  driveTo(car, kInside);
  EXPECT_DOUBLE_EQ(engine.timeScale(), 0.3);
  EXPECT_TRUE(cctv.oncetime);
  EXPECT_EQ(soundsPlayed(cctv), 1);
  EXPECT_TRUE(listener.enabled());
  EXPECT_TRUE(view.enabled());
  EXPECT_FALSE(playerCamera.activeSelf());
  EXPECT_TRUE(image.gameObject().activeSelf());
  EXPECT_TRUE(image.gameObject().child(0).activeSelf());
  // Fatal because the next lines read the target, which must exist once the photo has been taken.
  ASSERT_TRUE(snapshot.activeTarget());
  EXPECT_EQ(snapshot.activeTarget()->renderCount, 1);
  EXPECT_EQ(image.texture, snapshot.activeTarget()->name) << "the HUD shows the photo";

  // 0.7 s of game time at 0.3 is about 2.33 s of real time.
  const double enteredAt = engine.clock().time() - 0.3 * engine::Clock::kFixedDeltaTime;
  // After the entry step, the second step of driveTo already ran slowed and added 0.02 x 0.3 =
  // 0.006 s. These 2.2 s add 0.66, giving 0.666 s of game time, still under 0.7; the 0.2 s that
  // follow add 0.06 and reach 0.726.
  run(2.2);
  EXPECT_LT(engine.clock().time() - enteredAt, 0.7);
  EXPECT_DOUBLE_EQ(engine.timeScale(), 0.3);
  EXPECT_FALSE(playerCamera.activeSelf());
  run(0.2);
  EXPECT_DOUBLE_EQ(engine.timeScale(), 1);
  EXPECT_FALSE(listener.enabled());
  EXPECT_FALSE(view.enabled());
  EXPECT_FALSE(image.gameObject().activeSelf());
  EXPECT_FALSE(image.gameObject().child(0).activeSelf());
  EXPECT_TRUE(playerCamera.activeSelf());

  // The oncetime flag set on the first entry must hold: no slow motion, no second render and no
  // camera swap.
  driveTo(car, kAway);
  driveTo(car, kInside);
  EXPECT_DOUBLE_EQ(engine.timeScale(), 1) << "each camera fires once";
  EXPECT_EQ(snapshot.activeTarget()->renderCount, 1);
  EXPECT_TRUE(playerCamera.activeSelf());
}

TEST_F(TriggerKindsTest, ALandslideDropsItsStones) {
  TriggerWork& slide = trigger(TriggerType::Stone);
  slide.LandSlidingSound = clip("LandSliding");
  std::vector<engine::Rigidbody*> bodies;
  engine::GameObject& single = engine.createObject("Stone");
  engine::GameObject& group = engine.createObject("StoneGroup");
  engine::GameObject& inGroup = group.createChild("Stone");
  for (engine::GameObject* stone : {&single, &inGroup}) {
    // The z offset is 0 for the first stone and 5 for the second, which keeps the spheres apart,
    // and x = 30 keeps both clear of the vehicle.
    stone->transform().setPosition({30, 20, static_cast<float>(bodies.size()) * 5});
    stone->addComponent<engine::SphereCollider>();
    auto& body = stone->addComponent<engine::Rigidbody>();
    // A kinematic body ignores gravity, which is what holds the stones up; releasing them means
    // clearing this flag.
    body.setKinematic(true);
    bodies.push_back(&body);
  }
  // Three sorts of entry the trigger has to cope with: a stone with its own body, a group whose
  // child has the body, and an empty slot.
  slide.Stones = {&single, &group, nullptr};
  engine::GameObject& warning = hiddenObject("LandSlidingImage");
  warning.addComponent<engine::RectTransform>();
  level->LandSlidingImage = &warning.addComponent<engine::Image>();
  engine::GameObject& car = bareVehicle();
  run(0.5);
  EXPECT_FLOAT_EQ(single.transform().position().y, 20) << "held until the vehicle comes";

  driveTo(car, kInside);
  EXPECT_FALSE(volumeEnabled(slide));
  EXPECT_EQ(soundsPlayed(slide), 1);
  for (engine::Rigidbody* body : bodies) EXPECT_FALSE(body->isKinematic());
  EXPECT_TRUE(warning.activeSelf()) << "the level shows its landslide warning";
  // A free fall of half a second at 9.81 units per second squared covers about 1.2 units, so a
  // stone released at 20 is near 18.8 and clearly below 19.
  run(0.5);
  EXPECT_LT(single.transform().position().y, 19);
  EXPECT_LT(inGroup.transform().position().y, 19);
}

TEST_F(TriggerKindsTest, ACoinAddsAHundredOnceAndGoesAfterASecond) {
  TriggerWork& coin = trigger(TriggerType::Coins);
  coin.CoinsCollect = clip("Coin");
  coin.CoinsPickParticles = &hiddenObject("CoinsPickParticles");
  const engine::Ref<engine::GameObject> alive(coin.gameObject());
  engine::GameObject& car = bareVehicle();
  // Waits 20 units to the side of the first car so that the two bodies do not collide before they
  // are needed.
  engine::GameObject& second = bareVehicle("Player", {20, 1, -60});

  driveTo(car, kInside);
  EXPECT_EQ(level->CoinsCount, 100);
  EXPECT_FALSE(lookActive(coin));
  EXPECT_TRUE(coin.CoinsPickParticles->activeSelf());
  EXPECT_EQ(soundsPlayed(coin), 1);
  driveTo(second, {0, 1, 3});  // another "Player" collider in the same second
  EXPECT_EQ(level->CoinsCount, 100) << "a coin counts once";

  // Both drives together took 0.08 s, so this ends at 0.98 s, before the coin's removal at 1 s;
  // the next 0.2 s goes past it.
  run(0.9);
  EXPECT_TRUE(alive);
  run(0.2);
  EXPECT_FALSE(alive);
}

// The finish acts on several parties at once: the game state brakes the vehicle, the controls
// disappear, the nitrous is barred, and the recorder receives exactly one outcome.
TEST_F(TriggerKindsTest, TheFinishStopsTheVehicleAndCompletesTheLevel) {
  TriggerWork& finish = trigger(TriggerType::Finish);
  finish.FinishParticles = &hiddenObject("FinishParticles");
  finish.FinishParticleSound = clip("Finish");
  engine::GameObject& car = bareVehicle();

  driveTo(car, kInside);
  const GameManager& state = GameManager::Instance();
  EXPECT_TRUE(state.dragIncrease);
  EXPECT_FALSE(controls->activeSelf());
  // The recorder keeps each index passed to OnLevelCheck, and 0 means completed. Comparing the
  // whole vector also rules out a second report.
  EXPECT_EQ(outcomes->reasons, std::vector<int>{0}) << "completed";
  EXPECT_FALSE(state.GameStatus.has_value()) << "not lost";
  EXPECT_FALSE(volumeEnabled(finish));
  EXPECT_TRUE(finish.FinishParticles->activeSelf());
  EXPECT_EQ(soundsPlayed(finish), 1);
  EXPECT_FALSE(level->canNos) << "the nitrous is over for good";

  // The volume is off by now, so driving in again must not report another outcome.
  driveTo(car, kAway);
  driveTo(car, kInside);
  EXPECT_EQ(outcomes->reasons.size(), 1u) << "the finish fires once";
}

// One mode and whether deep water ends the run in it; the flag drives the status, outcome and
// controls checks alike.
struct WaterCase {
  CurrentMode mode;
  bool loses;
};
void PrintTo(const WaterCase& c, std::ostream* os) { *os << toString(c.mode); }

// The parameter comes in through WithParamInterface because the fixture already derives from
// ::testing::Test, and TestWithParam would bring in a second copy of that base.
class DeepWaterTest : public TriggerKindsTest, public ::testing::WithParamInterface<WaterCase> {};

TEST_P(DeepWaterTest, LosesALevelAtOnceButOnlySplashesInTheOpenWorld) {
  const WaterCase& c = GetParam();
  GameManager::Instance().currentmode = c.mode;
  TriggerWork& water = trigger(TriggerType::Water);
  water.WaterSplashSound = clip("Splash");
  engine::GameObject& car = bareVehicle();

  driveTo(car, kInside);
  EXPECT_EQ(soundsPlayed(water), 1);
  // An empty GameStatus compares unequal to kLoose, so in the open world both sides are false and
  // the check holds without a status.
  EXPECT_EQ(GameManager::Instance().GameStatus == GameManager::kLoose, c.loses);
  EXPECT_EQ(outcomes->reasons.size(), c.loses ? 1u : 0u);
  EXPECT_EQ(controls->activeSelf(), !c.loses);
  EXPECT_TRUE(volumeEnabled(water)) << "water keeps its volume";

  driveTo(car, kAway);
  driveTo(car, kInside);
  // The three drives take 0.12 s in all, so the first 1 s splash is still playing and is counted
  // together with the second.
  EXPECT_EQ(soundsPlayed(water), 2) << "it splashes on every entry";
}

INSTANTIATE_TEST_SUITE_P(Modes, DeepWaterTest,
                         ::testing::Values(WaterCase{CurrentMode::CarrerMode, true},
                                           WaterCase{CurrentMode::CargoMode, true},
                                           WaterCase{CurrentMode::Stunt, true},
                                           WaterCase{CurrentMode::OpenWorld, false}),
                         [](const auto& info) { return std::string(toString(info.param.mode)); });

TEST_F(TriggerKindsTest, AStuntCoinCountsAndStaysWithItsVolumeOff) {
  // A coin adds 100 to the level's count whatever its CoinsToCollect, with one exception: in the
  // open world a value above zero keeps it out of that count. Hence 50 still gives 100 in Stunt
  // but 0 in OpenWorld.
  const struct {
    CurrentMode mode;
    int coinsToCollect;
    int levelCoins;
  } cases[] = {
      {CurrentMode::CarrerMode, 0, 100},
      {CurrentMode::Stunt, 50, 100},
      {CurrentMode::OpenWorld, 0, 100},
      {CurrentMode::OpenWorld, 50, 0},  // the open world's own coins take these
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(toString(c.mode)) + " " + std::to_string(c.coinsToCollect));
    GameManager::Instance().currentmode = c.mode;
    // The controller is shared by all the passes, so the count starts from zero each time;
    // otherwise the second case would see 200.
    level->CoinsCount = 0;
    TriggerWork& coin = trigger(TriggerType::CoinsStunt);
    coin.CoinsToCollect = c.coinsToCollect;
    coin.CoinsCollect = clip("Coin");
    coin.CoinsPickParticles = &hiddenObject("CoinsPickParticles");
    // The coin's own magnet component has to go off with the volume and the mesh, or a collected
    // coin could still be acted on by it.
    auto& magnet = coin.gameObject().addComponent<CheckMagnet>();
    const engine::Ref<engine::GameObject> alive(coin.gameObject());
    engine::GameObject& car = bareVehicle();

    driveTo(car, kInside);
    EXPECT_EQ(level->CoinsCount, c.levelCoins);
    EXPECT_EQ(soundsPlayed(coin), 1);
    EXPECT_TRUE(coin.CoinsPickParticles->activeSelf());
    EXPECT_FALSE(volumeEnabled(coin));
    EXPECT_FALSE(meshShown(coin));
    EXPECT_FALSE(magnet.enabled());
    // Twice the 1 s after which an ordinary coin is destroyed.
    run(2);
    EXPECT_TRUE(alive) << "stunt coins are not destroyed";

    if (c.mode == CurrentMode::OpenWorld) {
      // Going inactive and active again is how an open-world coin returns: the volume, mesh and
      // magnet switched off on pickup must all be back on.
      coin.gameObject().setActive(false);
      coin.gameObject().setActive(true);
      EXPECT_TRUE(volumeEnabled(coin));
      EXPECT_TRUE(meshShown(coin));
      EXPECT_TRUE(magnet.enabled());
    }
    engine.destroy(coin.gameObject());
    engine.destroy(car);
    run(0.02);
  }
}

TEST_F(TriggerKindsTest, AMagnetSwitchesTheVehiclesMagnetOn) {
  engine::GameObject& car = bareVehicle();
  auto& holder = car.addComponent<PlayerMagnetInstance>();
  // The trigger is given no reference to the vehicle's holder, so the static instance must already
  // point at this one before the drive.
  ASSERT_EQ(PlayerMagnetInstance::instance.get(), &holder);
  TriggerWork& magnet = trigger(TriggerType::Magnet);
  magnet.MagnetCollect = clip("Magnet");

  driveTo(car, kInside);
  EXPECT_TRUE(holder.isMagnet);
  EXPECT_FALSE(magnet.gameObject().activeSelf());

  // Disabling and enabling the holder is enough to drop the magnet, so its effect does not survive
  // a vehicle being switched off and on.
  holder.setEnabled(false);
  holder.setEnabled(true);
  EXPECT_FALSE(holder.isMagnet) << "a repositioned vehicle starts without the magnet";
}

TEST_F(TriggerKindsTest, AChallengeEndFinishesAndReArmsAfterFiveSeconds) {
  // The two flags choose the effects: the vehicle is braked only when both are false, and the
  // animal is hidden only for a hunt. The sound, the particles, the flag and the garage button
  // behave the same in all three cases.
  const struct {
    const char* name;
    bool isHunt, justTrigger;
    bool brakes;
  } cases[] = {
      {"a drive", false, false, true},
      {"a plain trigger", false, true, false},
      {"a hunt", true, false, false},
  };
  GameManager::Instance().currentmode = CurrentMode::OpenWorld;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case leaves dragIncrease set, which would fail the two cases that expect no
    // braking. The garage button likewise stays off after each pass and is shown again below.
    GameManager::Instance().dragIncrease = false;
    engine::GameObject& garage = *level->Game_Elements.GarageButton;
    garage.setActive(true);
    TriggerWork& end = trigger(TriggerType::ChallangeCompleted);
    end.isHunt = c.isHunt;
    end.justTrigger = c.justTrigger;
    end.FinishParticleSoundOP = clip("Done");
    end.FinishParticlesOP = &hiddenObject("FinishParticlesOP");
    end.flag = &engine.createObject("Flag");
    end.animalProp = &engine.createObject("Animal");
    engine::GameObject& car = bareVehicle();

    driveTo(car, kInside);
    EXPECT_FALSE(garage.activeSelf());
    EXPECT_EQ(soundsPlayed(end), 1);
    EXPECT_FALSE(volumeEnabled(end));
    EXPECT_TRUE(end.FinishParticlesOP->activeSelf());
    EXPECT_FALSE(end.flag->activeSelf());
    EXPECT_EQ(end.animalProp->activeSelf(), !c.isHunt);
    EXPECT_EQ(GameManager::Instance().dragIncrease, c.brakes);
    driveTo(car, kAway);  // a vehicle still inside would fire it again once re-armed

    // With the two drives this makes 4.93 s, just short of the 5 s re-arming; the following 0.2 s
    // brings it to 5.13 s.
    run(4.85);
    EXPECT_FALSE(volumeEnabled(end));
    run(0.2);
    EXPECT_TRUE(volumeEnabled(end));
    EXPECT_FALSE(end.FinishParticlesOP->activeSelf());
    EXPECT_TRUE(end.flag->activeSelf());
    EXPECT_FALSE(garage.activeSelf()) << "no remote configuration: the garage button stays off";

    // Enabled again (the open world shows it for the next challenge).
    end.animalProp->setActive(false);
    end.gameObject().setActive(false);
    end.gameObject().setActive(true);
    // The animal was hidden by hand in every case, so its return here is the work of enabling the
    // trigger, not of the five-second timer.
    EXPECT_TRUE(end.animalProp->activeSelf());
    EXPECT_TRUE(end.flag->activeSelf());
    engine.destroy(end.gameObject());
    engine.destroy(car);
    run(0.02);
  }
}

// Drives through a challenge end twice, once with the remote flag on and once with it off; the
// button is hidden at once in both passes, and only the flag decides whether it comes back.
TEST_F(TriggerKindsTest, TheGarageButtonReturnsFiveSecondsLaterWhenTheRemoteFlagAllows) {
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "allowed" : "not allowed");
    engine::GameObject& storeObject = engine.createObject("RemoteConfigManager");
    auto& store = storeObject.addComponent<config::RemoteConfigManager>();
    store.setEnabled(false);  // no fetch: the scene's values stand
    config::RemoteConfigVariable garageFlag;
    garageFlag.placeholderName = config::AD_Placeholders::IsGarageBtn;
    garageFlag.boolValue = allowed;
    store.remoteConfigVariables = {garageFlag};
    // Makes sure that the trigger will read this pass's store; in the second pass the static
    // instance must have moved on from the store destroyed at the end of the first.
    ASSERT_EQ(config::RemoteConfigManager::Instance.get(), &store);
    GameManager::Instance().currentmode = CurrentMode::OpenWorld;
    engine::GameObject& garage = *level->Game_Elements.GarageButton;
    garage.setActive(true);
    TriggerWork& end = trigger(TriggerType::ChallangeCompleted);
    engine::GameObject& car = bareVehicle();

    driveTo(car, kInside);
    EXPECT_FALSE(garage.activeSelf());
    driveTo(car, kAway);
    // Ends at 4.93 s like the challenge test above, so the button must still be hidden even when
    // the flag allows it.
    run(4.85);
    EXPECT_FALSE(garage.activeSelf());
    run(0.2);
    EXPECT_EQ(garage.activeSelf(), allowed);
    engine.destroy(end.gameObject());
    engine.destroy(car);
    // The store goes too, so that the next pass can register its own with the opposite flag value.
    engine.destroy(storeObject);
    run(0.02);
  }
}

}  // namespace
}  // namespace game
