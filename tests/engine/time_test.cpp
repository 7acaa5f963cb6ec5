/*
 * Checks how frame lengths and the time scale turn into fixed steps, game time and real time. The
 * first tests drive a Clock by hand through advance, and a table of cases adds up the steps it
 * returns. The later ones go through an Engine, where a counting component and a counting step
 * system show which callbacks a tick reaches. Time comes only from the numbers passed in, so the
 * expected counts can be worked out by hand.
 */
#include "engine/time.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/test_support.h"

namespace engine {
namespace {

struct StepCase {
  // Also the suffix of the generated test's name, so it must be unique and hold only characters
  // GoogleTest accepts there.
  const char* name;
  double timeScale;
  double frameSeconds;
  int frames;
  int expectedSteps;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class FixedStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(FixedStepTest, RunsAsManyFixedStepsAsTheScaledTimeAsks) {
  const StepCase& c = GetParam();
  Clock clock;
  clock.setTimeScale(c.timeScale);
  int steps = 0;
  // One clock serves all frames because the time left over from a frame carries on: a frame of
  // 1/60 s is shorter than a 0.02 s step, yet 60 of them make 50 steps.
  for (int i = 0; i < c.frames; ++i) steps += clock.advance(c.frameSeconds).fixedSteps;
  EXPECT_EQ(steps, c.expectedSteps);
}

// Half speed turns 100 frames of 0.02 s into 1 s of game time, hence 50 steps. The 10 s stall
// would ask for 500 steps but gives 16, and a scale of 100 makes 10 s out of a 0.1 s frame, where
// the step cap takes hold.
INSTANTIATE_TEST_SUITE_P(Clock, FixedStepTest,
                         ::testing::Values(StepCase{"oneStepPerFrame", 1, 0.02, 50, 50},
                                           StepCase{"sixtyHertz", 1, 1.0 / 60, 60, 50},
                                           StepCase{"severalStepsInALongFrame", 1, 0.1, 10, 50},
                                           StepCase{"halfSpeed", 0.5, 0.02, 100, 50},
                                           StepCase{"frozen", 0, 0.02, 100, 0},
                                           StepCase{"stallIsClamped", 1, 10.0, 1, 16},
                                           StepCase{"fastForwardIsCapped", 100, 0.1, 1,
                                                    Clock::kMaxFixedSteps}),
                         [](const auto& info) { return info.param.name; });

TEST(ClockTest, RealTimeIgnoresTheTimeScaleAndGameTimeFollowsIt) {
  Clock clock;
  clock.setTimeScale(0.25);
  // Ten frames of 0.1 s are 1 s of real time and, at a quarter speed, 0.25 s of game time.
  for (int i = 0; i < 10; ++i) clock.advance(0.1);
  EXPECT_NEAR(clock.unscaledTime(), 1.0, 1e-9);
  EXPECT_NEAR(clock.time(), 0.25, 1e-9);
  EXPECT_NEAR(clock.deltaTime(), 0.025, 1e-9);
  EXPECT_NEAR(clock.unscaledDeltaTime(), 0.1, 1e-9);
  EXPECT_EQ(clock.frameCount(), 10);
}

TEST(ClockTest, NegativeTimeScaleAndFrameLengthAreRefused) {
  Clock clock;
  clock.setTimeScale(-2);
  EXPECT_EQ(clock.timeScale(), 0);
  // Back to 1 first, since at scale 0 the game time would stay at 0 whatever advance did with the
  // negative frame.
  clock.setTimeScale(1);
  clock.advance(-1);
  EXPECT_EQ(clock.time(), 0);
  EXPECT_EQ(clock.unscaledTime(), 0);
}

TEST(EngineTimeTest, TimeScaleZeroStopsPhysicsStepsButFramesGoOn) {
  Engine engine;
  auto& counter = engine.createObject("C").addComponent<test::Counter>();
  struct StepCounter : FixedStepSystem {
    int steps = 0;
    void fixedStep(double seconds) override {
      // The time scale changes how many steps run, not how long one step is.
      EXPECT_DOUBLE_EQ(seconds, Clock::kFixedDeltaTime);
      ++steps;
    }
  } physics;
  engine.addFixedStepSystem(physics);
  engine.setTimeScale(0);
  for (int i = 0; i < 30; ++i) engine.tick(0.02);
  EXPECT_EQ(physics.steps, 0);
  EXPECT_EQ(counter.fixedUpdates, 0);
  EXPECT_EQ(counter.updates, 30);
  engine.setTimeScale(1);
  for (int i = 0; i < 30; ++i) engine.tick(0.02);
  // Both counts run over the two loops together, so 30 means that the frozen half added nothing
  // and each later 0.02 s frame added one step.
  EXPECT_EQ(physics.steps, 30);
  EXPECT_EQ(counter.fixedUpdates, 30);
  // physics is declared after engine and so is destroyed before it; removing it here keeps the
  // engine from holding a system that is gone.
  engine.removeFixedStepSystem(physics);
}

TEST(EngineTimeTest, RunAdvancesAtTheTargetFrameRate) {
  Engine engine;
  auto& counter = engine.createObject("C").addComponent<test::Counter>();
  engine.app().setTargetFrameRate(30);
  // 2 s at 30 frames a second make 60 frames, each with one update.
  engine.run(2.0);
  EXPECT_EQ(engine.clock().frameCount(), 60);
  EXPECT_EQ(counter.updates, 60);
  EXPECT_NEAR(engine.clock().unscaledTime(), 2.0, 1e-9);
}

}  // namespace
}  // namespace engine
