// The triggers that act on the vehicle itself (water spray, mud, the cargo
// delivery spot, the handbrake volume) and the brake lights, with a vehicle
// of the shipped catalog on flat ground.

#include "gameplay/brake_light_enable_disable.h"
#include "gameplay/speed_reduce.h"
#include "gameplay/trigger_fixture.h"

namespace game {
namespace {

using engine::Vec3;
using trigger_test::TriggerTest;

// Centre of the volumes built around the origin. Driving to kInside and then to kAway gives one
// entry and one exit.
constexpr Vec3 kInside{0, 1, 0};

class TriggerVehicleTest : public TriggerTest {
 protected:
  TriggerVehicleTest() { makeGround(); }

  // The child has to exist under "Effects", because the lookup result is dereferenced directly.
  static engine::GameObject& effect(kits::VehicleController& car, const char* name) {
    return *car.gameObject().findChild(std::string("Effects/") + name);
  }
  bool waterLoopPlaying() const { return level->SFX_Elements.WaterBGMusicLoops->isPlaying(); }
};

TEST_F(TriggerVehicleTest, RoadWaterSpraysAboveFiveKmhAndTheExitClearsIt) {
  // 5 km/h is about 1.4 m/s, so 3 m/s sprays and 1 m/s does not. Speed decides the particles
  // alone: the sound loop and the flag are expected in every row.
  const struct {
    float metresPerSecond;
    bool sprays;
  } cases[] = {{10, true}, {3, true}, {1, false}};  // 36, 10.8 and 3.6 km/h
  kits::VehicleController& car = vehicle();
  TriggerWork& water = trigger(TriggerType::RoadWater, {0, 1, 0}, {8, 4, 8});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.metresPerSecond) + " m/s");
    driveTo(car.gameObject(), kInside, {0, 0, c.metresPerSecond});
    EXPECT_EQ(effect(car, "WaterParticles").activeSelf(), c.sprays);
    EXPECT_TRUE(waterLoopPlaying());
    EXPECT_TRUE(GameManager::Instance().isWaterEnter);
    EXPECT_TRUE(volumeEnabled(water)) << "road water fires on every entry";

    // Leaving has to undo everything even in the slow row, where no particles were shown. The next
    // row then starts from a clean state.
    driveTo(car.gameObject(), kAway);
    EXPECT_FALSE(effect(car, "WaterParticles").activeSelf());
    EXPECT_FALSE(waterLoopPlaying());
    EXPECT_FALSE(GameManager::Instance().isWaterEnter);
  }
}

TEST_F(TriggerVehicleTest, MudReactsToTheWheelsTriggerAboveFiveKmhAndSetsNoFlag) {
  const struct {
    float metresPerSecond;
    bool splashes;
  } cases[] = {{10, true}, {1, false}};
  kits::VehicleController& car = vehicle();
  trigger(TriggerType::MudPatch, {0, 1, 0}, {8, 4, 8});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.metresPerSecond) + " m/s");
    driveTo(car.gameObject(), kInside, {0, 0, c.metresPerSecond});
    EXPECT_EQ(effect(car, "MudParticles").activeSelf(), c.splashes);
    EXPECT_TRUE(waterLoopPlaying());
    EXPECT_FALSE(GameManager::Instance().isWaterEnter);

    driveTo(car.gameObject(), kAway);
    EXPECT_FALSE(effect(car, "MudParticles").activeSelf());
    EXPECT_FALSE(waterLoopPlaying());
  }

  // Without its "MudTrigger" collider the vehicle's body alone does nothing.
  car.gameObject().findChild("MudTrigger")->setActive(false);
  // 10 m/s made mud fly in the first row, so speed cannot be the reason that nothing happens now.
  driveTo(car.gameObject(), kInside, {0, 0, 10});
  EXPECT_FALSE(effect(car, "MudParticles").activeSelf());
  EXPECT_FALSE(waterLoopPlaying());
}

