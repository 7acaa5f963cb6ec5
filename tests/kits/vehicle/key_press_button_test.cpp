// HUD buttons that a key presses too: once per key press, and only when a
// tap could press them.

#include "kits/vehicle/key_press_button.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui.h"

namespace kits {
namespace {

using engine::GameObject;
using engine::Vec2;

engine::RectTransform& addRect(GameObject& object, Vec2 position, Vec2 size) {
  auto& rect = object.addComponent<engine::RectTransform>();
  rect.anchoredPosition = position;
  rect.size = size;
  return rect;
}

// A reset button bound to the "Reset" key, and a pause panel that covers it while shown.
struct Rig {
  Rig() {
    GameObject& canvas = e.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    reset = &canvas.createChild("Reset");
    addRect(*reset, {800, 300}, {110, 110});
    reset->addComponent<engine::Image>();
    button = &reset->addComponent<engine::Button>();
    button->onClick.addListener([this] { ++clicks; });
    reset->addComponent<KeyPressButton>().key = "Reset";
    panel = &canvas.createChild("PauseMenu");  // later in the hierarchy: on top
    addRect(*panel, {0, 0}, engine::kReferenceScreenSize);
    panel->addComponent<engine::Image>();
    panel->setActive(false);
    e.tick(0.02);
  }
  // The key goes down, stays held for `frames` frames, and comes up.
  void press(int frames = 1) {
    e.input().queueKey("Reset", true);
    for (int i = 0; i < frames; ++i) e.tick(0.02);
    e.input().queueKey("Reset", false);
    e.tick(0.02);
  }

  engine::Engine e;
  GameObject* reset = nullptr;
  GameObject* panel = nullptr;
  engine::Button* button = nullptr;
  int clicks = 0;
};

TEST(KeyPressButton, EachKeyPressClicksOnceHoweverLongItIsHeld) {
  Rig rig;
  rig.press();
  EXPECT_EQ(rig.clicks, 1);
  rig.press(30);
  EXPECT_EQ(rig.clicks, 2);
  rig.e.input().queueKey("Camera", true);  // another action
  rig.e.tick(0.02);
  EXPECT_EQ(rig.clicks, 2);
}

TEST(KeyPressButton, NeverPressesWhatATapCouldNot) {
  struct Case {
    const char* name;
    void (*change)(Rig&);
  };
  const Case cases[] = {
      {"CoveredByAPanel", [](Rig& r) { r.panel->setActive(true); }},
      {"Hidden", [](Rig& r) { r.reset->setActive(false); }},
      {"NotInteractable", [](Rig& r) { r.button->interactable = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    c.change(rig);
    rig.press();
    EXPECT_EQ(rig.clicks, 0);
  }
}

}  // namespace
}  // namespace kits
