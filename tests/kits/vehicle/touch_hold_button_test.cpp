// Touch buttons that act while held: which fingers hold them, what blocks
// them, what releases them, and what they tell the input and their listeners.

#include "kits/vehicle/touch_hold_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/ui.h"

namespace kits {
namespace {

using engine::GameObject;
using engine::TouchPhase;
using engine::Vec2;

// Counts the presses and releases a hold button reports by operation name,
// as scene data binds them.
class Recorder : public engine::Behaviour<Recorder> {
 public:
  // Listeners added with addPersistentListener name their operation by string, so these names must
  // match the ones bound in Rig and in the template test.
  Recorder() {
    registerOperation("Pressed", &Recorder::Pressed);
    registerOperation("Released", &Recorder::Released);
  }
  void Pressed() { ++presses; }
  void Released() { ++releases; }
  int presses = 0;
  int releases = 0;
};

// Adds a rectangle and places it by its offset from the anchor, leaving the anchors at their
// defaults. The buttons and the popup share it, so equal positions under full-screen parents mean
// equal centres.
engine::RectTransform& addRect(GameObject& object, Vec2 position, Vec2 size) {
  auto& rect = object.addComponent<engine::RectTransform>();
  rect.anchoredPosition = position;
  rect.size = size;
  return rect;
}

// A pressable 200x200 button at `position` (from the screen centre).
TouchHoldButton& makeHoldButton(GameObject& parent, const std::string& name, Vec2 position,
                                const std::string& key) {
  GameObject& object = parent.createChild(name);
  addRect(object, position, {200, 200});
  object.addComponent<engine::Image>();
  object.addComponent<engine::Button>();
  auto& hold = object.addComponent<TouchHoldButton>();
  // Set before the first frame runs. On a template, the key has to travel with the copy.
  hold.key = key;
  return hold;
}

// Where fingers go, in reference pixels.
enum class Spot { Gas, GasEdge, Steer, Off };

// Touches count from the bottom-left corner while the rectangles count from the centre, so the
// points are the button positions plus (960, 540): gas at (600, -300) becomes (1560, 240). At
// 200x200 it spans 1460 to 1660 across and 140 to 340 up, which puts GasEdge 5 pixels inside both
// sides. Off lies outside both buttons and the popup.
Vec2 pointOf(Spot spot) {
  switch (spot) {
    case Spot::Gas:
      return {1560, 240};  // the gas button's centre
    case Spot::GasEdge:
      return {1465, 145};  // inside it, near its bottom-left corner
    case Spot::Steer:
      return {360, 240};
    case Spot::Off:
      return {960, 700};  // nothing there
  }
  // Reached by no listed spot; it gives the function a result for any other value.
  return {};
}

// The steering and gas buttons of a HUD, and a popup that covers the gas
// button while shown.
struct Rig {
  // Builds the scene and runs one frame, so the steps of a case meet components that have already
  // started.
  Rig() {
    GameObject& canvas = e.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    controls = &canvas.createChild("Controls");
    steer = &makeHoldButton(*controls, "SteerLeft", {-600, -300}, "SteerLeft");
    gas = &makeHoldButton(*controls, "Gas", {600, -300}, "Gas");
    overlay = &canvas.createChild("Popup");  // later in the hierarchy: on top
    addRect(*overlay, {600, -300}, {400, 400});
    overlay->addComponent<engine::Image>();
    // Hidden at first, so gas can be pressed until a step opens the popup.
    overlay->setActive(false);
    // The recorder sits on an object outside the canvas, so hiding the controls does not
    // deactivate it and the releases this causes are still counted. It listens to gas alone;
    // steering is checked by its held state.
    recorder = &e.createObject("Listener").addComponent<Recorder>();
    gas->onPress.addPersistentListener(engine::Ref<engine::Component>(*recorder), "Pressed");
    gas->onRelease.addPersistentListener(engine::Ref<engine::Component>(*recorder), "Released");
    e.tick(0.02);  // everything has started
  }

