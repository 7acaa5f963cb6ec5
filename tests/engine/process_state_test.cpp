// Process-wide state belongs to the engine: a fresh engine starts from fresh
// state with nothing to reset by hand.

#include "engine/process_state.h"

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace engine {
namespace {

struct Counter {
  int value = 0;
};

TEST(ProcessStateTest, EachEngineHasItsOwnAndAFreshOneStartsAfresh) {
  {
    Engine first;
    ProcessState::current().get<Counter>().value = 5;
    {
      Engine inner;  // the current engine while it lives
      EXPECT_EQ(ProcessState::current().get<Counter>().value, 0);
    }
    EXPECT_EQ(ProcessState::current().get<Counter>().value, 5) << "back to the first engine's";
  }
  Engine fresh;
  EXPECT_EQ(ProcessState::current().get<Counter>().value, 0);
}

TEST(ProcessStateTest, AStateCanBeStartedOverAndCodeWithoutAnEngineSharesOne) {
  ProcessState& process = ProcessState::current();
  process.get<Counter>().value = 3;
  EXPECT_EQ(&ProcessState::current(), &process);
  EXPECT_EQ(ProcessState::current().get<Counter>().value, 3);
  process.reset<Counter>();
  EXPECT_EQ(ProcessState::current().get<Counter>().value, 0);
}

}  // namespace
}  // namespace engine
