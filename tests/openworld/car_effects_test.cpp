// The vehicle's own effects (CarHandler) on a vehicle built as the game
// builds its templates: the mud splashes follow the speed while the mud
// effect shows, a crash shows one hit effect for a second of real time, and
// the vehicle's sounds can be switched as a whole.

#include "openworld/car_handler.h"
#include "openworld/gameplay_car_fixture.h"

namespace game {
namespace {

using engine::Vec3;

class CarEffectsTest : public test::GameplayCarTest {
 protected:
  CarHandler& handler() { return *car_->getComponent<CarHandler>(); }
  int hitsShown() {
    int shown = 0;
    for (const auto& hit : handler().hitingParticles) shown += hit->activeSelf() ? 1 : 0;
    return shown;
  }
};

TEST_F(CarEffectsTest, TheTemplateHandsItsEffectsToTheHandler) {
  CarHandler& car = handler();
  ASSERT_TRUE(car.waterParticals);
  ASSERT_TRUE(car.mudParticals);
  EXPECT_EQ(car.waterParticals->name(), "WaterParticles");
  EXPECT_EQ(car.mudSplashes.size(), 2u);
  EXPECT_EQ(car.hitingParticles.size(), 3u);
  EXPECT_EQ(car.carControllerV3.get(), car_->getComponent<kits::VehicleController>());
  for (const auto& splash : car.mudSplashes) {
    EXPECT_EQ(splash->parent(), car.mudParticals.get()) << "copied into this vehicle";
  }
}

TEST_F(CarEffectsTest, MudSplashesShowOnlyWhileTheMudShowsAndTheVehicleMoves) {
  const struct {
    bool mud;
    float metresPerSecond;
    bool splashes;
  } cases[] = {{true, 2, true}, {true, 0, false}, {true, 1, true}, {false, 2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.metresPerSecond) + " m/s, mud " + (c.mud ? "on" : "off"));
    handler().mudParticals->setActive(c.mud);
    driveTo(*car_, car_->transform().position(), {0, 0, c.metresPerSecond});
    run(0.2);  // at rest, the body settles on its wheels
    for (const auto& splash : handler().mudSplashes) {
      EXPECT_EQ(splash->activeInHierarchy(), c.splashes);
    }
  }
}

TEST_F(CarEffectsTest, ACrashShowsOneHitEffectForASecondOfRealTime) {
  engine.setTimeScale(0.5f);  // a slowed game does not hold the effect longer
  handler().PlayHitParticals();
  EXPECT_EQ(hitsShown(), 1);
  run(0.9);
  EXPECT_EQ(hitsShown(), 1);
  run(0.2);
  EXPECT_EQ(hitsShown(), 0);
  engine.setTimeScale(1);

  handler().hitingParticles.clear();
  handler().PlayHitParticals();  // none to show: nothing happens
  EXPECT_EQ(hitsShown(), 0);
}

TEST_F(CarEffectsTest, TheVehiclesSoundsAreSwitchedAsAWhole) {
  engine::GameObject& sounds = *car_->findChild(CarHandler::kAudioChild);
  handler().HandleCarSound(false);
  EXPECT_FALSE(sounds.activeSelf());
  handler().HandleCarSound(true);
  EXPECT_TRUE(sounds.activeSelf());
}

}  // namespace
}  // namespace game
