/*
 * These tests pin down when the engine calls a component and when objects really go away.
 * Recorders write each callback into a shared journal as "label:callback", and the tests compare
 * its order or its counts. Awake and onEnable come as soon as a component is on an active object,
 * start waits for the next frame, and destruction waits for the end of the frame. References then
 * read empty instead of dangling.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/test_support.h"

namespace engine {
namespace {

using test::Counter;
using test::Recorder;
using ::testing::ElementsAre;

class LifecycleTest : public ::testing::Test {
 protected:
  // The label goes in front of each entry, so entries of several recorders can be told apart in
  // the one journal.
  Recorder& addRecorder(GameObject& object, const std::string& label) {
    return object.addComponent<Recorder>(&journal, label);
  }
  std::vector<std::string> journal;  // outlives the engine, which reports to it when it ends
  Engine engine;
};

TEST_F(LifecycleTest, CallbacksRunCreatedEnabledFirstFrameThenPerFrame) {
  engine.addSceneToBuild("Level", [&](Scene& scene) {
    scene.createObject("Player").addComponent<Recorder>(&journal, "p");
  });
  engine.loadScene("Level");
  engine.tick(0.02);  // the load happens at the end of this frame
  EXPECT_THAT(journal, ElementsAre("p:awake", "p:onEnable"));
  journal.clear();
  engine.tick(0.02);
  // Start runs in the frame after the load, ahead of the first fixedUpdate. A frame of 0.02 s
  // gives one fixed step here, so fixedUpdate appears once.
  EXPECT_THAT(journal, ElementsAre("p:start", "p:fixedUpdate", "p:update", "p:lateUpdate"));
}

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotEnabledOrStarted) {
  auto& object = engine.createObject("Thing");
  // The object is inactive while the recorder is added, which holds awake back until the recorder
  // has been disabled. Otherwise onEnable would already be in the journal.
  object.setActive(false);
  auto& recorder = addRecorder(object, "r");
  recorder.setEnabled(false);
  object.setActive(true);
  engine.tick(0.02);
  EXPECT_THAT(journal, ElementsAre("r:awake"));
  journal.clear();
  recorder.setEnabled(true);
  engine.tick(0.02);
  // Enabling brings onEnable and the delayed start, but no second awake.
  EXPECT_THAT(journal,
              ElementsAre("r:onEnable", "r:start", "r:fixedUpdate", "r:update", "r:lateUpdate"));
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenAndReactivationDoesNotAwakeAgain) {
  auto& parent = engine.createObject("Parent");
  auto& child = parent.createChild("Child");
  addRecorder(child, "c");
  parent.setActive(false);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  parent.setActive(true);
  engine.tick(0.02);
  // onEnable is counted twice, once on adding and once on reactivation, while awake belongs to the
  // first time only. Start comes once because the first tick is after all the switching.
  EXPECT_EQ(test::countOf(journal, "c:awake"), 1);
  EXPECT_EQ(test::countOf(journal, "c:onEnable"), 2);
  EXPECT_EQ(test::countOf(journal, "c:onDisable"), 1);
  EXPECT_EQ(test::countOf(journal, "c:start"), 1);
}

TEST_F(LifecycleTest, ObjectCreatedDuringUpdateFirstUpdatesNextFrame) {
  struct Spawner : Behaviour<Spawner> {
    Counter* spawned = nullptr;
    void update() override {
      // The null check makes the spawner create one object only, in its first update. The second
      // tick would otherwise replace the pointer with a new counter that has not updated yet.
      if (!spawned) spawned = &engine().createObject("Spawned").addComponent<Counter>();
    }
  };
  auto& spawner = engine.createObject("Spawner").addComponent<Spawner>();
  engine.tick(0.01);
  ASSERT_NE(spawner.spawned, nullptr);
  EXPECT_EQ(spawner.spawned->updates, 0);
  engine.tick(0.01);
  EXPECT_EQ(spawner.spawned->updates, 1);
}

TEST_F(LifecycleTest, ExceptionInCallbackIsLoggedAndOthersStillRun) {
  struct Thrower : Behaviour<Thrower> {
    void update() override { throw std::runtime_error("boom"); }
  };
  // The capture has to exist before the tick to collect the error. The exception must end only the
  // callback that threw it, so the counter still gets its update in the same frame.
  LogCapture capture;
  engine.createObject("Bad").addComponent<Thrower>();
  auto& counter = engine.createObject("Good").addComponent<Counter>();
  engine.tick(0.01);
  EXPECT_EQ(counter.updates, 1);
  EXPECT_TRUE(capture.contains("boom", LogLevel::Error));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndEmptiesReferences) {
  auto& object = engine.createObject("Crate");
  // The recorder sits on a child, so the test also shows that destroying an object takes its
  // children and their components with it.
  auto& child = object.createChild("Lid");
  auto& recorder = addRecorder(child, "lid");
  Ref<GameObject> objectRef(object);
  Ref<Recorder> componentRef(recorder);
  engine.tick(0.01);
  journal.clear();

  struct DestroyInUpdate : Behaviour<DestroyInUpdate> {
    Ref<GameObject> target;
    bool stillThereAfterDestroy = false;
    void update() override {
      // The reference is looked up on each update, so once the target is gone the body is skipped
      // and nothing is destroyed twice.
      if (auto* t = target.get()) {
        engine().destroy(*t);
        // Asking again right after the call shows that destroy only marks the object: for the rest
        // of the frame other code can still use it.
        stillThereAfterDestroy = target.get() != nullptr;
      }
    }
  };
  auto& destroyer = engine.createObject("Destroyer").addComponent<DestroyInUpdate>();
  destroyer.target = objectRef;
  engine.tick(0.01);  // destroyer starts and destroys in its first update
  EXPECT_TRUE(destroyer.stillThereAfterDestroy);
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(componentRef);
  EXPECT_EQ(engine.find("Crate"), nullptr);
  EXPECT_EQ(test::countOf(journal, "lid:onDisable"), 1);
  EXPECT_EQ(test::countOf(journal, "lid:onDestroy"), 1);
}

TEST_F(LifecycleTest, DestroyWithDelayWaitsForGameTime) {
  auto& object = engine.createObject("Smoke");
  Ref<GameObject> ref(object);
  engine.destroy(object, 0.5);
  engine.setTimeScale(0);
  // Six seconds of real time pass, twelve times the delay, without using up any of it.
  for (int i = 0; i < 60; ++i) engine.tick(0.1);
  EXPECT_TRUE(ref) << "frozen game time must not run the delay out";
  engine.setTimeScale(1);
  // Four frames make 0.4 s of game time, short of the delay; the fifth reaches 0.5 s.
  for (int i = 0; i < 4; ++i) engine.tick(0.1);
  EXPECT_TRUE(ref);
  engine.tick(0.1);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
  auto& object = engine.createObject("Car");
  auto& recorder = addRecorder(object, "r");
  Ref<Recorder> ref(recorder);
  // Passing a component instead of its object removes that component alone. The object stays and
  // can still be found by name.
  engine.destroy(recorder);
  engine.tick(0.01);
  EXPECT_FALSE(ref);
  EXPECT_EQ(object.getComponent<Recorder>(), nullptr);
  EXPECT_NE(engine.find("Car"), nullptr);
  EXPECT_EQ(test::countOf(journal, "r:onDestroy"), 1);
}

// The static reference lives longer than any engine. EngineRef lets it read empty after the object
// is destroyed, where a plain pointer would be left dangling.
struct Manager : Behaviour<Manager> {
  static inline EngineRef<Manager> Instance;
  void awake() override { Instance = Ref<Manager>(this); }
};

TEST_F(LifecycleTest, StaticInstanceReadsEmptyAfterDestroy) {
  auto& object = engine.createObject("Manager");
  object.addComponent<Manager>();
  // No tick is needed first, because awake runs while the component is being added to an active
  // object.
  ASSERT_TRUE(Manager::Instance);
  engine.destroy(object);
  engine.tick(0.01);
  EXPECT_EQ(Manager::Instance.get(), nullptr);
}

TEST_F(LifecycleTest, ApplicationPauseReachesEnabledComponents) {
  struct PauseListener : Behaviour<PauseListener> {
    std::vector<bool> seen;
    void onApplicationPause(bool paused) override { seen.push_back(paused); }
  };
  auto& listener = engine.createObject("L").addComponent<PauseListener>();
  auto& disabled = engine.createObject("D").addComponent<PauseListener>();
  disabled.setEnabled(false);
  engine.setApplicationPaused(true);
  // Repeating the state already set is not passed on, so the listener sees one true and one false.
  engine.setApplicationPaused(true);
  engine.setApplicationPaused(false);
  EXPECT_THAT(listener.seen, ElementsAre(true, false));
  EXPECT_TRUE(disabled.seen.empty());
}

}  // namespace
}  // namespace engine
