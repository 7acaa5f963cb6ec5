/*
 * Checks delayed and repeating calls made by name on a component. Lights registers two operations
 * that only count, the fixture steps the engine in frames of 0.1 s, and the counters show when a
 * call ran. Calls follow game time and go on while the component is disabled, but end when it is
 * destroyed.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {
namespace {

class Lights : public Behaviour<Lights> {
 public:
  int blinks = 0;
  int resets = 0;
  // invoke finds these functions by the registered string, so a name left out here is refused.
  Lights() {
    registerOperation("Blink", &Lights::Blink);
    registerOperation("ResetTriggers", &Lights::ResetTriggers);
  }
  void Blink() { ++blinks; }
  void ResetTriggers() { ++resets; }
};

class InvokeTest : public ::testing::Test {
 protected:
  // The added 0.5 rounds, so 1.1 s is 11 frames.
  void runSeconds(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) engine.tick(0.1);
  }
  Engine engine;
  Lights& lights = engine.createObject("Lights").addComponent<Lights>();
};

TEST_F(InvokeTest, DelayedCallRunsOnceAfterItsDelay) {
  lights.invoke("ResetTriggers", 0.5);
  EXPECT_TRUE(lights.isInvoking("ResetTriggers"));
  runSeconds(0.4);
  EXPECT_EQ(lights.resets, 0);
  runSeconds(0.1);
  EXPECT_EQ(lights.resets, 1);
  runSeconds(1);
  EXPECT_EQ(lights.resets, 1);
  // Without a name this asks about any pending call.
  EXPECT_FALSE(lights.isInvoking());
}

TEST_F(InvokeTest, RepeatingCallRepeatsUntilCancelled) {
  lights.invokeRepeating("Blink", 0.2, 0.3);
  runSeconds(1.1);  // at 0.2, 0.5, 0.8, 1.1
  EXPECT_EQ(lights.blinks, 4);
  lights.cancelInvoke("Blink");
  runSeconds(1);
  EXPECT_EQ(lights.blinks, 4);
}

TEST_F(InvokeTest, CancellingOneNameLeavesTheOthers) {
  lights.invoke("Blink", 0.3);
  lights.invoke("ResetTriggers", 0.3);
  lights.cancelInvoke("Blink");
  EXPECT_FALSE(lights.isInvoking("Blink"));
  EXPECT_TRUE(lights.isInvoking("ResetTriggers"));
  runSeconds(0.5);
  EXPECT_EQ(lights.blinks, 0);
  EXPECT_EQ(lights.resets, 1);
}

TEST_F(InvokeTest, CancelAllStopsEveryName) {
  lights.invoke("Blink", 0.3);
  lights.invokeRepeating("ResetTriggers", 0.1, 0.1);
  lights.cancelInvoke();
  runSeconds(1);
  EXPECT_EQ(lights.blinks + lights.resets, 0);
}

TEST_F(InvokeTest, DelayedCallsWaitWhileTimeScaleIsZeroAndRunWhileDisabled) {
  lights.invoke("Blink", 0.2);
  lights.setEnabled(false);
  engine.setTimeScale(0);
  runSeconds(2);
  // Two seconds at scale 0 add nothing; the full 0.2 s delay is still to run.
  EXPECT_EQ(lights.blinks, 0);
  engine.setTimeScale(1);
  runSeconds(0.2);
  EXPECT_EQ(lights.blinks, 1);
}

TEST_F(InvokeTest, DelayedCallsEndWithTheirComponent) {
  lights.invokeRepeating("Blink", 0.1, 0.1);
  engine.destroy(lights.gameObject());
  runSeconds(1);  // must not call into the freed component
  // lights is gone by now, so the check goes through the engine.
  EXPECT_EQ(engine.find("Lights"), nullptr);
}

TEST_F(InvokeTest, UnknownOperationIsRefusedWithAnError) {
  LogCapture capture;
  lights.invoke("Explode", 0.1);
  EXPECT_FALSE(lights.isInvoking());
  EXPECT_TRUE(capture.contains("Explode", LogLevel::Error));
  // callOperation tells by its return value whether the name was known.
  EXPECT_FALSE(lights.callOperation("Explode"));
}

}  // namespace
}  // namespace engine
