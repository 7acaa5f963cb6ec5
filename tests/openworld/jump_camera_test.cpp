// The jump and spin-roll views (CarCamChangeAngle) on a vehicle built as the
// game builds its templates, driven into zones with the designed tags: the
// time scale, the chase camera handing over and back, the vehicle held level
// in flight, and the camera closing on its anchor while it looks at the car.

#include "engine/physics/rigidbody.h"
#include "openworld/car_cam_change_angle.h"
#include "openworld/gameplay_car_fixture.h"
#include "openworld/open_world_fixture.h"

namespace game {
namespace {

using engine::RigidbodyConstraints;
using engine::Vec3;

class JumpCameraTest : public test::GameplayCarTest {
 protected:
  ~JumpCameraTest() override { engine.setTimeScale(1); }

  // A zone tagged `tag` at `at`; a spin-roll zone gets its anchor as first child.
  engine::GameObject& zone(const char* tag, Vec3 at) {
    engine::GameObject& object = engine.createObject(tag);
    object.setTag(tag);
    object.transform().setPosition(at);
    auto& box = object.addComponent<engine::BoxCollider>();
    box.setTrigger(true);
    box.setSize({8, 4, 4});
    object.createChild("Anchor").transform().setLocalPosition({0, 8, -12});
    return object;
  }
  CarCamChangeAngle& view() { return *car_->getComponent<CarCamChangeAngle>(); }
  kits::ChaseCamera& chase() { return *level->MainCamera; }
  engine::Transform& camera() { return level->MainCamera->gameObject().transform(); }
  RigidbodyConstraints constraints() {
    return car_->getComponent<engine::Rigidbody>()->constraints();
  }
  // The camera looks at the vehicle.
  bool looksAtCar() {
    const Vec3 toCar = (car_->transform().position() - camera().position()).normalized();
    return Vec3::dot(camera().rotation() * Vec3{0, 0, 1}, toCar) > 0.999f;
  }
};

TEST_F(JumpCameraTest, AJumpSlowsTheGameHoldsTheCarLevelAndFilmsItFromItsAnchor) {
  const Vec3 ground = car_->transform().position();
  zone("Start_Jump", {0, 1, 0});
  zone("End_Jump", {0, 1, 40});
  camera().setPosition(ground + Vec3{0, 30, -60});  // far from the anchor

  driveTo(*car_, {0, ground.y, 0});
  EXPECT_TRUE(view().JumpFlag);
  EXPECT_FLOAT_EQ(static_cast<float>(engine.timeScale()), 0.6f);
  EXPECT_FALSE(chase().enabled());
  EXPECT_EQ(constraints(),
            RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  const auto anchorDistance = [&] {
    return (view().cam_Angle_Jump->transform().position() - camera().position()).length();
  };
  const float before = anchorDistance();
  run(0.3);
  EXPECT_LT(anchorDistance(), before) << "the camera closes on the anchor";
  EXPECT_TRUE(looksAtCar());

  // Leaving the start without reaching the end keeps the jump going.
  driveTo(*car_, {0, ground.y, 20});
  EXPECT_TRUE(view().JumpFlag);
  EXPECT_FLOAT_EQ(static_cast<float>(engine.timeScale()), 0.6f);

  driveTo(*car_, {0, ground.y, 40});
  EXPECT_FALSE(view().JumpFlag);
  EXPECT_FLOAT_EQ(static_cast<float>(engine.timeScale()), 1);
  EXPECT_TRUE(chase().enabled());
  EXPECT_EQ(constraints(), RigidbodyConstraints::None);
}

TEST_F(JumpCameraTest, ASpinRollRunsFastWhileInsideAndFilmsFromTheZonesAnchor) {
  const Vec3 ground = car_->transform().position();
  engine::GameObject& roll = zone("Start_SpinRoll", {0, 1, 0});
  driveTo(*car_, {0, ground.y, 0});
  EXPECT_TRUE(view().isSpinRoll);
  EXPECT_FLOAT_EQ(static_cast<float>(engine.timeScale()), 1.5f);
  EXPECT_FALSE(chase().enabled());
  EXPECT_EQ(view().m_rollerZoneCam.get(), &roll.child(0));
  run(0.2);
  EXPECT_TRUE(looksAtCar());

  driveTo(*car_, {0, ground.y, 30});
  EXPECT_FALSE(view().isSpinRoll);
  EXPECT_FLOAT_EQ(static_cast<float>(engine.timeScale()), 1);
  EXPECT_TRUE(chase().enabled());
}

TEST_F(JumpCameraTest, AVehicleThePlayerDoesNotDriveIgnoresTheZones) {
  const Vec3 ground = car_->transform().position();
  level->player = &engine.createObject("SomeOtherCar");
  zone("Start_Jump", {0, 1, 0});
  driveTo(*car_, {0, ground.y, 0});
  EXPECT_FALSE(view().JumpFlag);
  EXPECT_FLOAT_EQ(static_cast<float>(engine.timeScale()), 1);
  EXPECT_TRUE(chase().enabled());
}

// In the open world a vehicle put back mid-jump (a reset, a mission's
// restart) drives on under the chase camera at the game's own pace.
TEST(JumpCameraRespawnTest, ARespawnEndsAJumpThatNeverReachedItsEnd) {
  test::OpenWorldRun run;
  ASSERT_TRUE(run.start());
  engine::GameObject& start = run.engine().createObject("Start_Jump");
  start.setTag(CarCamChangeAngle::kStartJumpTag);
  start.transform().setPosition(run.vehicle().transform().position());
  auto& box = start.addComponent<engine::BoxCollider>();
  box.setTrigger(true);
  box.setSize({10, 6, 10});
  run.run(0.2);
  auto& view = *run.vehicle().getComponent<CarCamChangeAngle>();
  ASSERT_TRUE(view.JumpFlag);
  ASSERT_FALSE(run.controller().MainCamera->enabled());

  run.engine().destroy(start);
  PlayerManager::Instance->ReSpawnPlayerCar(*run.controller().openWorldSpawnPoints[0]);
  EXPECT_FALSE(view.JumpFlag);
  EXPECT_DOUBLE_EQ(run.engine().timeScale(), 1);
  EXPECT_TRUE(run.controller().MainCamera->enabled());
  EXPECT_EQ(run.vehicle().getComponent<engine::Rigidbody>()->constraints(),
            RigidbodyConstraints::None);
}

}  // namespace
}  // namespace game