  // Owns the objects the pointers below refer to, so they are valid as long as the rig lives.
  engine::Engine e;
  GameObject* controls = nullptr;
  GameObject* overlay = nullptr;
  TouchHoldButton* steer = nullptr;
  TouchHoldButton* gas = nullptr;
  Recorder* recorder = nullptr;
};

// Down, Move and Up queue a touch; the others change the scene directly and leave the fingers
// where they are.
enum class Act {
  Down,          // finger touches at spot
  Move,          // finger moves to spot
  Up,            // finger lifts at spot
  ShowOverlay,   // the popup opens over the gas button
  HideOverlay,   // and closes again
  HideControls,  // the controls group is deactivated
  ShowControls,  // and shown again
  DisableGas,    // the gas button's hold component is disabled
  LockGas,       // the gas Button stops being interactable
  UnlockGas,     // and becomes interactable again
};

// One change and the state it should lead to. Finger and spot matter for touches alone; other acts
// carry filler values there.
struct Step {
  Act act;
  int finger;
  Spot spot;
  // Expected once the frame after the step ran.
  bool gasHeld;
  bool steerHeld;
};

// The steps run in order on one fresh rig, so each starts from what the earlier ones left behind,
// fingers included.
struct Case {
  const char* name;
  std::vector<Step> steps;
  int gasPresses;  // onPress calls of the gas button over the whole case
  int gasReleases;
};

// Makes the change but runs no frame, so the buttons react to touches in the tick the caller runs
// next.
void apply(Rig& rig, const Step& step) {
  engine::Input& input = rig.e.input();
  // The Button is a separate component from the hold button on the same object: LockGas changes
  // the Button, while DisableGas switches off the hold component.
  auto& gasButton = *rig.gas->gameObject().getComponent<engine::Button>();
  switch (step.act) {
    case Act::Down:
      input.queueTouch(step.finger, pointOf(step.spot), TouchPhase::Began);
      break;
    case Act::Move:
      input.queueTouch(step.finger, pointOf(step.spot), TouchPhase::Moved);
      break;
    case Act::Up:
      input.queueTouch(step.finger, pointOf(step.spot), TouchPhase::Ended);
      break;
    case Act::ShowOverlay:
      rig.overlay->setActive(true);
      break;
    case Act::HideOverlay:
      rig.overlay->setActive(false);
      break;
    case Act::HideControls:
      // Deactivates the parent of both buttons, so gas and steering have to let go together.
      rig.controls->setActive(false);
      break;
    case Act::ShowControls:
      rig.controls->setActive(true);
      break;
    case Act::DisableGas:
      rig.gas->setEnabled(false);
      break;
    case Act::LockGas:
      gasButton.interactable = false;
      break;
    case Act::UnlockGas:
      gasButton.interactable = true;
      break;
  }
}

TEST(TouchHoldButton, HoldsItsKeyWhileAFingerIsOnIt) {
  constexpr bool T = true, F = false;
  // Stands in for the finger in steps that ignore it.
  constexpr int _ = 0;
  // Being held depends on where a finger is now, not where it came down. In the overlay case the
  // finger lands under the popup and holds nothing; closing the popup makes it one press and
  // reopening it one release, with no new touch. In the sliding case gas is pressed by the touch
  // and by the return, and released by both slides away: 2 and 2, with steering left out of the
  // count.
  const Case cases[] = {
      {"one finger on gas", {{Act::Down, 0, Spot::Gas, T, F}, {Act::Up, 0, Spot::Gas, F, F}}, 1, 1},
      {"two fingers: gas and steering together",
       {{Act::Down, 0, Spot::Gas, T, F},
        {Act::Down, 1, Spot::Steer, T, T},
        {Act::Up, 0, Spot::Gas, F, T},
        {Act::Up, 1, Spot::Steer, F, F}},
       1,
       1},
      {"a finger that slides off releases; sliding on presses",
       {{Act::Down, 0, Spot::Gas, T, F},
        {Act::Move, 0, Spot::Off, F, F},
        {Act::Move, 0, Spot::Gas, T, F},
        {Act::Move, 0, Spot::Steer, F, T},
        {Act::Up, 0, Spot::Steer, F, F}},
       2,
       2},
      {"an overlay above the button blocks it",
       {{Act::ShowOverlay, _, Spot::Off, F, F},
        {Act::Down, 0, Spot::Gas, F, F},
        {Act::HideOverlay, _, Spot::Off, T, F},
        {Act::ShowOverlay, _, Spot::Off, F, F},
        {Act::Up, 0, Spot::Gas, F, F}},
       1,
       1},
      {"hiding the controls while held releases every key",
       {{Act::Down, 0, Spot::Gas, T, F},
        {Act::Down, 1, Spot::Steer, T, T},
        {Act::HideControls, _, Spot::Off, F, F},
        {Act::Up, 1, Spot::Steer, F, F},
        {Act::ShowControls, _, Spot::Off, T, F},  // finger 0 is still on gas
        {Act::Up, 0, Spot::Gas, F, F}},
       2,
       2},
      {"disabling the component releases it",
       {{Act::Down, 0, Spot::Gas, T, F},
        {Act::DisableGas, _, Spot::Off, F, F},
        {Act::Up, 0, Spot::Gas, F, F}},
       1,
       1},
      {"a non-interactable button does nothing",
       {{Act::LockGas, _, Spot::Off, F, F},
        {Act::Down, 0, Spot::Gas, F, F},
        {Act::Up, 0, Spot::Gas, F, F}},
       0,
       0},
      {"becoming non-interactable while held releases it",
       {{Act::Down, 0, Spot::Gas, T, F},
        {Act::LockGas, _, Spot::Off, F, F},
        {Act::UnlockGas, _, Spot::Off, T, F},
        {Act::Up, 0, Spot::Gas, F, F}},
       2,
       2},
      {"moving on the button and a second finger on it make one hold",
       {{Act::Down, 0, Spot::Gas, T, F},
        {Act::Move, 0, Spot::GasEdge, T, F},
        {Act::Down, 1, Spot::Gas, T, F},
        {Act::Up, 0, Spot::GasEdge, T, F},
        {Act::Up, 1, Spot::Gas, F, F}},
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, so no finger, key or count carries over.
    auto rig = std::make_unique<Rig>();
    int index = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE("step " + std::to_string(index++));
      apply(*rig, step);
      rig->e.tick(0.02);  // the frame that sees the change
      // Checked before the second tick, so the held state must be right one frame after the
      // change, while the key may lag by a frame.
      EXPECT_EQ(rig->gas->isHeld(), step.gasHeld);
      EXPECT_EQ(rig->steer->isHeld(), step.steerHeld);
      rig->e.tick(0.02);  // the key takes effect by the next frame at the latest
      EXPECT_EQ(rig->e.input().getKey("Gas"), step.gasHeld);
      EXPECT_EQ(rig->e.input().getKey("SteerLeft"), step.steerHeld);
    }
    // The counts catch what the states after each step can't: if a second finger caused a quick
    // release and press, gas would still read as held, but the totals would be 2 instead of 1.
    EXPECT_EQ(rig->recorder->presses, c.gasPresses);
    EXPECT_EQ(rig->recorder->releases, c.gasReleases);
  }
}

TEST(TouchHoldButton, WithoutAKeyItOnlyReportsToItsListeners) {
  Rig rig;
  // Cleared after the rig's first frame, so the button must use the key it has when pressed, not
  // one remembered from its start.
  rig.gas->key.clear();
  rig.e.input().queueTouch(0, pointOf(Spot::Gas), TouchPhase::Began);
  // One frame to notice the finger and one for a key to take effect, so a key sent by mistake
  // would be seen below.
  rig.e.runFrames(2);
  EXPECT_TRUE(rig.gas->isHeld());
  EXPECT_EQ(rig.recorder->presses, 1);
  EXPECT_FALSE(rig.e.input().getKey("Gas"));
  EXPECT_FALSE(rig.e.input().getKey(""));
}

TEST(TouchHoldButton, CopiesOfATemplateReportToTheirOwnListeners) {
  engine::Engine e;
  auto hud = GameObject::createTemplate("Hud");
  hud->addComponent<engine::Canvas>();
  auto& recorder = hud->addComponent<Recorder>();
  TouchHoldButton& hold = makeHoldButton(*hud, "Gas", {600, -300}, "Gas");
  // These references point at the template's own recorder. Instantiating has to redirect them to
  // the recorder on the copy, or the copy's presses would be counted on the template.
  hold.onPress.addPersistentListener(engine::Ref<engine::Component>(recorder), "Pressed");
  hold.onRelease.addPersistentListener(engine::Ref<engine::Component>(recorder), "Released");

  GameObject& copy = e.instantiate(*hud);
  auto* copied = copy.findChild("Gas")->getComponent<TouchHoldButton>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->key, "Gas");
  // Lets the copy start before a finger arrives.
  e.tick(0.02);
  e.input().queueTouch(0, pointOf(Spot::Gas), TouchPhase::Began);
  e.runFrames(2);
  e.input().queueTouch(0, pointOf(Spot::Gas), TouchPhase::Ended);
  e.runFrames(2);
  const auto* own = copy.getComponent<Recorder>();
  EXPECT_EQ(own->presses, 1);
  EXPECT_EQ(own->releases, 1);
  // Both counts can only grow, so a sum of 0 means that neither moved.
  EXPECT_EQ(recorder.presses + recorder.releases, 0) << "the template never hears of it";
}

TEST(TouchHoldButton, AMisbuiltButtonIsReported) {
  // The warning is a fragment to find in the log, and clickListener has an effect only when there
  // is a Button.
  struct Row {
    const char* what;
    bool hasButton;
    bool clickListener;
    const char* warning;
  };
  const Row rows[] = {
      {"no Button", false, false, "has no Button on its object; it is never held"},
      {"a Button that also clicks", true, true, "has click listeners"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    engine::Engine e;
    GameObject& canvas = e.createObject("Canvas");
    canvas.addComponent<engine::Canvas>();
    GameObject& object = canvas.createChild("Gas");
    addRect(object, {600, -300}, {200, 200});
    object.addComponent<engine::Image>();
    if (row.hasButton) {
      auto& button = object.addComponent<engine::Button>();
      // An empty listener will do: having one is what triggers the warning, not what it does.
      if (row.clickListener) button.onClick.addListener([] {});
    }
    auto& hold = object.addComponent<TouchHoldButton>();
    hold.key = "Gas";
    // Starts once the object is complete and before its first frame, so it records what is logged
    // while the frames run.
    engine::LogCapture logs;
    e.input().queueTouch(0, pointOf(Spot::Gas), TouchPhase::Began);
    e.runFrames(3);
    // The warning has to give the object's path, so that the misbuilt button can be found in the
    // scene.
    EXPECT_TRUE(logs.contains("Canvas/Gas", engine::LogLevel::Warning));
    EXPECT_TRUE(logs.contains(row.warning, engine::LogLevel::Warning));
    // The finger rests on the object in both rows, so the missing Button alone explains why the
    // first is not held.
    EXPECT_EQ(hold.isHeld(), row.hasButton) << "a Button that clicks still holds";
  }
}

}  // namespace
}  // namespace kits
