// What a driving vehicle sounds like: the engine's drone follows the
// revolutions, brakes squeal only under hard braking at speed, nitrous roars
// while boosting, and a hit is heard when damage jumps.

#include "kits/vehicle/vehicle_audio.h"

#include <gtest/gtest.h>

#include "kits/vehicle/vehicle_test_support.h"

namespace kits {
namespace {

// Drives a car through its input and damage fields and checks which of its audio sources play, and
// how. The constructor sets down the ground before spawning the car and takes the VehicleAudio the
// car already carries. Tests fetch a source by name, change the car, let time run and then read
// the source, so the sounds are checked as results of the car's state.
class VehicleAudioTest : public test::VehicleTest {
 protected:
  VehicleAudioTest() {
    makeGround();
    car = &spawn();
    audio = car->gameObject().getComponent<VehicleAudio>();
  }
  engine::AudioSource& source(const char* name) {
    return *car->gameObject()
                .findChild("All Audio Sources")
                ->findChild(name)
                ->getComponent<engine::AudioSource>();
  }

  VehicleController* car = nullptr;
  VehicleAudio* audio = nullptr;
};

TEST_F(VehicleAudioTest, TheEngineDroneRisesWithTheRevolutions) {
  ASSERT_NE(audio, nullptr) << "every vehicle template carries its sounds";
  engine::AudioSource& drone = source("EngineSound");
  EXPECT_TRUE(drone.isPlaying());
  EXPECT_TRUE(drone.loop);
  // The baseline, read before the throttle opens.
  const float idle = drone.pitch;
  car->input.throttle = 1;
  run(3);
  // Shows that the engine did rev up, so the pitch has something to follow.
  EXPECT_GT(car->engineRPM, car->minEngineRPM + 500);
  EXPECT_GT(drone.pitch, idle + 0.2f);
  EXPECT_LE(drone.pitch, VehicleAudio::kRedlinePitch);
  car->engineRunning = false;
  run(0.1);
  EXPECT_FALSE(drone.isPlaying()) << "a stopped engine is silent";
}

TEST_F(VehicleAudioTest, BrakesSquealOnlyWhenStoppingHardAtSpeed) {
  engine::AudioSource& squeal = source("BrakeSound");
  car->input.brake = 1;
  run(0.3);
  EXPECT_FALSE(squeal.isPlaying()) << "standing still (or reversing) makes no squeal";
  car->input = {};
  car->input.throttle = 1;
  run(5);
  // The margin of 10 keeps the car above the squeal speed during the short braking that follows.
  ASSERT_GT(car->speed, VehicleAudio::kSquealSpeed + 10);
  car->input = {};
  car->input.brake = 1;
  run(0.1);
  EXPECT_TRUE(squeal.isPlaying());
  run(6);
  EXPECT_FALSE(squeal.isPlaying()) << "quiet again once slow";
}

TEST_F(VehicleAudioTest, NitrousRoarsWhileBoostingAndAHitIsHeard) {
  engine::AudioSource& roar = source("NitrousSound");
  car->input.throttle = 1;
  car->input.boost = 1;
  run(0.5);
  ASSERT_TRUE(car->boosting);
  EXPECT_TRUE(roar.isPlaying());
  car->input.boost = 0;
  run(0.5);
  EXPECT_FALSE(roar.isPlaying());

  engine::AudioSource& hit = source("CrashSound");
  // What counts is the jump since the last look, so the damage is added in separate steps with
  // time between them.
  car->damage += VehicleAudio::kHitDamage / 2;
  run(0.05);
  EXPECT_EQ(hit.oneShotsPlaying(), 0) << "a scratch is not a hit";
  car->damage += VehicleAudio::kHitDamage * 5;
  run(0.05);
  // Has to stop the test on failure, because front() below needs an entry.
  ASSERT_EQ(hit.oneShotsPlaying(), 1);
  EXPECT_GT(hit.oneShots().front().volumeScale, 0.29f);
}

}  // namespace
}  // namespace kits
