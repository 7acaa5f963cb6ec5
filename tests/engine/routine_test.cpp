/*
 * Tests coroutine routines that components start and the engine resumes from tick. A Waiter
 * component supplies small routines that leave marks in its fields: finishing times, a step count
 * or a trace of strings. The fixture owns the engine and one Waiter, and each test starts
 * routines, ticks a known number of frames and reads those marks. Several tests also check the
 * engine's count of running routines, which shows that an ended or stopped routine is really
 * removed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {
namespace {

// Runs routines and notes when each one got past its wait.
class Waiter : public Behaviour<Waiter> {
 public:
  // Minus one means not finished yet. Clock times are not negative, so tests read a value below
  // zero as still waiting and zero or more as done.
  double finishedAtRealTime = -1;
  double finishedAtGameTime = -1;
  int steps = 0;
  bool flag = false;
  std::vector<std::string> trace;

  Routine waitGame(double seconds) {
    co_await WaitSeconds{seconds};
    finished();
  }
  Routine waitReal(double seconds) {
    co_await WaitRealtime{seconds};
    finished();
  }
  Routine countFrames() {
    // This never ends by itself, so it suits tests that stop a routine from outside. Counting
    // before the wait makes steps 1 right after the start and adds one for each later resume.
    while (true) {
      ++steps;
      co_await NextFrame{};
    }
  }
  Routine waitFlag() {
    // The condition reads flag through this on each check, so a change made between two ticks is
    // noticed.
    co_await WaitUntil{[this] { return flag; }};
    finished();
  }
  Routine child() {
    trace.push_back("child begins");
    co_await NextFrame{};
    trace.push_back("child ends");
  }
  Routine parent() {
    trace.push_back("parent begins");
    co_await child();
    trace.push_back("parent resumes");
  }
  Routine failing() {
    co_await NextFrame{};
    throw std::runtime_error("flat tyre");
  }
  Routine parentOfFailing() {
    co_await failing();
    trace.push_back("not reached");
  }
  Routine deactivateSelf() {
    co_await NextFrame{};
    // Deactivating the object does not cut off the code that is running. The routine goes on to
    // its next wait, so the first trace entry is written and the second is not.
    gameObject().setActive(false);
    trace.push_back("after deactivation");
    co_await NextFrame{};
    trace.push_back("resumed after deactivation");
  }

 private:
  void finished() {
    finishedAtRealTime = engine().clock().unscaledTime();
    finishedAtGameTime = engine().clock().time();
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  // Rounding matters because 1.0 / 60 is inexact: 3.0 seconds must give 180 frames, and truncation
  // could give 179.
  void runSeconds(double seconds, double frame = 1.0 / 60) {
    int frames = static_cast<int>(std::lround(seconds / frame));
    for (int i = 0; i < frames; ++i) engine.tick(frame);
  }
  // The engine has to be declared before the waiter, since members are initialised in declaration
  // order and the waiter is created from the engine.
  Engine engine;
  Waiter& waiter = engine.createObject("Waiter").addComponent<Waiter>();
};

TEST_F(RoutineTest, GameTimeWaitStretchesWithTimeScaleButRealTimeWaitDoesNot) {
  engine.setTimeScale(0.3);
  Waiter& realWaiter = engine.createObject("Real").addComponent<Waiter>();
  waiter.startRoutine(waiter.waitGame(0.7));
  realWaiter.startRoutine(realWaiter.waitReal(0.7));
  runSeconds(3.0);
  // 0.7 s of game time at a scale of 0.3 is 2.33 s of real time.
  EXPECT_NEAR(waiter.finishedAtRealTime, 0.7 / 0.3, 1.0 / 60 + 1e-6);
  // One frame advances game time by 0.3 / 60, so the tolerance here is smaller than the real-time
  // one. Both allow the wait to end up to one frame late.
  EXPECT_NEAR(waiter.finishedAtGameTime, 0.7, 0.3 / 60 + 1e-6);
  EXPECT_NEAR(realWaiter.finishedAtRealTime, 0.7, 1.0 / 60 + 1e-6);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesGameTimeWaitsButNotRealTimeWaits) {
  engine.setTimeScale(0);
  Waiter& realWaiter = engine.createObject("Real").addComponent<Waiter>();
  waiter.startRoutine(waiter.waitGame(0.1));
  realWaiter.startRoutine(realWaiter.waitReal(0.5));
  runSeconds(5.0);
  EXPECT_LT(waiter.finishedAtRealTime, 0) << "a game-time wait ran out while time stood still";
  EXPECT_NEAR(realWaiter.finishedAtRealTime, 0.5, 1.0 / 60 + 1e-6);
  // Five real seconds have passed with game time at zero, so the whole 0.1 s wait is still ahead.
  // The next 0.2 s at normal speed covers it, which puts the finish after 5.0 in real time.
  engine.setTimeScale(1);
  runSeconds(0.2);
  EXPECT_GT(waiter.finishedAtRealTime, 5.0);
}

TEST_F(RoutineTest, NeverResumesInTheFrameItSuspended) {
  waiter.startRoutine(waiter.countFrames());
  EXPECT_EQ(waiter.steps, 1) << "a routine runs at once up to its first wait";
  engine.tick(0.01);
  EXPECT_EQ(waiter.steps, 2);
  engine.tick(0.01);
  EXPECT_EQ(waiter.steps, 3);
}

TEST_F(RoutineTest, ZeroSecondWaitResumesNextFrame) {
  waiter.startRoutine(waiter.waitGame(0));
  EXPECT_LT(waiter.finishedAtRealTime, 0);
  engine.tick(0.01);
  EXPECT_GE(waiter.finishedAtRealTime, 0);
}

TEST_F(RoutineTest, WaitUntilChecksEachFrame) {
  waiter.startRoutine(waiter.waitFlag());
  runSeconds(0.5);
  EXPECT_LT(waiter.finishedAtRealTime, 0);
  waiter.flag = true;
  engine.tick(0.01);
  EXPECT_GE(waiter.finishedAtRealTime, 0);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEnds) {
  waiter.startRoutine(waiter.parent());
  // Awaiting a child starts it at once, inside the parent's own first step, so both entries are
  // there before any tick.
  EXPECT_THAT(waiter.trace, ::testing::ElementsAre("parent begins", "child begins"));
  engine.tick(0.01);
  // The parent resumes in the same tick in which its child ends, without losing a frame in
  // between.
  EXPECT_THAT(waiter.trace, ::testing::ElementsAre("parent begins", "child begins", "child ends",
                                                   "parent resumes"));
  EXPECT_EQ(engine.routines().count(), 0);
}

TEST_F(RoutineTest, ErrorInANestedRoutineEndsTheRoutineWithALogLine) {
  LogCapture capture;
  waiter.startRoutine(waiter.parentOfFailing());
  // The exception leaves the child, comes out of the parent's co_await and ends the parent too, so
  // its trace line is skipped. The engine turns it into an error log line, and tick itself returns
  // normally.
  engine.tick(0.01);
  EXPECT_TRUE(capture.contains("flat tyre", LogLevel::Error));
  EXPECT_TRUE(waiter.trace.empty());
  EXPECT_EQ(engine.routines().count(), 0);
}

TEST_F(RoutineTest, StopOneAndStopAll) {
  RoutineHandle first = waiter.startRoutine(waiter.countFrames());
  Waiter& other = engine.createObject("Other").addComponent<Waiter>();
  other.startRoutine(other.countFrames());
  waiter.startRoutine(waiter.waitGame(10));
  waiter.stopRoutine(first);
  EXPECT_FALSE(first);
  engine.tick(0.01);
  EXPECT_EQ(waiter.steps, 1);
  // Three routines were started and one was stopped, which leaves two. The stopped one keeps steps
  // at 1, the count from its immediate first run.
  EXPECT_EQ(engine.routines().count(), 2);
  waiter.stopAllRoutines();
  engine.tick(0.01);
  EXPECT_EQ(engine.routines().count(), 1) << "the other component's routine goes on";
  // One step at the start and one for each of the two ticks.
  EXPECT_EQ(other.steps, 3);
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDeactivatedButNotWhenTheComponentIsDisabled) {
  waiter.startRoutine(waiter.countFrames());
  waiter.setEnabled(false);
  engine.tick(0.01);
  EXPECT_EQ(waiter.steps, 2) << "disabling the component alone keeps its routines";
  waiter.gameObject().setActive(false);
  // Activating the object again does not bring its routines back; they ended when it was
  // deactivated and would have to be started anew.
  waiter.gameObject().setActive(true);
  engine.tick(0.01);
  EXPECT_EQ(waiter.steps, 2);
  EXPECT_EQ(engine.routines().count(), 0);
}

TEST_F(RoutineTest, StopsWhenAParentIsDeactivatedFromInsideTheRoutine) {
  waiter.startRoutine(waiter.deactivateSelf());
  engine.tick(0.01);
  engine.tick(0.01);
  EXPECT_THAT(waiter.trace, ::testing::ElementsAre("after deactivation"));
  EXPECT_EQ(engine.routines().count(), 0);
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDestroyed) {
  Ref<Waiter> ref(waiter);
  waiter.startRoutine(waiter.countFrames());
  // The component is gone after the following tick, and its routine must go with it, because the
  // coroutine still refers to the component through this.
  engine.destroy(waiter.gameObject());
  engine.tick(0.01);
  EXPECT_FALSE(ref);
  EXPECT_EQ(engine.routines().count(), 0);
  engine.tick(0.01);  // must not resume into the freed component
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
  LogCapture capture;
  waiter.gameObject().setActive(false);
  RoutineHandle handle = waiter.startRoutine(waiter.countFrames());
  EXPECT_FALSE(handle);
  // A refused start does not even run the part before the first wait, which would have made this
  // 1.
  EXPECT_EQ(waiter.steps, 0);
  EXPECT_TRUE(capture.contains("inactive", LogLevel::Warning));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(OwnRoutineTest, ACopyStartsWithoutItsOriginalsRoutine) {
  OwnRoutine original;
  // Any non-zero id makes the handle test true, so no engine or running routine is needed here.
  original.handle.id = 7;
  const OwnRoutine copy(original);
  EXPECT_FALSE(copy.handle) << "an instance of a template must not stop its template's routine";
  EXPECT_TRUE(original.handle);
}

}  // namespace
}  // namespace engine