TEST_F(TriggerVehicleTest, TheDeliverySpotReversesTheVehicleForFourSecondsThenCompletes) {
  GameManager::Instance().currentmode = CurrentMode::CargoMode;
  kits::VehicleController& car = vehicle();
  TriggerWork& spot = trigger(TriggerType::AttachTrolly);
  engine::GameObject& place = engine.createObject("ResetPosition");
  place.transform().setPosition({40, 1, 40});
  // Turned to face -z, so that backing away moves the vehicle towards +z. A vehicle driving
  // forwards would lower z and fail the check on the distance reversed.
  place.transform().setRotation(engine::Quat::euler(0, 180, 0));  // facing -z
  spot.ResetPosition = &place;
  spot.CutsceneCamera = &hiddenObject("CutsceneCamera");
  spot.FinishParticles = &hiddenObject("FinishParticles");
  engine::GameObject& playerCamera = level->MainCamera->gameObject();
  engine::Transform& body = car.transform();

  // Arrives at 12 m/s, so the low speed checked below shows that the spot took the vehicle's
  // motion away as it moved it.
  driveTo(car.gameObject(), kInside, {0, 0, 12});
  EXPECT_LT(Vec3::distance(body.position(), {40, 1, 40}), 0.5f) << "put on the spot";
  EXPECT_NEAR(body.eulerAngles().y, 180, 1);
  EXPECT_LT(car.rigidbody()->velocity().length(), 1) << "stopped first";
  EXPECT_FALSE(volumeEnabled(spot));
  EXPECT_FALSE(controls->activeSelf());
  EXPECT_TRUE(spot.CutsceneCamera->activeSelf());
  EXPECT_FALSE(playerCamera.activeSelf());
  EXPECT_TRUE(GameManager::Instance().AutoBack);

  // 3.8 s is still inside the four seconds of reversing; the 0.3 s further down crosses the end at
  // about 4.1 s.
  run(3.8);
  EXPECT_TRUE(GameManager::Instance().AutoBack);
  // appliedInput is what the controller acts on, as opposed to the player's input, and direction
  // -1 turns that throttle into reverse.
  EXPECT_FLOAT_EQ(car.appliedInput.throttle, 0.7f);
  EXPECT_EQ(car.direction, -1);
  EXPECT_GT(body.position().z - 40, 1) << "reversed along +z, away from where it faces";
  EXPECT_TRUE(outcomes->reasons.empty()) << "not complete yet";

  run(0.3);
  EXPECT_FALSE(GameManager::Instance().AutoBack);
  EXPECT_FALSE(spot.CutsceneCamera->activeSelf());
  EXPECT_TRUE(playerCamera.activeSelf());
  EXPECT_TRUE(spot.FinishParticles->activeSelf());
  // The cameras swap back at the end, but the driving controls stay hidden because the level is
  // over.
  EXPECT_FALSE(controls->activeSelf());
  // One entry with the value 0: the completion is reported a single time.
  EXPECT_EQ(outcomes->reasons, std::vector<int>{0});
}

TEST_F(TriggerVehicleTest, TheHandbrakeVolumePullsThePlayersHandbrakeOnly) {
  kits::VehicleController& car = vehicle();
  engine::GameObject& volumeObject = engine.createObject("SpeedReduce");
  volumeObject.transform().setPosition(kInside);
  auto& volume = volumeObject.addComponent<engine::BoxCollider>();
  volume.setTrigger(true);
  volume.setSize({8, 4, 8});
  volumeObject.addComponent<SpeedReduce>();

  engine::GameObject& body = *car.gameObject().findChild("Body");
  // Without the tag on "Body", the vehicle still enters with its other colliders, such as the mud
  // trigger, and these must not pull the handbrake.
  body.setTag("Untagged");
  driveTo(car.gameObject(), kInside, {0, 0, 5});
  EXPECT_FLOAT_EQ(car.input.handbrake, 0) << "its wheels' mud trigger is not the player";

  // Leaves the volume first, so that the second drive in is a new entry with the tag restored.
  driveTo(car.gameObject(), kAway);
  body.setTag("Player");
  driveTo(car.gameObject(), kInside, {0, 0, 5});
  EXPECT_FLOAT_EQ(car.input.handbrake, 1);
}

TEST_F(TriggerVehicleTest, BrakeLightsFollowTheBrakeAndHandbrake) {
  // The rows share one vehicle and run in order, so the last row also checks that the lamps go out
  // again. 0.01 shows that the lightest touch of the brake counts.
  const struct {
    float brake, handbrake;
    bool lit;
  } cases[] = {
      {0, 0, false}, {0.5f, 0, true}, {0.01f, 0, true}, {0, 1, true}, {1, 1, true}, {0, 0, false},
  };
  kits::VehicleController& car = vehicle({0, 1, 0});
  engine::GameObject& lights = *car.gameObject().findChild("BrakeLights");
  lights.addComponent<BrakeLightEnableDisable>();
  // The component sits on the parent and the lamps are its child, so hiding the lamps leaves the
  // object that carries the component active.
  engine::GameObject& lamps = lights.child(0);
  for (const auto& c : cases) {
    SCOPED_TRACE("brake " + std::to_string(c.brake) + ", handbrake " + std::to_string(c.handbrake));
    car.input.brake = c.brake;
    car.input.handbrake = c.handbrake;
    run(0.04);
    EXPECT_EQ(lamps.activeSelf(), c.lit);
  }

  // A finished stunt holds the handbrake whatever the player does.
  car.currentMode = kits::VehicleMode::Stunt;
  // Brake and handbrake are cleared, so the lamps can be lit only through the finished stunt.
  car.input = {};
  GameManager::Instance().dragIncrease = true;
  run(0.04);
  EXPECT_TRUE(lamps.activeSelf());
}

}  // namespace
}  // namespace game
