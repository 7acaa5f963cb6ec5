/*
 * Checks the 2D helpers by their numbers, without drawing: points go through an orthographic
 * camera to the world and back, and a material adds up its texture offsets.
 */
#include "engine/render2d.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render.h"

namespace engine {
namespace {

// An orthographic camera of half height 5.4 shows 19.2 by 10.8 world units on
// the 1920x1080 reference screen; points map both ways through it.
TEST(Render2DTest, AnOrthographicCameraMapsScreenPixelsToThePlaneAndBack) {
  Engine engine;
  GameObject& object = engine.createObject("Camera");
  object.transform().setPosition({10, -2, -15});
  auto& camera = object.addComponent<Camera>();
  camera.orthographic = true;
  camera.orthographicSize = 5.4f;
  struct Case {
    Vec2 screen, world;
  };
  // 10.8 units fill 1080 pixels, so a unit is 100 pixels. Pixel x 576 lies 384 left of the centre
  // 960, which gives 10 - 3.84 = 6.16. Screen y grows upwards: 0 maps to -2 - 5.4 = -7.4.
  for (const Case& c : {Case{{960, 540}, {10, -2}}, Case{{0, 0}, {0.4f, -7.4f}},
                        Case{{1920, 1080}, {19.6f, 3.4f}}, Case{{576, 540}, {6.16f, -2}}}) {
    const Vec2 world = screenToWorld2D(camera, c.screen);
    EXPECT_NEAR(world.x, c.world.x, 1e-4f);
    EXPECT_NEAR(world.y, c.world.y, 1e-4f);
    const Vec2 back = worldToScreen2D(camera, world);
    EXPECT_NEAR(back.x, c.screen.x, 1e-3f);
    EXPECT_NEAR(back.y, c.screen.y, 1e-3f);
  }
}

TEST(Render2DTest, TextureOffsetsAddUpAndUnknownPropertiesAreRefused) {
  Material2D mud;
  mud.name = "Mud";
  mud.SetTextureOffset("_MainTex", {1, 0});
  mud.SetTextureOffset("_BaseMap", {0, 2});
  LogCapture log;
  // The refused name leaves the sum (1, 0) + (0, 2) untouched and is named in the log.
  mud.SetTextureOffset("_BumpMap", {5, 5});
  EXPECT_EQ(mud.textureOffset(), (Vec2{1, 2}));
  EXPECT_TRUE(log.contains("_BumpMap"));
}

}  // namespace
}  // namespace engine
