// The loop of the stunt levels is a spin-roll zone: driving round it in the
// game runs fast under the camera over the loop's middle, and the driving
// view and the game's pace come back once the vehicle is out.

#include <gtest/gtest.h>

#include "content/levels/level_fixture.h"
#include "content/levels/level_route.h"
#include "openworld/car_cam_change_angle.h"

namespace content {
namespace {

TEST(StuntLoopCameraTest, TheLoopIsFilmedFromItsMiddleAndTheDriveGoesOnAfterIt) {
  test::LevelRun run;
  game::prefs::set(run.engine().prefs(), game::PrefKeys::Tutorial, 1);
  ASSERT_EQ(playLevel(run.engine(), "stunt", 10), "") << "level 10 has a loop";
  ASSERT_TRUE(run.runUntil(
      [&] {
        auto* c = run.controller();
        return c && c->levelRun().phase() == game::RunPhase::Driving;
      },
      30));
  ASSERT_EQ(setLevelAutopilot(run.engine(), true), "");
  game::VKT_GameController& c = *run.controller();
  auto& view = *c.player->getComponent<game::CarCamChangeAngle>();
  bool rolled = false;
  bool fastWhileRolling = true;
  bool filmedFromAbove = true;
  ASSERT_TRUE(run.runUntil([&] { return c.levelRun().decided(); }, 120,
                           [&] {
                             if (!view.isSpinRoll) return;
                             rolled = true;
                             fastWhileRolling = fastWhileRolling && run.engine().timeScale() == 1.5;
                             filmedFromAbove = filmedFromAbove && !c.MainCamera->enabled() &&
                                               view.m_rollerZoneCam &&
                                               c.MainCamera->transform().position().y >
                                                   c.player->transform().position().y;
                           }))
      << "the level was not finished";
  EXPECT_TRUE(rolled) << "the loop is a spin-roll zone";
  EXPECT_TRUE(fastWhileRolling);
  EXPECT_TRUE(filmedFromAbove);
  EXPECT_FALSE(view.isSpinRoll);
  EXPECT_TRUE(c.MainCamera->enabled()) << "the driving view is back";
}

}  // namespace
}  // namespace content
