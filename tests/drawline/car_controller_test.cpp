#include "drawline/car_controller.h"

#include <gtest/gtest.h>

#include "content/drawline_fixture.h"
#include "drawline/lines_drawer.h"

namespace drawline {
namespace {

using content::test::DrawLineRun;

// On the ground the car waits with its motor still; once started its motor
// winds up towards -motorPower (forward), the engine pitch settles at minP
// with no pedal pressed, and turning by hand works only in the air.
TEST(CarControllerTest, TheMotorWindsUpOnceStartedAndRotateActsOnlyInTheAir) {
  DrawLineRun run;
  ASSERT_TRUE(run.open(3));  // a step ahead: the car drives, then stands against it
  CarController& car = *run.drawer()->carController;
  EXPECT_TRUE(car.isGrounded);
  EXPECT_FALSE(car.canRotate);
  EXPECT_FLOAT_EQ(car.motorBack.motorSpeed, 0);
  EXPECT_FLOAT_EQ(car.powerTemp, 1400);
  const float x = car.transform().position().x;
  const float turn = car.rb->angularVelocity();
  car.Rotate();  // grounded: nothing
  run.run(0.1);
  EXPECT_NEAR(car.rb->angularVelocity(), turn, 1);

  car.EngineSoundS->pitch = 2;  // settles back to minP without a pedal
  car.forceInput = true;
  run.run(0.5);
  const float early = car.motorBack.motorSpeed;
  run.run(1.5);
  EXPECT_LT(early, -300);
  EXPECT_LT(car.motorBack.motorSpeed, early) << "still winding up";
  EXPECT_GT(car.motorBack.motorSpeed, -1400);
  EXPECT_FLOAT_EQ(car.motorWheel->motor().motorSpeed, car.motorBack.motorSpeed);
  EXPECT_GT(car.transform().position().x, x + 1) << "drove forward, to the right";
  EXPECT_GT(car.speed, 0);
  EXPECT_NEAR(car.EngineSoundS->pitch, car.minP, 0.05f);
  EXPECT_FALSE(car.smoke->isEmitting()) << "no smoke without a pedal";
}

}  // namespace
}  // namespace drawline
