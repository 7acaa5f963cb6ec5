// The drawing rules of the draw-line mode, on the real scene: what a stroke
// becomes, which points are refused, when drawing is over, and how the level
// settles its outcome once.

#include "drawline/lines_drawer.h"

#include <gtest/gtest.h>

#include "content/drawline_fixture.h"
#include "drawline/car_controller.h"
#include "drawline/drawline_layers.h"
#include "drawline/line.h"

namespace drawline {
namespace {

using content::test::DrawLineRun;
using content::test::Outcome;
using engine::Vec2;

// Asks the engine for the lines and not the drawer, so a line the drawer has let go of is still
// counted. The pointers belong to the engine and are good only while their objects live.
std::vector<Line*> lines(DrawLineRun& run) {
  std::vector<Line*> found;
  for (Line* line : run.engine().findObjectsOfType<Line>()) found.push_back(line);
  return found;
}

// Opens level 1 afresh for each test. The assertion in SetUp keeps a test body from running on a
// level that did not open.
class LinesDrawerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(run.open(1)); }
  DrawLineRun run;
};

// A stroke of a single point must not use up the one stroke a level allows: oneTimeDrawFlag stays
// false, and the two-point stroke that follows is accepted and sets the car going.
TEST_F(LinesDrawerTest, ATapMakesNoLineAndLeavesDrawingOpen) {
  ASSERT_TRUE(run.draw({{4, 3}}));
  run.run(0.1);
  EXPECT_TRUE(lines(run).empty());
  EXPECT_FALSE(run.drawer()->oneTimeDrawFlag);
  EXPECT_FALSE(run.drawer()->carController->forceInput) << "the car waits";
  ASSERT_TRUE(run.draw({{4, 3}, {6, 3}}));
  EXPECT_TRUE(run.drawer()->oneTimeDrawFlag);
  EXPECT_TRUE(run.drawer()->carController->forceInput);
}

TEST_F(LinesDrawerTest, ASecondStrokeAfterTheFirstDrawsNothing) {
  ASSERT_TRUE(run.draw({{4, 3}, {6, 3}}));
  ASSERT_EQ(lines(run).size(), 1u);
  // Two units at the closest spacing of 0.2 give at most 11 points; the bound of 7 leaves room for
  // points that fall further apart. The count is kept to show later that the second stroke did not
  // lengthen the first line either.
  const int points = lines(run)[0]->pointsCount;
  EXPECT_GE(points, 7) << "2 units, at least 0.2 apart";
  ASSERT_TRUE(run.draw({{4, 4}, {8, 4}}));
  run.run(0.1);
  ASSERT_EQ(lines(run).size(), 1u);
  EXPECT_EQ(lines(run)[0]->pointsCount, points);
}

TEST_F(LinesDrawerTest, ALongStrokeStopsAtFiveHundredAndOnePointsAndStartsTheCar) {
  // Up and down the sky, far more than 501 points' worth (about 200 units).
  std::vector<Vec2> zigzag;
  // Each leg is about 3.51 units long (0.28 across, 3.5 up or down), so the 59 legs make about 207
  // units, enough for some 1035 points at 0.2 apart. The limit is therefore what ends the line.
  for (int i = 0; i < 60; ++i) zigzag.push_back({-4.0f + i * 0.28f, i % 2 ? 5.0f : 1.5f});
  const engine::Camera* camera = engine::Camera::main(run.engine());
  ASSERT_NE(camera, nullptr);
  ASSERT_TRUE(run.runScript(app::strokeScript(*camera, zigzag)));
  ASSERT_EQ(lines(run).size(), 1u);
  const Line& line = *lines(run)[0];
  // The point list, the drawn positions and the circle colliders grow together, one of each per
  // accepted point. If one of them went past the limit, the line seen and the line the car touches
  // would differ.
  EXPECT_EQ(line.pointsCount, Line::kMaxPoints);
  EXPECT_EQ(line.points.size(), static_cast<std::size_t>(Line::kMaxPoints));
  EXPECT_EQ(line.lineRenderer->positions.size(), static_cast<std::size_t>(Line::kMaxPoints));
  EXPECT_EQ(line.gameObject().getComponents<engine::CircleCollider2D>().size(),
            static_cast<std::size_t>(Line::kMaxPoints));
  EXPECT_TRUE(run.drawer()->carController->forceInput) << "ended by the limit, before the release";
  // Ending a stroke hands the line to physics as a dynamic body and moves it to the layer
  // kDontDrawLineLayer.
  EXPECT_EQ(line.rigidBody->bodyType(), engine::RigidbodyType2D::Dynamic);
  EXPECT_EQ(line.gameObject().layer(), kDontDrawLineLayer);
}

