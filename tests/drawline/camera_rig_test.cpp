/*
 * Each test builds a bare engine of its own with just the objects it needs, ticks it in steps of
 * 1/30 s and reads the camera back. The first checks the size CameraManager gives an orthographic
 * camera for a screen shape. The second fixes that size by hand and checks where SmoothFollow2D
 * puts the camera relative to the tagged car.
 */
#include "drawline/camera_rig.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/render.h"
#include "engine/render2d.h"

namespace drawline {
namespace {

// The view is always 19.2 units wide: half height 4.8 on a 2:1 screen, 7.2 on 4:3.
TEST(CameraManagerTest, TheViewIsNineteenPointTwoUnitsWideOnEveryScreen) {
  const struct {
    engine::Vec2 screen;
    float size;
  } cases[] = {{{2000, 1000}, 4.8f}, {{1600, 1200}, 7.2f}, {{1920, 1080}, 5.4f}};
  // The expected size is 9.6 (half of 19.2) times height over width: 9.6 * 1080 / 1920 = 5.4 for
  // the last case.
  for (const auto& c : cases) {
    engine::Engine engine;
    engine::GameObject& eye = engine.createObject("Camera");
    auto& camera = eye.addComponent<engine::Camera>();
    camera.orthographic = true;
    eye.addComponent<CameraManager>().screenSize = c.screen;
    engine.tick(1.0 / 30);
    EXPECT_NEAR(camera.orthographicSize, c.size, 1e-4f) << c.screen.x << "x" << c.screen.y;
  }
}

// The car stays at 30 % across and half way up, wherever it goes, once it shows.
TEST(SmoothFollow2DTest, KeepsTheTargetAtItsPlaceInTheView) {
  engine::Engine engine;
  engine::GameObject& eye = engine.createObject("Camera");
  eye.transform().setPosition({0, 0, -15});
  auto& camera = eye.addComponent<engine::Camera>();
  camera.orthographic = true;
  camera.orthographicSize = 5.4f;
  eye.addComponent<SmoothFollow2D>();
  engine::GameObject& car = engine.createObject("Car");
  car.setTag("Player");
  car.setActive(false);
  for (int i = 0; i < 5; ++i) engine.tick(1.0 / 30);
  car.setActive(true);
  // With half height 5.4 on 1920x1080 the view is 19.2 wide, so 30 % across means the camera
  // centre sits 0.2 * 19.2 = 3.84 to the right of the car. The last position goes back to the
  // left, so following forward only would not pass.
  for (float x : {3.0f, 10.0f, -4.0f}) {
    car.transform().setPosition({x, x / 2, 0});
    for (int i = 0; i < 3; ++i) engine.tick(1.0 / 30);
    const engine::Vec2 seen = engine::worldToScreen2D(camera, {x, x / 2});
    EXPECT_NEAR(seen.x, 0.3f * 1920, 0.5f);
    EXPECT_NEAR(seen.y, 540, 0.5f);
    EXPECT_FLOAT_EQ(eye.transform().position().z, -15);
  }
}

}  // namespace
}  // namespace drawline
