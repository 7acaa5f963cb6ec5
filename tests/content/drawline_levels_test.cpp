// Every draw-line level is finished by its stored stroke, drawn through the
// script's touch commands; plainly wrong strokes do not finish.

#include <gtest/gtest.h>

#include "content/drawline_fixture.h"
#include "drawline/car_controller.h"
#include "engine/log.h"

namespace content::test {
namespace {

TEST(DrawLineLevelsTest, TheLevelFilesReadCleanAndEachHasAStoredStroke) {
  engine::LogCapture log;
  const auto levels = DrawLineRun::levels();
  const auto strokes = DrawLineRun::solutions();
  ASSERT_EQ(levels.size(), static_cast<std::size_t>(kDrawLineLevelCount));
  EXPECT_FALSE(log.contains("", engine::LogLevel::Error)) << "no file or field was refused";
  EXPECT_FALSE(log.contains("", engine::LogLevel::Warning));
  for (int n = 1; n <= kDrawLineLevelCount; ++n) {
    EXPECT_TRUE(strokes.count(n)) << "level " << n << " has no stored stroke";
    EXPECT_FALSE(levels[n - 1].title.empty());
  }
  EXPECT_TRUE(levels[17].hasSecondCar) << "level 18 shows the second car";
  EXPECT_TRUE(levels[27].hasSecondCar) << "level 28 starts both";
}

// One run a level: load, draw, drive to the flag, credit the coins.
TEST(DrawLineLevelsTest, EveryLevelIsFinishedByItsStoredStroke) {
  const auto strokes = DrawLineRun::solutions();
  for (int n = 1; n <= kDrawLineLevelCount; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    DrawLineRun run;
    ASSERT_TRUE(run.open(n));
    ASSERT_TRUE(strokes.count(n));
    ASSERT_TRUE(run.draw(strokes.at(n)));
    EXPECT_TRUE(run.drawer()->oneTimeDrawFlag);
    EXPECT_EQ(run.play(30), Outcome::Completed);
    run.run(0.5);
    EXPECT_EQ(game::SaveData::Instance->Coins, drawline::Drawline_GamePlay::rewardFor(n, false));
  }
}

// Level 18 parks the second car in view; level 28 starts it with the first.
TEST(DrawLineLevelsTest, TheSecondCarIsShownOnLevelEighteenAndStartsOnLevelTwentyEight) {
  const auto strokes = DrawLineRun::solutions();
  for (int level : {18, 28}) {
    SCOPED_TRACE("level " + std::to_string(level));
    DrawLineRun run;
    ASSERT_TRUE(run.open(level));
    EXPECT_EQ(run.controller()->externalCar->activeSelf(), level == 18);
    drawline::CarController* second =
        level == 18 ? run.controller()->externalCar->getComponentInChildren<drawline::CarController>()
                    : run.drawer()->externalCarController.get();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->gameObject().activeInHierarchy());
    ASSERT_TRUE(run.draw(strokes.at(level)));
    EXPECT_TRUE(run.drawer()->carController->forceInput);
    EXPECT_EQ(second->forceInput, level == 28);
    const float startX = second->transform().position().x;
    run.run(2);
    if (level == 28) {
      EXPECT_GT(second->transform().position().x, startX + 2) << "drives too";
    } else {
      EXPECT_NEAR(second->transform().position().x, startX, 0.05f) << "stays parked";
    }
  }
}

struct WrongStroke {
  const char* name;
  int level;
  std::vector<engine::Vec2> stroke;
  Outcome outcome;  // what the level comes to within the time
};
void PrintTo(const WrongStroke& c, std::ostream* os) { *os << c.name; }

class DrawLineWrongStrokeTest : public ::testing::TestWithParam<WrongStroke> {};

TEST_P(DrawLineWrongStrokeTest, DoesNotFinishTheLevel) {
  const WrongStroke& c = GetParam();
  DrawLineRun run;
  ASSERT_TRUE(run.open(c.level));
  ASSERT_TRUE(run.draw(c.stroke));
  EXPECT_EQ(run.play(25), c.outcome);
  EXPECT_EQ(game::SaveData::Instance->Coins, 0);
}

INSTANTIATE_TEST_SUITE_P(
    DrawLine, DrawLineWrongStrokeTest,
    ::testing::Values(
        // A line behind the car: it drives into the spiked pit.
        WrongStroke{"lineBehindTheCar", 1, {{-4, 3}, {-2.5, 3}}, Outcome::Failed},
        // A bridge too short for the gap falls in, and the car after it.
        WrongStroke{"bridgeTooShort", 7, {{2, 0.4}, {5, 0.4}}, Outcome::Failed},
        // No ramp: the car stands against the wall.
        WrongStroke{"noRampAtTheWall", 11, {{-4, 3}, {-2.5, 3}}, Outcome::Undecided},
        // Straight off the cliff onto the spikes.
        WrongStroke{"offTheCliff", 12, {{-4, 3}, {-2.5, 3}}, Outcome::Failed},
        // Drawn above the no-draw zone, the bridge is still falling when the car gets there.
        WrongStroke{"aboveTheRedZone", 26, {{1.6, 4.1}, {10, 4.5}}, Outcome::Failed},
        // A straight ramp towards the far bank runs into the wall's face and stops there.
        WrongStroke{"intoTheWall", 30, {{2.7, 0.4}, {12.9, 1.9}}, Outcome::Undecided}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace content::test
