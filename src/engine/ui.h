#pragma once
// The UI model: rects, canvases, graphics and controls. Nothing here draws;
// the front end reads these components to draw them, and feeds pointer
// presses back through buttonAt() and the controls' setters.
//
// Every position and size is in reference screen pixels: a 1920x1080 screen
// with the origin at the bottom-left and y up, whatever the window's size, so
// hit tests give the same answers headless and in a window.
//
// A UI tree looks like:
//   Canvas            Canvas (sortingOrder)
//     Menu            RectTransform
//       PlayButton    RectTransform, Image, Button
//         Label       RectTransform, Text (raycastTarget = false)

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/color.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Engine;

// The reference screen every UI position is measured in.
inline constexpr Vec2 kReferenceScreenSize{1920, 1080};

// An axis-aligned rect in reference pixels. Contains points on its left and
// bottom edges but not on its right and top ones, so two rects that touch
// never both contain a point.
struct Rect {
  Vec2 min;   // bottom-left corner
  Vec2 size;  // width and height; never negative

  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool contains(Vec2 point) const {
    return point.x >= min.x && point.y >= min.y && point.x < min.x + size.x &&
           point.y < min.y + size.y;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where a UI object sits on screen. Positions are centre to centre: the rect's
// centre is `anchoredPosition` away from the centre of the nearest ancestor
// that has a RectTransform, or from the screen centre (960, 540) when no
// ancestor has one (a rect straight under its Canvas). Parent sizes, anchors,
// pivots and the object's Transform scale and rotation play no part.
class RectTransform : public Behaviour<RectTransform> {
 public:
  Vec2 anchoredPosition;  // reference pixels, from the parent rect's centre
  Vec2 size{100, 100};    // reference pixels; negative values count as 0

  // The rect on the reference screen.
  Rect screenRect() const;
  bool contains(Vec2 screenPoint) const { return screenRect().contains(screenPoint); }
};

// The root of a UI tree. Disabling the component hides everything under it
// and takes it out of hit tests; that includes canvases nested inside it.
class Canvas : public Behaviour<Canvas> {
 public:
  // Canvases with a higher order are drawn on top of (and hit before) lower
  // ones; equal orders go by hierarchy order, later on top.
  int sortingOrder = 0;
};

// Something drawn in a RectTransform. Hit tests use the rect of the
// RectTransform on the same object; a Graphic without one is never hit.
class Graphic : public Component {
 public:
  Color color;
  // False lets pointer presses pass through to whatever is underneath.
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
};

// A line or block of text, drawn centred in its rect.
class Text final : public Graphic {
 public:
  std::string text;
  float fontSize = 36;  // reference pixels

  std::unique_ptr<Component> clone() const override;
};

enum class ImageType { Simple, Filled };

// A picture stretched over its rect; Filled images draw only `fillAmount` of
// it (left to right), which is how bars and gauges are made.
class Image final : public Graphic {
 public:
  std::string sprite;  // picture name; empty draws a plain `color` rect
  ImageType type = ImageType::Simple;
  float fillAmount = 1;  // 0..1; set it through setFillAmount to keep it there

  // Clamps to 0..1; a NaN is refused with a warning.
  void setFillAmount(float amount);

  std::unique_ptr<Component> clone() const override;
};

// A texture shown as it is (camera views, minimaps).
class RawImage final : public Graphic {
 public:
  std::string texture;  // texture name

  std::unique_ptr<Component> clone() const override;
};

// --- Events ---

// Names a runtime listener so it can be removed. Ids are unique across all
// events; 0 is never a listener.
using ListenerId = std::uint64_t;

namespace detail {

// The part of UiEvent that does not depend on the arguments.
class UiEventBase {
 public:
  // Adds a listener that calls `target`'s named operation. It is copied with
  // the event (so with object templates, re-pointed at the copy's target).
  // The operation takes no arguments; listeners that need the value read it
  // from the control. Refused with a warning when the target is missing or
  // has no such operation (components register theirs in their constructor).
  bool addPersistentListener(Ref<Component> target, std::string operation);
  void removeAllPersistentListeners() { persistent_.clear(); }
  int persistentListenerCount() const { return static_cast<int>(persistent_.size()); }

 protected:
  struct PersistentListener {
    Ref<Component> target;
    std::string operation;
  };
  // Outlives the event while one of its invocations is still on the stack,
  // so an invocation can tell that a listener destroyed the event.
  struct State {
    bool alive = true;
    int depth = 0;  // invocations in progress
  };
  // Marks an invocation in progress; refuses one nested too deep (a listener
  // that keeps setting the value that triggers it) with an error.
  class Invocation {
   public:
    explicit Invocation(std::shared_ptr<State> state);
    ~Invocation();
    Invocation(const Invocation&) = delete;
    Invocation& operator=(const Invocation&) = delete;
    bool refused() const { return refused_; }
    bool eventAlive() const { return state_->alive; }

   private:
    std::shared_ptr<State> state_;
    bool refused_ = false;
  };
  static constexpr int kMaxNesting = 16;

  UiEventBase() = default;
  UiEventBase(const UiEventBase& other) : persistent_(other.persistent_) {}
  UiEventBase(UiEventBase&& other) noexcept
      : persistent_(std::move(other.persistent_)), state_(std::exchange(other.state_, nullptr)) {}
  UiEventBase& operator=(const UiEventBase& other);
  ~UiEventBase();

  static ListenerId nextListenerId();
  static void warnEmptyListener();
  static void warnUnknownListener(ListenerId id);
  // Calls each persistent listener of `snapshot`; false if the event went away.
  static bool callPersistent(const std::vector<PersistentListener>& snapshot,
                             const Invocation& invocation);
  std::shared_ptr<State>& state();

  std::vector<PersistentListener> persistent_;

 private:
  std::shared_ptr<State> state_;  // made on first use; null after a move
};

}  // namespace detail

// A list of listeners called when something happens in the UI: persistent
// ones (a component and an operation name, set up by scene builders, copied
// with templates) first, then runtime ones (functions added by code, never
// copied). An invocation works on the listeners as they were when it began:
// listeners added meanwhile wait for the next one, listeners removed meanwhile
// are skipped, and a listener may destroy the object that owns the event.
template <class... Args>
class UiEvent : public detail::UiEventBase {
 public:
  using Listener = std::function<void(Args...)>;

  UiEvent() = default;
  // Copies keep the persistent listeners only.
  UiEvent(const UiEvent& other) : UiEventBase(other) {}
  UiEvent(UiEvent&& other) noexcept = default;
  UiEvent& operator=(const UiEvent& other) {
    if (this != &other) {
      UiEventBase::operator=(other);
      removeAllListeners();
    }
    return *this;
  }
  ~UiEvent() = default;

  // An empty function is refused with a warning and returns 0.
  ListenerId addListener(Listener listener) {
    if (!listener) {
      warnEmptyListener();
      return 0;
    }
    auto entry = std::make_shared<Entry>(Entry{nextListenerId(), std::move(listener)});
    runtime_.push_back(entry);
    return entry->id;
  }
  // False (with a warning) when `id` is not a listener of this event.
  bool removeListener(ListenerId id) {
    for (auto it = runtime_.begin(); it != runtime_.end(); ++it) {
      if ((*it)->id != id) continue;
      (*it)->removed = true;
      runtime_.erase(it);
      return true;
    }
    warnUnknownListener(id);
    return false;
  }
  // Removes the runtime listeners; persistent ones stay.
  void removeAllListeners() {
    for (auto& entry : runtime_) entry->removed = true;
    runtime_.clear();
  }
  int listenerCount() const { return static_cast<int>(runtime_.size()); }

  void invoke(Args... args) {
    Invocation invocation(state());
    if (invocation.refused()) return;
    auto persistentSnapshot = persistent_;
    auto runtimeSnapshot = runtime_;
    if (!callPersistent(persistentSnapshot, invocation)) return;
    for (const auto& entry : runtimeSnapshot) {
      if (!invocation.eventAlive()) return;
      if (!entry->removed) entry->listener(args...);
    }
  }

 private:
  struct Entry {
    ListenerId id;
    Listener listener;
    bool removed = false;
  };
  std::vector<std::shared_ptr<Entry>> runtime_;
};

// --- Controls ---
// `interactable` stops the player (pointer, touch, keyboard) from using a
// control; setters called by code work either way.

// A pressable button. Pointer presses reach it through a raycast-target
// Graphic on its object or under it (usually its own Image).
class Button : public Behaviour<Button> {
 public:
  bool interactable = true;
  // The way back or out of what is on screen (a back, close or pause
  // button): what the platform's back key presses (see cancelButton).
  bool cancel = false;
  // Reached by moving the focus with a pad or the arrow keys (see
  // navigate); false for controls held while driving.
  bool navigable = true;
  UiEvent<> onClick;

  // Presses the button: calls onClick when it can be pressed. Returns whether
  // it was pressed.
  bool click();
  // Interactable, enabled and on an active object in a scene.
  bool isPressable() const;
};

// A value dragged between minValue and maxValue.
class Slider : public Behaviour<Slider> {
 public:
  bool interactable = true;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;  // keeps the value rounded to whole numbers
  // Scene builders may set it directly; setValue keeps it in range.
  float value = 0;
  UiEvent<float> onValueChanged;

  // Clamps to minValue..maxValue (rounding first when wholeNumbers) and
  // notifies when the value changed. A NaN, or a max below the min, is
  // refused with a warning.
  void setValue(float newValue);
  void setValueWithoutNotify(float newValue);
  // Where the value sits in its range, 0..1 (0 for an empty range).
  float normalizedValue() const;

 private:
  bool apply(float newValue);
};

// An on/off switch.
class Toggle : public Behaviour<Toggle> {
 public:
  bool interactable = true;
  bool isOn = false;
  UiEvent<bool> onValueChanged;

  // Notifies when the state changed.
  void setIsOn(bool on);
  void setIsOnWithoutNotify(bool on) { isOn = on; }
};

// A single line of text typed by the player.
class InputField : public Behaviour<InputField> {
 public:
  bool interactable = true;
  std::string text;        // UTF-8
  int characterLimit = 0;  // most characters (not bytes) kept; 0 = no limit
  UiEvent<std::string> onValueChanged;
  UiEvent<std::string> onEndEdit;

  // Keeps the first characterLimit characters and notifies when the text
  // changed. A negative limit is treated as none, with a warning.
  void setText(std::string newText);
  void setTextWithoutNotify(std::string newText);
  // The player finished editing (pressed enter or left the field).
  void endEdit();

 private:
  bool apply(std::string newText);
};

// --- Hit tests ---
// A Graphic can be hit when its object is active, the Graphic is enabled and
// a raycast target, every Canvas above it (or on its object) is enabled, and
// its RectTransform contains the point. The top-most one wins: the higher
// sortingOrder of the nearest Canvas, then the later in hierarchy order
// (loaded scenes in load order, each depth first), since that is drawn last.

// Every Graphic that is drawn (active, enabled, under enabled canvases, with a
// RectTransform), in drawing order: bottom first, the order hit tests treat
// as "on top" last. Raycast targets or not, since drawing ignores that flag.
std::vector<Graphic*> graphicsInDrawOrder(const Engine& engine);

// The top-most Graphic at `screenPoint`, or nullptr.
Graphic* raycastUi(const Engine& engine, Vec2 screenPoint);
// True when some Graphic can be hit at `screenPoint` (the pointer is on the
// UI, so game input should ignore it).
bool isPointerOverUi(const Engine& engine, Vec2 screenPoint);
// The button a press at `screenPoint` would click: the nearest Button on the
// top-most Graphic's object or its ancestors, if it can be pressed. UI on top
// blocks what is under it, so a press on a popup never reaches the menu below.
Button* buttonAt(const Engine& engine, Vec2 screenPoint);
// The button the platform's back key (Escape) presses: the top-most pressable
// `cancel` button that a press on its middle would reach, so one under a
// popup is never pressed; nullptr when there is none.
Button* cancelButton(const Engine& engine);
// Moving the focus between buttons with a pad or keys: the pressable
// navigable button, reachable by a press on its middle, nearest `from` in
// `direction` (a unit step such as {1, 0}), weighing sideways distance
// twice. Without `from` (or when it can no longer be reached): the one
// nearest the middle of the screen. nullptr when no button can take the focus.
Button* navigate(const Engine& engine, const Button* from, Vec2 direction);

}  // namespace engine
