/*
 * Tests the UI from single controls up to whole screens. Events come first: runtime listeners are
 * functions with ids, persistent ones name an operation on a component and are copied with
 * templates. Sliders, toggles, input fields and images follow, with their limits and their
 * notify-on-change rule. The rest places rects on a 1920 by 1080 screen and asks which graphic or
 * button is hit, what the back key presses, where focus moves and in which order things are drawn.
 * Objects are mostly built with addRect() and addButton(), which leave positions relative to the
 * parent's centre.
 */
#include "engine/ui.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"

namespace {

using engine::Button;
using engine::Canvas;
using engine::Engine;
using engine::GameObject;
using engine::Image;
using engine::InputField;
using engine::ListenerId;
using engine::LogCapture;
using engine::LogLevel;
using engine::Rect;
using engine::RectTransform;
using engine::Slider;
using engine::Text;
using engine::Toggle;
using engine::UiEvent;
using engine::Vec2;

// A component with a named operation, as game code wires to buttons.
class Counter : public engine::Behaviour<Counter> {
 public:
  // Persistent listeners find the operation by this string, so "hit" can be wired up while an
  // unregistered name such as "miss" is refused.
  Counter() { registerOperation("hit", &Counter::hit); }
  void hit() { ++hits; }
  int hits = 0;
};

// The position is the offset of the rect's centre from the centre of the nearest parent rect, or
// of the screen if there is none.
RectTransform& addRect(GameObject& object, Vec2 position, Vec2 size) {
  auto& rect = object.addComponent<RectTransform>();
  rect.anchoredPosition = position;
  rect.size = size;
  return rect;
}

// A button with its Image (the part pointer presses hit).
Button& addButton(GameObject& parent, std::string name, Vec2 position, Vec2 size) {
  GameObject& object = parent.createChild(std::move(name));
  addRect(object, position, size);
  object.addComponent<Image>();
  return object.addComponent<Button>();
}

// The middle of the screen, where a rect at position {0, 0} directly under a plain canvas has its
// centre.
constexpr Vec2 kCenter{960, 540};

// --- Button presses ---

struct PressCase {
  const char* name;
  bool interactable;
  bool componentEnabled;
  bool objectActive;
  bool parentActive;
  // The expected outcome for click(), for isPressable() and for the listener alike.
  bool pressed;
};

void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class ButtonPress : public testing::TestWithParam<PressCase> {};

// All the switches are set after the listener was added, so it is the state at the time of the
// click that decides.
TEST_P(ButtonPress, ClicksOnlyWhenPressable) {
  const PressCase& c = GetParam();
  Engine engine;
  GameObject& canvas = engine.createObject("Canvas");
  canvas.addComponent<Canvas>();
  Button& button = addButton(canvas, "Play", {}, {200, 80});
  int calls = 0;
  button.onClick.addListener([&] { ++calls; });

  button.interactable = c.interactable;
  button.setEnabled(c.componentEnabled);
  button.gameObject().setActive(c.objectActive);
  canvas.setActive(c.parentActive);

  EXPECT_EQ(button.click(), c.pressed);
  EXPECT_EQ(calls, c.pressed ? 1 : 0);
  EXPECT_EQ(button.isPressable(), c.pressed);
}

// Each failing case turns off exactly one switch, which shows that any one of them is enough to
// block the press.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonPress,
    testing::Values(PressCase{"Pressable", true, true, true, true, true},
                    PressCase{"NotInteractable", false, true, true, true, false},
                    PressCase{"ComponentDisabled", true, false, true, true, false},
                    PressCase{"ObjectInactive", true, true, false, true, false},
                    PressCase{"ParentInactive", true, true, true, false, false}),
    [](const testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// The button is enabled and interactable by default, yet a template is not part of a running
// scene, so its listeners must stay silent.
TEST(ButtonTest, TemplateButtonIsNotPressable) {
  auto menu = GameObject::createTemplate("Menu");
  auto& button = menu->addComponent<Button>();
  int calls = 0;
  button.onClick.addListener([&] { ++calls; });
  EXPECT_FALSE(button.click());
  EXPECT_EQ(calls, 0);
}

// --- Listeners ---

TEST(UiEventTest, RemovedAndClearedListenersAreNotCalled) {
  UiEvent<int> event;
  std::vector<std::string> calls;
  ListenerId a = event.addListener([&](int v) { calls.push_back("a" + std::to_string(v)); });
  ListenerId b = event.addListener([&](int v) { calls.push_back("b" + std::to_string(v)); });
  // Removal goes by id, so two listeners on one event must not get the same one.
  EXPECT_NE(a, b);
  event.invoke(1);
  EXPECT_TRUE(event.removeListener(a));
  event.invoke(2);
  event.removeAllListeners();
  event.invoke(3);
  // The first call reaches both listeners, the second only b, and the third none.
  EXPECT_THAT(calls, testing::ElementsAre("a1", "b1", "b2"));
  EXPECT_EQ(event.listenerCount(), 0);
}

// Four bad requests, namely an empty function, an unknown id, a null target and an unknown
// operation, must give one warning each and leave the event empty.
TEST(UiEventTest, BadListenersAreRefusedWithWarnings) {
  Engine engine;
  auto& counter = engine.createObject("Target").addComponent<Counter>();
  LogCapture log;
  UiEvent<> event;
  // An id of 0 stands for a refused listener.
  EXPECT_EQ(event.addListener({}), 0u);
  EXPECT_EQ(event.listenerCount(), 0);
  EXPECT_FALSE(event.removeListener(12345));
  EXPECT_FALSE(event.addPersistentListener(nullptr, "hit"));
  EXPECT_FALSE(event.addPersistentListener(&counter, "miss"));
  EXPECT_EQ(event.persistentListenerCount(), 0);
  EXPECT_EQ(static_cast<int>(log.lines().size()), 4);
  for (const auto& line : log.lines()) EXPECT_EQ(line.level, LogLevel::Warning) << line.text;
  EXPECT_TRUE(log.contains("miss", LogLevel::Warning));

  event.invoke();  // nothing was added, so nothing runs
  EXPECT_EQ(counter.hits, 0);
}

// The second event has a listener of its own, so if each event numbered its listeners from the
// same start, the foreign id would match and remove it.
TEST(UiEventTest, IdsAreNotSharedBetweenEvents) {
  UiEvent<> first;
  UiEvent<> second;
  int calls = 0;
  ListenerId id = first.addListener([&] { ++calls; });
  second.addListener([&] { ++calls; });
  LogCapture log;
  EXPECT_FALSE(second.removeListener(id));
  EXPECT_EQ(second.listenerCount(), 1);
  EXPECT_EQ(first.listenerCount(), 1);
}

// The persistent listener is added last but must run first: the runtime one already sees hits at
// 1. After removeAllListeners() only the persistent one is left and brings hits to 2.
TEST(UiEventTest, PersistentListenersRunBeforeRuntimeOnesAndSurviveRemoveAll) {
  Engine engine;
  auto& counter = engine.createObject("Target").addComponent<Counter>();
  UiEvent<> event;
  std::vector<int> hitsSeenByRuntime;
  event.addListener([&] { hitsSeenByRuntime.push_back(counter.hits); });
  ASSERT_TRUE(event.addPersistentListener(&counter, "hit"));
  event.invoke();
  event.removeAllListeners();
  event.invoke();
  EXPECT_THAT(hitsSeenByRuntime, testing::ElementsAre(1));
  EXPECT_EQ(counter.hits, 2);
  event.removeAllPersistentListeners();
  event.invoke();
  EXPECT_EQ(counter.hits, 2);
}

// The two kinds of change differ. A removed listener is skipped at once, even in the round already
// running, so "later" is never heard; an added one waits for the next round. The first call gives
// "self" and the second "added".
TEST(UiEventTest, ListenerChangesDuringAnInvocationApplyFromTheNextOne) {
  UiEvent<> event;
  std::vector<std::string> calls;
  // Both ids are declared ahead of the listeners because the first listener captures them by
  // reference and reads them only when it runs.
  ListenerId self = 0;
  ListenerId later = 0;
  self = event.addListener([&] {
    calls.push_back("self");
    event.removeListener(self);
    event.removeListener(later);
    event.addListener([&] { calls.push_back("added"); });
  });
  later = event.addListener([&] { calls.push_back("later"); });
  event.invoke();
  event.invoke();
  EXPECT_THAT(calls, testing::ElementsAre("self", "added"));
}

// The event is freed in the middle of its own invoke(). The call must then end without touching
// the event again, so the second listener does not run.
TEST(UiEventTest, ListenerMayDestroyTheEvent) {
  auto event = std::make_unique<UiEvent<>>();
  int after = 0;
  event->addListener([&] { event.reset(); });
  event->addListener([&] { ++after; });
  event->invoke();
  EXPECT_EQ(event.get(), nullptr);
  EXPECT_EQ(after, 0);
}

// Each notification sets the opposite value, which notifies again from inside the first call. The
// event has to cut this off with an error before the stack runs out; the bounds allow any depth
// limit that keeps the calls between 2 and 99.
TEST(UiEventTest, RunawayReentryIsStopped) {
  Engine engine;
  auto& toggle = engine.createObject("Toggle").addComponent<Toggle>();
  int calls = 0;
  toggle.onValueChanged.addListener([&](bool on) {
    ++calls;
    toggle.setIsOn(!on);  // flips itself back for ever
  });
  LogCapture log;
  toggle.setIsOn(true);
  EXPECT_GT(calls, 1);
  EXPECT_LT(calls, 100);
  EXPECT_TRUE(log.contains("UI event", LogLevel::Error));
}

// Unlike the freed event above, destroy() on an object waits: the button is still there for the
// second listener, and only the tick removes it.
TEST(ButtonTest, ListenerMayDestroyTheButton) {
  Engine engine;
  GameObject& canvas = engine.createObject("Canvas");
  canvas.addComponent<Canvas>();
  Button& button = addButton(canvas, "Quit", {}, {200, 80});
  engine::Ref<Button> ref(button);
  int after = 0;
  button.onClick.addListener([&] { engine.destroy(button.gameObject()); });
  button.onClick.addListener([&] { ++after; });
  EXPECT_TRUE(button.click());
  EXPECT_EQ(after, 1);
  engine.tick(0.016);
  EXPECT_FALSE(ref);
  // The destroyed button must also be gone from hit tests.
  EXPECT_EQ(buttonAt(engine, kCenter), nullptr);
}

// A persistent listener whose target is gone must not stop the click: the runtime listener still
// runs, and the warning names the operation that could not be called.
TEST(ButtonTest, DestroyedPersistentTargetIsSkippedWithAWarning) {
  Engine engine;
  GameObject& canvas = engine.createObject("Canvas");
  canvas.addComponent<Canvas>();
  Button& button = addButton(canvas, "Play", {}, {200, 80});
  GameObject& target = engine.createObject("Target");
  ASSERT_TRUE(button.onClick.addPersistentListener(&target.addComponent<Counter>(), "hit"));
  int runtimeCalls = 0;
  button.onClick.addListener([&] { ++runtimeCalls; });
  engine.destroy(target);
  // The target is really gone only after a tick; without it the click could still reach the
  // component.
  engine.tick(0.016);

  LogCapture log;
  EXPECT_TRUE(button.click());
  EXPECT_EQ(runtimeCalls, 1);
  EXPECT_TRUE(log.contains("hit", LogLevel::Warning));
}

// --- Templates ---

TEST(ButtonTest, InstantiatedPersistentListenerCallsTheCopysTarget) {
  Engine engine;
  auto menu = GameObject::createTemplate("Menu");
  menu->addComponent<Canvas>();
  auto& templateCounter = menu->addComponent<Counter>();
  Button& templateButton = addButton(*menu, "Play", {}, {200, 80});
  ASSERT_TRUE(templateButton.onClick.addPersistentListener(&templateCounter, "hit"));
  int runtimeCalls = 0;
  // Added to the template's button, this listener must not be carried over to any copy.
  templateButton.onClick.addListener([&] { ++runtimeCalls; });

  GameObject& first = engine.instantiate(*menu);
  GameObject& second = engine.instantiate(*menu);
  auto* firstButton = first.findChild("Play")->getComponent<Button>();
  ASSERT_NE(firstButton, nullptr);
  EXPECT_EQ(firstButton->onClick.persistentListenerCount(), 1);
  EXPECT_EQ(firstButton->onClick.listenerCount(), 0);

  EXPECT_TRUE(firstButton->click());
  // The persistent target lies inside the template, so each copy must call its own counter.
  // Clicking the first copy leaves both the second copy and the template at 0.
  EXPECT_EQ(first.getComponent<Counter>()->hits, 1);
  EXPECT_EQ(second.getComponent<Counter>()->hits, 0);
  EXPECT_EQ(templateCounter.hits, 0);
  EXPECT_EQ(runtimeCalls, 0);
}

// The same copying rule for controls whose events pass a value: an operation without parameters
// can still be wired to them.
TEST(ControlTest, CopiedControlsKeepOnlyPersistentListeners) {
  Engine engine;
  auto panel = GameObject::createTemplate("Settings");
  auto& counter = panel->addComponent<Counter>();
  auto& slider = panel->addComponent<Slider>();
  auto& field = panel->addComponent<InputField>();
  int runtimeCalls = 0;
  slider.onValueChanged.addListener([&](float) { ++runtimeCalls; });
  field.onEndEdit.addListener([&](const std::string&) { ++runtimeCalls; });
  ASSERT_TRUE(slider.onValueChanged.addPersistentListener(&counter, "hit"));
  ASSERT_TRUE(field.onEndEdit.addPersistentListener(&counter, "hit"));

  GameObject& copy = engine.instantiate(*panel);
  copy.getComponent<Slider>()->setValue(0.5f);
  copy.getComponent<InputField>()->endEdit();
  // One hit comes from the slider's change and one from the end of editing.
  EXPECT_EQ(copy.getComponent<Counter>()->hits, 2);
  EXPECT_EQ(counter.hits, 0);
  EXPECT_EQ(runtimeCalls, 0);
}

// --- Slider, toggle, input field ---

struct SliderCase {
  const char* name;
  float min, max;
  bool wholeNumbers;
  float start;
  float set;
  float expected;
  // Whether setValue() is expected to call the listener, which depends on the value after clamping
  // and rounding and not on the one passed in.
  bool notified;
};

void PrintTo(const SliderCase& c, std::ostream* os) { *os << c.name; }

class SliderValue : public testing::TestWithParam<SliderCase> {};

TEST_P(SliderValue, ClampsRoundsAndNotifiesOnChange) {
  const SliderCase& c = GetParam();
  Engine engine;
  auto& slider = engine.createObject("Slider").addComponent<Slider>();
  slider.minValue = c.min;
  slider.maxValue = c.max;
  slider.wholeNumbers = c.wholeNumbers;
  // Written straight to the field, so the starting value is not clamped and notifies nobody.
  slider.value = c.start;
  std::vector<float> seen;
  slider.onValueChanged.addListener([&](float v) { seen.push_back(v); });

  slider.setValue(c.set);
  EXPECT_FLOAT_EQ(slider.value, c.expected);
  if (c.notified) {
    EXPECT_THAT(seen, testing::ElementsAre(c.expected));
  } else {
    EXPECT_THAT(seen, testing::IsEmpty());
  }

  // The quiet setter lands on the same value without a word.
  seen.clear();
  // Back to the start, so that the quiet setter has the same distance to go as the loud one.
  slider.value = c.start;
  slider.setValueWithoutNotify(c.set);
  EXPECT_FLOAT_EQ(slider.value, c.expected);
  EXPECT_THAT(seen, testing::IsEmpty());
}

// With whole numbers, 3.2 rounds to the current 3 and so is no change, while 12.7 rounds to 13 and
// is then clamped to 10. Setting 5 on a slider already at its maximum of 1 is no change either.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderValue,
    testing::Values(SliderCase{"InRange", 0, 1, false, 0, 0.25f, 0.25f, true},
                    SliderCase{"AboveMax", 0, 1, false, 0.5f, 3, 1, true},
                    SliderCase{"BelowMin", -2, 2, false, 0, -7, -2, true},
                    SliderCase{"SameValue", 0, 1, false, 0.5f, 0.5f, 0.5f, false},
                    SliderCase{"ClampedToCurrent", 0, 1, false, 1, 5, 1, false},
                    SliderCase{"Rounded", 0, 10, true, 0, 3.6f, 4, true},
                    SliderCase{"RoundedToCurrent", 0, 10, true, 3, 3.2f, 3, false},
                    SliderCase{"RoundedThenClamped", 0, 10, true, 0, 12.7f, 10, true}),
    [](const testing::TestParamInfo<SliderCase>& info) { return std::string(info.param.name); });

// Neither a NaN nor a range with its minimum above its maximum offers a usable result, so the old
// value stays and nobody is notified. Each refusal logs once, hence the count of 2.
TEST(SliderTest, NaNAndInvertedRangeAreRefused) {
  Engine engine;
  auto& slider = engine.createObject("Slider").addComponent<Slider>();
  slider.value = 0.5f;
  int calls = 0;
  slider.onValueChanged.addListener([&](float) { ++calls; });
  LogCapture log;

  slider.setValue(std::nanf(""));
  EXPECT_FLOAT_EQ(slider.value, 0.5f);
  slider.minValue = 2;
  slider.maxValue = 1;
  slider.setValue(1.5f);
  EXPECT_FLOAT_EQ(slider.value, 0.5f);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(log.count("slider"), 2);
}

// 15 lies 5 into a range of 20, which is 0.25. When both limits are 10 the division would be by
// zero, so the answer is fixed at 0.
TEST(SliderTest, NormalizedValue) {
  Slider slider;
  slider.minValue = 10;
  slider.maxValue = 30;
  slider.value = 15;
  EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.25f);
  slider.maxValue = 10;  // empty range
  EXPECT_FLOAT_EQ(slider.normalizedValue(), 0);
}

