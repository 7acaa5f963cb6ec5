// Process-wide state belongs to the engine: a fresh engine starts from fresh
// state with nothing to reset by hand, and engines alive at once each keep
// their own.

#include "engine/process_state.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/engine.h"

namespace engine {
namespace {

struct Counter {
  int value = 0;
};

// A component of which one is the instance, as the game's managers are, and
// a plain static value beside it.
class Keeper : public Behaviour<Keeper> {
 public:
  static inline EngineRef<Keeper> Instance;
  static inline EngineValue<int> score{10};

  // What the instance and the value read during this keeper's last update.
  Keeper* seenInstance = nullptr;
  int seenScore = -1;
  Engine* seenEngine = nullptr;
  bool* released = nullptr;  // set when this keeper ends as the instance

  void awake() override {
    if (!Instance) Instance = this;
  }
  void update() override {
    seenInstance = Instance.get();
    seenScore = score;
    seenEngine = Engine::current();
  }
  void onDestroy() override {
    if (Instance != this) return;
    Instance.reset();
    if (released) *released = true;
  }
};

Keeper& addKeeper(Engine& engine) { return engine.createObject("Keeper").addComponent<Keeper>(); }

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

TEST(ProcessStateTest, CodeWithoutAnEngineSharesOneSetThatTheProcessKeeps) {
  ProcessState& process = ProcessState::current();
  const int before = process.get<Counter>().value;
  process.get<Counter>().value = before + 3;
  EXPECT_EQ(&ProcessState::current(), &process);
  EXPECT_EQ(ProcessState::current().get<Counter>().value, before + 3);
  {
    Engine engine;
    EXPECT_NE(&ProcessState::current(), &process);
    EXPECT_EQ(ProcessState::current().get<Counter>().value, 0);
  }
  EXPECT_EQ(&ProcessState::current(), &process);
  EXPECT_EQ(ProcessState::current().get<Counter>().value, before + 3);
}

TEST(ProcessStateTest, EnginesOneAfterAnotherStartWithoutTheInstanceAndFromTheInitialValue) {
  {
    Engine first;
    Keeper& keeper = addKeeper(first);
    Keeper::score = 42;
    first.tick(0.02);
    EXPECT_EQ(Keeper::Instance.get(), &keeper);
    EXPECT_EQ(keeper.seenScore, 42);
    Keeper::score += 1;
    EXPECT_EQ(Keeper::score, 43);
  }
  Engine second;
  EXPECT_FALSE(Keeper::Instance);
  EXPECT_EQ(Keeper::score, 10);
  Keeper& keeper = addKeeper(second);
  second.tick(0.02);
  EXPECT_EQ(keeper.seenInstance, &keeper);
  EXPECT_EQ(keeper.seenScore, 10);
}

TEST(ProcessStateTest, TwoEnginesAliveAtOnceEachSeeTheirOwnInTheirFramesAndCallbacks) {
  Engine a;
  Keeper& inA = addKeeper(a);
  Keeper::score = 1;
  auto b = std::make_unique<Engine>();
  EXPECT_FALSE(Keeper::Instance) << "the newer engine starts without the instance";
  EXPECT_EQ(Keeper::score, 10);
  Keeper& inB = addKeeper(*b);
  Keeper::score = 2;
  EXPECT_EQ(Keeper::Instance.get(), &inB);

  a.tick(0.02);  // the older engine's frame, while the newer one is current
  b->tick(0.02);
  EXPECT_EQ(inA.seenInstance, &inA);
  EXPECT_EQ(inA.seenScore, 1);
  EXPECT_EQ(inA.seenEngine, &a);
  EXPECT_EQ(inB.seenInstance, &inB);
  EXPECT_EQ(inB.seenScore, 2);
  EXPECT_EQ(inB.seenEngine, b.get());
  EXPECT_EQ(Engine::current(), b.get()) << "a frame of the older engine hands the current back";

  // A keeper added to the older engine from outside its frames wakes in it.
  Keeper& second = addKeeper(a);
  a.tick(0.02);
  EXPECT_EQ(second.seenInstance, &inA);

  b.reset();
  EXPECT_EQ(Engine::current(), &a);
  EXPECT_EQ(Keeper::Instance.get(), &inA);
  EXPECT_EQ(Keeper::score, 1);
}

TEST(ProcessStateTest, TheOlderEngineEndingFirstEndsInItsOwnStateAndLeavesTheNewerCurrent) {
  auto a = std::make_unique<Engine>();
  bool releasedInA = false;
  addKeeper(*a).released = &releasedInA;
  Engine b;
  Keeper& inB = addKeeper(b);
  Keeper::score = 7;

  a.reset();
  EXPECT_TRUE(releasedInA) << "the older engine's keeper ended as its own instance";
  EXPECT_EQ(Engine::current(), &b);
  EXPECT_EQ(Keeper::Instance.get(), &inB);
  EXPECT_EQ(Keeper::score, 7);
  b.tick(0.02);
  EXPECT_EQ(inB.seenInstance, &inB);
  EXPECT_EQ(inB.seenEngine, &b);
}

}  // namespace
}  // namespace engine
