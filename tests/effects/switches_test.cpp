/*
 * Tests components that switch objects or report switching: one turns on a list of objects with a
 * real-time wait between them and then destroys its own object, and the others act when they are
 * enabled or disabled. The delayed one is followed frame by frame through the fixture, which
 * counts the active objects after each tick. The rest need no frames, as their effect is checked
 * straight after setActive or setEnabled.
 */
#include "effects/switches.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine.h"
#include "engine/log.h"

namespace effects {
namespace {

// Waits are 0.5 s of real time and frames 0.25 s, so each wait is two frames.
class EnableInOrderTest : public ::testing::Test {
 protected:
  EnableComponentsInOrder& addSwitcher(int objects) {
    auto& switcher = engine.createObject("Switcher").addComponent<EnableComponentsInOrder>();
    switcher.delayValue = 0.5f;
    for (int i = 0; i < objects; ++i) {
      auto& object = engine.createObject("Item" + std::to_string(i));
      object.setActive(false);
      // The engine owns the objects; these pointers keep them in list order so that a test can ask
      // which one came on.
      items.push_back(&object);
      switcher.componentsToEnableWithDelay.emplace_back(object);
    }
    // This reference turns false once the object is destroyed, which is how tests see the switcher
    // end. The returned C++ reference must not be used after that.
    self = engine::Ref<engine::GameObject>(switcher.gameObject());
    return switcher;
  }
  int activeCount() const {
    int n = 0;
    for (auto* item : items) n += item->activeSelf();
    return n;
  }

  engine::Engine engine;
  std::vector<engine::GameObject*> items;
  engine::Ref<engine::GameObject> self;
};

// Even with nothing to switch on there is one wait before the list and one after it, so the object
// lasts until the fifth tick.
TEST_F(EnableInOrderTest, AnEmptyListWaitsTwiceAndDestroysItself) {
  addSwitcher(0);
  engine.tick(0.25);  // first frame: the first wait begins
  engine.tick(0.25);
  engine.tick(0.25);  // first wait over, the second begins
  engine.tick(0.25);
  EXPECT_TRUE(self);
  engine.tick(0.25);  // second wait over
  EXPECT_FALSE(self);
}

TEST_F(EnableInOrderTest, SwitchesTheObjectsOnOneWaitApartInListOrder) {
  addSwitcher(3);
  engine.setTimeScale(0);  // real time: goes on while the game is paused
  std::vector<int> seen;
  // The first wait starts on frame 1, so the objects come on at frames 3, 5 and 7, which are
  // indexes 2, 4 and 6 of seen.
  for (int frame = 0; frame < 11; ++frame) {
    engine.tick(0.25);
    seen.push_back(activeCount());
    if (activeCount() == 1) {
      EXPECT_TRUE(items[0]->activeSelf());
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 3, 3, 3}));
  EXPECT_TRUE(items[2]->activeSelf());
  EXPECT_FALSE(self);  // one more wait after the last object
}

TEST(SwitchesTest, EventHandlerCallsItsListsOnEnableAndDisable) {
  engine::Engine engine;
  auto& object = engine.createObject("Hud");
  auto& handler = object.addComponent<EnableDisableEventHandler>();
  std::vector<std::string> calls;
  handler.onEnableEvent.addListener([&] { calls.push_back("on"); });
  handler.onDisableEvent.addListener([&] { calls.push_back("off"); });
  object.setActive(false);
  object.setActive(true);
  // Disabling only the component, with its object still active, raises the same event as switching
  // the object off.
  handler.setEnabled(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"off", "on", "off"}));
}

TEST(SwitchesTest, ActivateAllSwitchesItsObjectsOnEachTimeItIsEnabled) {
  engine::Engine engine;
  auto& a = engine.createObject("A");
  auto& b = engine.createObject("B");
  auto& holder = engine.createObject("Holder");
  // Keeps the component from being enabled until its list is filled and both objects are off.
  holder.setActive(false);
  auto& all = holder.addComponent<ActivateAll>();
  // The empty reference in the middle must be skipped: B comes after it and still has to come on.
  all.objectsToHandle = {
      engine::Ref<engine::GameObject>(a), {}, engine::Ref<engine::GameObject>(b)};
  a.setActive(false);
  b.setActive(false);
  holder.setActive(true);
  EXPECT_TRUE(a.activeSelf());
  EXPECT_TRUE(b.activeSelf());
  // A is switched off by hand to show that disabling the holder does not touch it and that
  // enabling the holder again does.
  a.setActive(false);
  holder.setActive(false);
  EXPECT_FALSE(a.activeSelf());
  holder.setActive(true);
  EXPECT_TRUE(a.activeSelf());
}

TEST(SwitchesTest, HowThisEnabledDisabledLogsAtErrorLevel) {
  engine::Engine engine;
  engine::LogCapture log;
  auto& object = engine.createObject("Garage");
  // The object is already active, so adding the component enables it and gives the first of the
  // two messages.
  object.addComponent<HowThisEnabledDisabled>();
  object.setActive(false);
  EXPECT_TRUE(log.contains("Garage is Enabled", engine::LogLevel::Error));
  EXPECT_TRUE(log.contains("Garage is Disabled", engine::LogLevel::Error));
}

}  // namespace
}  // namespace effects