TEST_F(LinesDrawerTest, NoPointIsTakenTooCloseOrThroughTheGround) {
  // Into the far bank and out again: the points inside it are refused.
  ASSERT_TRUE(run.draw({{4, 1}, {7, -1}, {10, -1}, {12, 1}}));
  ASSERT_EQ(lines(run).size(), 1u);
  const Line& line = *lines(run)[0];
  // Only a lower bound holds between neighbours: where points are refused, the next accepted one
  // may lie far from the last. The 1e-4 allows for float rounding.
  for (std::size_t i = 1; i < line.points.size(); ++i) {
    EXPECT_GE((line.points[i] - line.points[i - 1]).length(), 0.2f - 1e-4f);
    const Vec2 p = line.points[i];
    EXPECT_FALSE(p.x > 6 && p.x < 26 && p.y < 0) << "point " << i << " inside the far bank";
  }
}

TEST(LinesDrawerNoDrawTest, PointsOverANoDrawZoneAreRefused) {
  DrawLineRun run;
  ASSERT_TRUE(run.open(9));  // a no-draw zone over the far bank: x 7..9.4, y -1..4
  ASSERT_TRUE(run.draw({{3, 2}, {13, 2}}));
  ASSERT_EQ(lines(run).size(), 1u);
  const Line& line = *lines(run)[0];
  // Points must keep clear of the zone by a third of the line width on either side, not just stay
  // out of the zone itself.
  const float margin = run.drawer()->lineWidth / 3;
  int before = 0, after = 0;
  for (Vec2 p : line.points) {
    EXPECT_FALSE(p.x > 7 - margin && p.x < 9.4f + margin) << p.x;
    // The comparisons add 0 or 1. From x 3 to 7 there is room for about 20 points at 0.2 apart and
    // from 9.4 to 13 for about 18, so more than 10 on each side shows a line broken only by the
    // zone.
    before += p.x < 7;
    after += p.x > 9.4f;
  }
  EXPECT_GT(before, 10);
  EXPECT_GT(after, 10) << "drawing goes on past the zone";
}

TEST_F(LinesDrawerTest, APausedLevelIgnoresTouchesAndPausingDropsTheStroke) {
  run.controller()->Pause();
  ASSERT_TRUE(run.draw({{4, 3}, {7, 3}}));
  EXPECT_TRUE(lines(run).empty()) << "nothing drawn while paused";
  run.controller()->Resume();

  // Half a stroke, then a pause: the half line stays, the drawer forgets it.
  const engine::Camera* camera = engine::Camera::main(run.engine());
  std::string script = app::strokeScript(*camera, {{4, 3}, {6, 3}});
  // The last touch command in the script is the release. Cutting the text there leaves the finger
  // down, with currentLine still set when the pause comes.
  script = script.substr(0, script.rfind("touch"));  // not released
  ASSERT_TRUE(run.runScript(script));
  run.controller()->Pause();
  EXPECT_FALSE(run.drawer()->currentLine);
  run.controller()->Resume();
  // The finger lifts only after the level has resumed. By then the drawer holds no line, so this
  // release must not count as the end of a stroke.
  ASSERT_TRUE(run.runScript("touch 900 300 up\nframes 1\n"));
  EXPECT_FALSE(run.drawer()->oneTimeDrawFlag) << "the dropped half did not end drawing";
  ASSERT_TRUE(run.draw({{4, 4}, {7, 4}}));
  EXPECT_TRUE(run.drawer()->oneTimeDrawFlag);
  // The abandoned half is still in the scene beside the new line, which makes two.
  EXPECT_EQ(lines(run).size(), 2u);
}

TEST_F(LinesDrawerTest, TheLevelIsCompletedOnceAndFailsOnce) {
  ASSERT_TRUE(run.draw(DrawLineRun::solutions().at(1)));
  ASSERT_EQ(run.play(30), Outcome::Completed);
  run.run(3);
  // The balance is read once the first finish has had time to pay out, then compared after the
  // second call. That second wait is longer than the first, so a repeated payment would have time
  // to show.
  const int paid = game::SaveData::Instance->Coins;
  EXPECT_EQ(paid, 200);
  run.controller()->Finish();  // the flag reached again
  run.run(4);
  EXPECT_EQ(game::SaveData::Instance->Coins, paid);
  run.controller()->OnFailed();  // a failure zone after the finish
  run.run(1);
  EXPECT_FALSE(run.controller()->UI.failedPanel->activeInHierarchy());

  DrawLineRun failing;
  ASSERT_TRUE(failing.open(1));
  // This stroke is well to the left of the far bank, which begins at x 6. It is long enough to
  // count as a line and start the car, but the run ends in failure.
  ASSERT_TRUE(failing.draw({{-4, 3}, {-2.5, 3}}));
  ASSERT_EQ(failing.play(20), Outcome::Failed);
  engine::AudioSource& sounds = *failing.controller()->Sfx.audioSource;
  // The number of sounds playing is compared before and after the second call. The wait is kept to
  // 0.3 s because a sound running out in between would lower the count.
  const int heard = sounds.oneShotsPlaying();
  failing.controller()->OnFailed();  // a second zone
  failing.run(0.3);
  EXPECT_EQ(sounds.oneShotsPlaying(), heard) << "the failure sound is not played again";
}

}  // namespace
}  // namespace drawline