// The second call repeats the value and is silent, and the quiet setter turns the toggle off
// unheard. The last call is therefore a real change, which makes two notifications.
TEST(ToggleTest, NotifiesOnlyOnChange) {
  Engine engine;
  auto& toggle = engine.createObject("Toggle").addComponent<Toggle>();
  std::vector<bool> seen;
  toggle.onValueChanged.addListener([&](bool on) { seen.push_back(on); });
  toggle.setIsOn(true);
  toggle.setIsOn(true);
  toggle.setIsOnWithoutNotify(false);
  toggle.setIsOn(true);
  EXPECT_THAT(seen, testing::ElementsAre(true, true));
  EXPECT_TRUE(toggle.isOn);
}

struct LimitCase {
  const char* name;
  int limit;
  const char* typed;
  const char* kept;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class InputFieldLimit : public testing::TestWithParam<LimitCase> {};

// Every case starts from an empty field and keeps some text, so one notification is due each time,
// and it must carry the shortened text instead of the typed one.
TEST_P(InputFieldLimit, KeepsTheFirstCharacters) {
  const LimitCase& c = GetParam();
  Engine engine;
  auto& field = engine.createObject("Name").addComponent<InputField>();
  field.characterLimit = c.limit;
  std::vector<std::string> seen;
  field.onValueChanged.addListener([&](const std::string& text) { seen.push_back(text); });
  LogCapture log;
  field.setText(c.typed);
  EXPECT_EQ(field.text, c.kept);
  EXPECT_THAT(seen, testing::ElementsAre(c.kept));
  // Only a negative limit is worth a warning; 0 is the normal way to say there is none.
  EXPECT_EQ(log.contains("character limit", LogLevel::Warning), c.limit < 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputFieldLimit,
    testing::Values(LimitCase{"NoLimit", 0, "Dusty Trails", "Dusty Trails"},
                    LimitCase{"Truncated", 5, "Dusty Trails", "Dusty"},
                    LimitCase{"ExactlyAtLimit", 5, "Dusty", "Dusty"},
                    LimitCase{"ShorterThanLimit", 8, "Mud", "Mud"},
                    // "Jos\u00e9 \u00c5" counts characters, not bytes.
                    LimitCase{"MultiByteCharacters", 4, "Jos\xc3\xa9 \xc3\x85", "Jos\xc3\xa9"},
                    LimitCase{"CutBeforeMultiByte", 3, "Jos\xc3\xa9", "Jos"},
                    LimitCase{"NegativeMeansNone", -3, "Dusty Trails", "Dusty Trails"}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// "Rally" is cut to "Ral", and "Ralph" gives the same, so only one change is reported. The quiet
// setter applies the limit too, which is why the end of editing reports "Mud".
TEST(InputFieldTest, NotifiesOnlyWhenTheKeptTextChanges) {
  Engine engine;
  auto& field = engine.createObject("Name").addComponent<InputField>();
  field.characterLimit = 3;
  std::vector<std::string> changed;
  std::vector<std::string> ended;
  field.onValueChanged.addListener([&](const std::string& text) { changed.push_back(text); });
  field.onEndEdit.addListener([&](const std::string& text) { ended.push_back(text); });
  field.setText("Rally");
  field.setText("Ralph");  // same first three characters
  field.setTextWithoutNotify("Mudder");
  field.endEdit();
  EXPECT_THAT(changed, testing::ElementsAre("Ral"));
  EXPECT_THAT(ended, testing::ElementsAre("Mud"));
}

TEST(ImageTest, FillAmountStaysInRange) {
  Image image;
  LogCapture log;
  // The order matters for the NaN below: the last pair leaves the amount at 1, and that is what
  // must remain.
  const std::pair<float, float> cases[] = {{0.3f, 0.3f}, {-1.0f, 0.0f}, {2.0f, 1.0f}};
  for (auto [set, kept] : cases) {
    image.setFillAmount(set);
    EXPECT_FLOAT_EQ(image.fillAmount, kept) << set;
  }
  image.setFillAmount(std::nanf(""));
  EXPECT_FLOAT_EQ(image.fillAmount, 1.0f);
  EXPECT_TRUE(log.contains("NaN", LogLevel::Warning));
}

// --- Rects ---

TEST(RectTransformTest, PositionsAddUpThroughParentRects) {
  auto canvas = GameObject::createTemplate("Canvas");
  canvas->addComponent<Canvas>();
  GameObject& panel = canvas->createChild("Panel");
  addRect(panel, {100, 50}, {400, 300});
  GameObject& group = panel.createChild("Group");  // no rect: passes through
  GameObject& label = group.createChild("Label");
  RectTransform& rect = addRect(label, {-50, 20}, {100, 40});

  // The panel's centre is (960 + 100, 540 + 50) = (1060, 590); less half its size, its lower
  // corner is (860, 440). The label's centre is (1060 - 50, 590 + 20) = (1010, 610), which puts
  // its corner at (960, 590).
  EXPECT_EQ(panel.getComponent<RectTransform>()->screenRect(), (Rect{{860, 440}, {400, 300}}));
  EXPECT_EQ(rect.screenRect(), (Rect{{960, 590}, {100, 40}}));

  // A negative width counts as 0 and leaves the rect at its centre line, x = 1010. Such a rect
  // contains nothing, not even a point on its own edge.
  rect.size = {-10, 40};
  EXPECT_EQ(rect.screenRect(), (Rect{{1010, 590}, {0, 40}}));
  EXPECT_FALSE(rect.contains({1010, 600}));
}

// With edges treated this way, two rects that touch never both claim the point between them.
TEST(RectTransformTest, ContainsTheLowerEdgesButNotTheUpperOnes) {
  RectTransform rect;  // 100x100 at the screen centre: 910..1010, 490..590
  struct Probe {
    Vec2 point;
    bool inside;
  };
  for (const Probe& p :
       {Probe{{910, 490}, true}, Probe{{1009.9f, 589.9f}, true}, Probe{{1010, 540}, false},
        Probe{{960, 590}, false}, Probe{{909.9f, 540}, false}}) {
    EXPECT_EQ(rect.contains(p.point), p.inside) << p.point.x << "," << p.point.y;
  }
}

// --- Hit tests ---

class HitTest : public testing::Test {
 protected:
  // Builds the scene the hit tests share. The label covers 1270..1450 x 410..470 and so leaves a
  // rim of the button free around it. The pointers are borrowed from the engine and are good only
  // while their objects live.
  HitTest() {
    canvasObject = &engine.createObject("Canvas");
    canvas = &canvasObject->addComponent<Canvas>();
    // A panel right of centre with a button inside it.
    panel = &canvasObject->createChild("Panel");
    addRect(*panel, {400, 0}, {600, 600});
    panelImage = &panel->addComponent<Image>();
    button = &addButton(*panel, "Play", {0, -100}, {200, 80});
    GameObject& label = button->gameObject().createChild("Label");
    addRect(label, {0, 0}, {180, 60});
    labelText = &label.addComponent<Text>();
  }

  // Declared first so that it is built before the constructor body creates objects in it.
  Engine engine;
  GameObject* canvasObject;
  Canvas* canvas;
  GameObject* panel;
  Image* panelImage;
  Button* button;
  Text* labelText;
};

TEST_F(HitTest, TopMostGraphicAtPoint) {
  // The panel covers 1060..1660 x 240..840; the button 1260..1460 x 400..480.
  struct Probe {
    const char* name;
    Vec2 point;
    engine::Graphic* hit;
  };
  // A hit returns the graphic and not the button, so the button is represented by its Image.
  Image* buttonImage = button->gameObject().getComponent<Image>();
  for (const Probe& p :
       {Probe{"label", {1360, 440}, labelText}, Probe{"button edge", {1262, 402}, buttonImage},
        Probe{"panel", {1100, 800}, panelImage}, Probe{"nothing", {500, 500}, nullptr}}) {
    // Both functions must agree: the pointer is over the UI exactly when some graphic is hit.
    EXPECT_EQ(raycastUi(engine, p.point), p.hit) << p.name;
    EXPECT_EQ(isPointerOverUi(engine, p.point), p.hit != nullptr) << p.name;
  }
  // Pressing the label or the button's edge reaches the button; the panel has none.
  EXPECT_EQ(buttonAt(engine, {1360, 440}), button);
  EXPECT_EQ(buttonAt(engine, {1262, 402}), button);
  EXPECT_EQ(buttonAt(engine, {1100, 800}), nullptr);
}

// Each case is undone and checked again, so the cases do not affect one another. What remains at
// the point shows how far each one reaches: taking out the label uncovers the button, taking out
// the button also takes its label and uncovers the panel.
TEST_F(HitTest, ThingsThatTakeAGraphicOutOfHitTests) {
  const Vec2 onButton{1360, 440};
  struct Case {
    const char* name;
    std::function<void(bool)> apply;  // apply(true) takes it out, apply(false) puts it back
    engine::Graphic* stillHit;        // what is hit at `onButton` meanwhile
  };
  Image* buttonImage = button->gameObject().getComponent<Image>();
  const std::vector<Case> cases = {
      {"canvas disabled", [&](bool off) { canvas->setEnabled(!off); }, nullptr},
      {"canvas object inactive", [&](bool off) { canvasObject->setActive(!off); }, nullptr},
      {"label not a raycast target", [&](bool off) { labelText->raycastTarget = !off; },
       buttonImage},
      {"label disabled", [&](bool off) { labelText->setEnabled(!off); }, buttonImage},
      {"button object inactive", [&](bool off) { button->gameObject().setActive(!off); },
       panelImage},
  };
  for (const Case& c : cases) {
    c.apply(true);
    EXPECT_EQ(raycastUi(engine, onButton), c.stillHit) << c.name;
    EXPECT_EQ(isPointerOverUi(engine, onButton), c.stillHit != nullptr) << c.name;
    c.apply(false);
    EXPECT_EQ(raycastUi(engine, onButton), labelText) << c.name << " put back";
  }
}

// The panel starts at x = 1060, so the screen's centre is empty apart from these two images. One
// has a rect but no canvas above it, the other a canvas but no rect.
TEST_F(HitTest, GraphicsOutsideACanvasOrWithoutARectAreNotHit) {
  GameObject& loose = engine.createObject("Loose");
  addRect(loose, {}, {400, 400});
  loose.addComponent<Image>();
  GameObject& noRect = canvasObject->createChild("NoRect");
  noRect.addComponent<Image>();
  EXPECT_EQ(raycastUi(engine, kCenter), nullptr);
}

// The popup has a canvas and a sorting order of its own, but disabling the canvas above it must
// still take it out.
TEST_F(HitTest, NestedCanvasDisabledByItsParent) {
  GameObject& inner = canvasObject->createChild("Popup");
  inner.addComponent<Canvas>().sortingOrder = 10;
  addRect(inner, {}, {300, 300});
  Image& popup = inner.addComponent<Image>();
  EXPECT_EQ(raycastUi(engine, kCenter), &popup);
  canvas->setEnabled(false);
  EXPECT_EQ(raycastUi(engine, kCenter), nullptr);
}

// The shade has no button, yet it stops the press instead of letting it fall through. Once it is
// no raycast target, the press passes to the button below.
TEST_F(HitTest, PopupOnTopBlocksTheButtonBelow) {
  const Vec2 onButton{1360, 440};
  GameObject& popupCanvas = engine.createObject("PopupCanvas");
  popupCanvas.addComponent<Canvas>().sortingOrder = 1;
  GameObject& blocker = popupCanvas.createChild("Blocker");
  addRect(blocker, {}, engine::kReferenceScreenSize);
  Image& shade = blocker.addComponent<Image>();
  EXPECT_EQ(buttonAt(engine, onButton), nullptr);
  EXPECT_TRUE(isPointerOverUi(engine, onButton));
  shade.raycastTarget = false;
  EXPECT_EQ(buttonAt(engine, onButton), button);
}

// The back key presses the top-most way back that a press could reach: the
// popup's close over the screen's back button, none while a popup without
// one covers it, and never a back button that cannot be pressed.
TEST_F(HitTest, TheBackKeyPressesTheTopMostWayBackThatCanBeReached) {
  EXPECT_EQ(cancelButton(engine), nullptr) << "no button is a way back";
  // Placed in a corner clear of the fixture's panel, so nothing covers it at first.
  Button& back = addButton(*canvasObject, "Back", {-800, 480}, {200, 80});
  back.cancel = true;
  EXPECT_EQ(cancelButton(engine), &back);

  GameObject& popup = canvasObject->createChild("Popup");  // later: drawn over the screen
  addRect(popup, {}, engine::kReferenceScreenSize);
  popup.addComponent<Image>();
  EXPECT_EQ(cancelButton(engine), nullptr) << "the popup covers the back button";
  Button& close = addButton(popup, "Close", {300, 200}, {90, 90});
  close.cancel = true;
  EXPECT_EQ(cancelButton(engine), &close);

  // A close button that cannot be pressed does not open the way to the one beneath: the popup
  // still covers it, so the key does nothing.
  close.interactable = false;
  EXPECT_EQ(cancelButton(engine), nullptr);
  popup.setActive(false);
  EXPECT_EQ(cancelButton(engine), &back) << "the popup is gone";
  // An inactive button is no way back, even with nothing in front of it.
  back.gameObject().setActive(false);
  EXPECT_EQ(cancelButton(engine), nullptr);
}

// Moving the focus with a pad or the arrow keys: to the nearest button that
// way, sideways distance counting twice; staying at the edge; skipping
// buttons that are not navigable or are under a popup.
TEST(NavigateTest, MovesToTheNearestReachableButtonThatWay) {
  Engine engine;
  GameObject& canvas = engine.createObject("Canvas");
  canvas.addComponent<Canvas>();
  addRect(canvas, {}, engine::kReferenceScreenSize);
  // A row of three across the top, one under the first, a driving control.
  Button& a = addButton(canvas, "A", {-400, 200}, {200, 80});
  Button& b = addButton(canvas, "B", {0, 200}, {200, 80});
  Button& c = addButton(canvas, "C", {400, 200}, {200, 80});
  Button& d = addButton(canvas, "D", {-400, -100}, {200, 80});
  Button& pedal = addButton(canvas, "Pedal", {0, -100}, {200, 80});
  // The pedal lies closer to the middle than B and straight below it. If it could take the focus,
  // it would win both the first search and the move down from B.
  pedal.navigable = false;

  EXPECT_EQ(navigate(engine, nullptr, {1, 0}), &b) << "none yet: the one nearest the middle";
  struct Move {
    Button* from;
    Vec2 direction;
    Button* to;
  };
  // From D to the right, B is 400 ahead and 300 aside, and C is 800 ahead with the same sideways
  // distance, so B wins. A is straight above D and does not count as being to the right. C has
  // nothing to its right and keeps the focus.
  for (const Move& m :
       {Move{&a, {1, 0}, &b}, Move{&b, {1, 0}, &c}, Move{&c, {1, 0}, &c}, Move{&a, {0, -1}, &d},
        Move{&b, {0, -1}, &d}, Move{&d, {0, 1}, &a}, Move{&d, {1, 0}, &b}, Move{&c, {-1, 0}, &b}}) {
    EXPECT_EQ(navigate(engine, m.from, m.direction), m.to)
        << m.from->gameObject().name() << " (" << m.direction.x << ", " << m.direction.y << ")";
  }

  // A popup with one button: only it can take the focus.
  GameObject& popup = canvas.createChild("Popup");
  addRect(popup, {}, engine::kReferenceScreenSize);
  popup.addComponent<Image>();
  Button& ok = addButton(popup, "Ok", {0, -300}, {200, 80});
  // Ok lies straight below the middle and not to the right, so when the search starts over from
  // the middle, the direction does not rule a button out.
  EXPECT_EQ(navigate(engine, &a, {1, 0}), &ok) << "a is covered: from the middle";
  EXPECT_EQ(navigate(engine, &ok, {0, 1}), &ok);
  // The popup still covers the others, so no button is left and the result is null.
  ok.interactable = false;
  EXPECT_EQ(navigate(engine, nullptr, {0, 1}), nullptr) << "nothing can take the focus";
}

// The cover has the same rect as the Play button and is drawn over it and its label. Being
// unpressable does not make it transparent: the press is lost instead of reaching Play.
TEST_F(HitTest, NonInteractableButtonOnTopStillBlocks) {
  const Vec2 onButton{1360, 440};
  Button& cover = addButton(*panel, "Cover", {0, -100}, {200, 80});  // later sibling: on top
  cover.interactable = false;
  EXPECT_EQ(buttonAt(engine, onButton), nullptr);
  cover.interactable = true;
  EXPECT_EQ(buttonAt(engine, onButton), &cover);
}

struct OrderCase {
  const char* name;
  int firstOrder;
  int secondOrder;
  // The expected winner where the two buttons overlap.
  bool firstOnTop;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class SortingOrder : public testing::TestWithParam<OrderCase> {};

// The first button spans x 860..1060 and the second 910..1110. So x = 1000 lies in both, 870 only
// in the first and 1100 only in the second.
TEST_P(SortingOrder, TopMostButtonWinsAndGetsClicked) {
  const OrderCase& c = GetParam();
  Engine engine;
  GameObject& first = engine.createObject("First");
  first.addComponent<Canvas>().sortingOrder = c.firstOrder;
  Button& firstButton = addButton(first, "Button", {}, {200, 200});
  GameObject& second = engine.createObject("Second");
  second.addComponent<Canvas>().sortingOrder = c.secondOrder;
  Button& secondButton = addButton(second, "Button", {50, 0}, {200, 200});
  int firstClicks = 0, secondClicks = 0;
  firstButton.onClick.addListener([&] { ++firstClicks; });
  secondButton.onClick.addListener([&] { ++secondClicks; });

  Button* top = buttonAt(engine, {1000, 540});  // where both overlap
  ASSERT_EQ(top, c.firstOnTop ? &firstButton : &secondButton);
  // The click must reach the button that was found and leave the other one's listener alone.
  EXPECT_TRUE(top->click());
  EXPECT_EQ(firstClicks, c.firstOnTop ? 1 : 0);
  EXPECT_EQ(secondClicks, c.firstOnTop ? 0 : 1);
  // Outside the overlap each button is reached whatever the order.
  EXPECT_EQ(buttonAt(engine, {870, 540}), &firstButton);
  EXPECT_EQ(buttonAt(engine, {1100, 540}), &secondButton);
}

// A higher order wins even against the canvas made later; with equal orders, the later canvas is
// on top.
INSTANTIATE_TEST_SUITE_P(Cases, SortingOrder,
                         testing::Values(OrderCase{"FirstHigher", 5, 1, true},
                                         OrderCase{"SecondHigher", 1, 5, false},
                                         OrderCase{"NegativeBelowZero", 0, -1, true},
                                         OrderCase{"TieGoesToLater", 2, 2, false}),
                         [](const testing::TestParamInfo<OrderCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

namespace {

// Drawing order and hit tests agree: whatever is hit at a point is the last
// drawn raycast target there.
TEST_F(HitTest, DrawOrderPutsWhatHitTestsFindOnTop) {
  // This box covers 1210..1510 x 390..690 and so hides the fixture's Play button and its label.
  GameObject& popupRoot = engine.createObject("Popup");
  popupRoot.addComponent<Canvas>().sortingOrder = 5;
  GameObject& popup = popupRoot.createChild("Box");
  addRect(popup, {400, 0}, {300, 300});
  Image& popupImage = popup.addComponent<Image>();
  GameObject& hidden = popupRoot.createChild("Hidden");
  addRect(hidden, {0, 0}, {100, 100});
  hidden.addComponent<Image>();
  // An inactive object must be missing from the drawing list altogether.
  hidden.setActive(false);
  GameObject& backdrop = engine.createObject("Backdrop");
  // Created last but drawn first, because its order is below the fixture canvas's.
  backdrop.addComponent<Canvas>().sortingOrder = -1;
  addRect(backdrop.createChild("Fill"), {0, 0}, {1920, 1080});
  Image& backdropImage = backdrop.child(0).addComponent<Image>();

  const std::vector<engine::Graphic*> order = engine::graphicsInDrawOrder(engine);
  Image* buttonImage = button->gameObject().getComponent<Image>();
  // Canvases go by sorting order, and within a canvas a parent comes before its children: panel,
  // then button, then label.
  const std::vector<engine::Graphic*> expected = {&backdropImage, panelImage, buttonImage,
                                                  labelText, &popupImage};
  EXPECT_EQ(order, expected);
  for (Vec2 point : {Vec2{1360, 440}, Vec2{1100, 800}, Vec2{100, 100}}) {
    // Walks the list from back to front and keeps the last match. The three points should end on
    // the popup, the panel and the backdrop.
    const engine::Graphic* top = nullptr;
    for (engine::Graphic* graphic : order) {
      if (graphic->raycastTarget && graphic->rectTransform()->contains(point)) top = graphic;
    }
    EXPECT_EQ(raycastUi(engine, point), top) << point.x << "," << point.y;
  }
  // Disabling the fixture's canvas removes its panel, button and label from the list and leaves
  // the other canvases as they were.
  canvas->setEnabled(false);
  EXPECT_EQ(engine::graphicsInDrawOrder(engine),
            (std::vector<engine::Graphic*>{&backdropImage, &popupImage}));
}

}  // namespace
