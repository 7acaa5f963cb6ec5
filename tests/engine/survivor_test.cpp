// The survivor idiom: one component of a kind for the whole game, kept
// through scene loads, its duplicates removed as they wake.

#include "engine/survivor.h"

#include <gtest/gtest.h>

#include "engine/component.h"
#include "engine/engine.h"

namespace engine {
namespace {

// Instance and removes are static, so every Manager shares them. awake stakes a claim on Instance
// and keeps the answer in survivor, and onDestroy gives the claim back.
class Manager : public Behaviour<Manager> {
 public:
  static inline EngineRef<Manager> Instance;
  // Read in awake, so a test sets it before it adds the component.
  static inline EngineValue<DuplicateRemoves> removes{DuplicateRemoves::Object};
  bool survivor = false;
  void awake() override {
    // The object is handed over only in Object mode; in Component mode the null leaves
    // claimSurvivor without an object to act on.
    survivor = claimSurvivor(Instance, *this, removes == DuplicateRemoves::Object
                                                  ? &gameObject()
                                                  : nullptr,
                             removes);
  }
  // Not guarded by survivor: a duplicate passes through here too, and the tests expect Instance to
  // still hold the first one afterwards.
  void onDestroy() override { releaseSurvivor(Instance, *this); }
};

class SurvivorTest : public ::testing::Test {
 protected:
  SurvivorTest() {
    e.addSceneToBuild("Menu", [](Scene& scene) {
      GameObject& object = scene.createObject("Manager");
      object.addComponent<Manager>();
      object.createChild("Part");
    });
    e.addSceneToBuild("Other", [](Scene& scene) { scene.createObject("Nothing"); });
  }
  int managers() { return static_cast<int>(e.findObjectsOfType<Manager>().size()); }
  Engine e;
};

TEST_F(SurvivorTest, TheFirstStaysThroughLoadsAndALaterOneGoes) {
  e.loadScene("Menu");
  e.tick(0.02);
  Manager* first = Manager::Instance.get();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->survivor);
  e.loadScene("Other");
  e.tick(0.02);
  EXPECT_EQ(Manager::Instance.get(), first) << "kept through the load";
  e.loadScene("Menu");  // brings a second one
  e.tick(0.02);
  e.tick(0.02);
  EXPECT_EQ(Manager::Instance.get(), first);
  EXPECT_EQ(managers(), 1);

  // Instance is looked at only after one more tick, which gives the destruction time to take
  // effect and onDestroy time to run.
  e.destroy(first->gameObject());
  e.tick(0.02);
  EXPECT_FALSE(Manager::Instance) << "released with it";
}

TEST_F(SurvivorTest, ADuplicateThatSharesItsObjectRemovesOnlyItself) {
  Manager::removes = DuplicateRemoves::Component;
  GameObject& shared = e.createObject("Shared");
  shared.addComponent<Manager>();
  e.tick(0.02);
  Manager* first = Manager::Instance.get();
  ASSERT_NE(first, nullptr);
  GameObject& other = e.createObject("AlsoShared");
  auto& second = other.addComponent<Manager>();
  EXPECT_FALSE(second.survivor);
  // The reference second must not be used once the component is destroyed, while a Ref can still
  // be asked and then tests false.
  const Ref<Manager> duplicate = &second;
  e.tick(0.02);
  EXPECT_FALSE(duplicate) << "the duplicate is gone";
  EXPECT_EQ(Manager::Instance.get(), first);
  EXPECT_NE(e.find("AlsoShared"), nullptr) << "the object stays for its other components";
  EXPECT_EQ(managers(), 1);
}

}  // namespace
}  // namespace engine
