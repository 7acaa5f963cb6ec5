#include "drawline/move_materials.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace drawline {
namespace {

// The offset follows the game time on the material's own property and axis;
// mud turns its direction round every 2 s, and a pause holds both.
TEST(MoveMaterialsTest, OffsetsFollowTheGameTimeAndMudTurnsRoundEveryTwoSeconds) {
  engine::Engine engine;
  auto water = std::make_shared<engine::Material2D>();
  auto& waves = engine.createObject("Water").addComponent<MoveMaterials>();
  waves.Mat = water;
  waves.Speed = 0.5f;
  auto mud = std::make_shared<engine::Material2D>();
  auto& churn = engine.createObject("Mud").addComponent<MudMaterial>();
  churn.Mat = mud;
  churn.materialType = MaterialType::LWRP;
  churn.moveAxis = MoveAxis::Y;
  churn.Speed = 1;
  const double frame = 0.1;
  engine.tick(frame);
  EXPECT_FLOAT_EQ(churn.Speed, -1) << "turned round at once";
  for (int i = 0; i < 9; ++i) engine.tick(frame);  // 1 s of game time
  const double t = engine.clock().time();
  EXPECT_NEAR(water->mainTextureOffset.x, t * 0.5, 1e-4);
  EXPECT_FLOAT_EQ(water->mainTextureOffset.y, 0);
  EXPECT_FLOAT_EQ(water->baseMapOffset.x, 0) << "a Standard material scrolls _MainTex";
  EXPECT_NEAR(mud->baseMapOffset.y, -t, 1e-4) << "LWRP scrolls _BaseMap, along Y";
  for (int i = 0; i < 12; ++i) engine.tick(frame);
  EXPECT_FLOAT_EQ(churn.Speed, 1) << "and back again after 2 s";
  engine.setTimeScale(0);
  const engine::Vec2 held = water->textureOffset();
  for (int i = 0; i < 10; ++i) engine.tick(frame);
  EXPECT_EQ(water->textureOffset(), held);
}

}  // namespace
}  // namespace drawline
