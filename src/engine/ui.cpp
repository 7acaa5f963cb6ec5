/*
 * Implements the screen geometry, events, controls and hit tests of the UI. Notifying setters
 * store the new value before they invoke their event, so listeners can read it from the control.
 * Hit tests rest on one walk of the loaded scenes that lists graphics bottom to top: raycastUi
 * scans it from the end, buttonAt climbs from the hit graphic to a button, and navigate and
 * cancelButton accept a button only if buttonAt finds it at its own middle. The list is rebuilt on
 * each call, so no result is cached.
 */
#include "engine/ui.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace engine {

namespace {

std::string describe(const Component& component) {
  return component.hasGameObject() ? "'" + component.gameObject().path() + "'"
                                   : "a detached component";
}

// Keeps the first `limit` UTF-8 characters of `text`. Stray continuation bytes
// stay with the character before them, so a character is never cut in half.
void truncateCharacters(std::string& text, std::size_t limit) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    // Bytes of the form 10xxxxxx continue a character and are not counted. With limit 1, "éa" (C3
    // A9 61) counts C3, skips A9 and is cut at index 2, where the next character starts.
    if ((byte & 0xC0) == 0x80) continue;
    if (characters == limit) {
      text.resize(i);
      return;
    }
    ++characters;
  }
}

}  // namespace

// --- Rects and graphics ---

Rect RectTransform::screenRect() const {
  // Centre-relative positions add up along the chain of rects.
  Vec2 center = kReferenceScreenSize * 0.5f + anchoredPosition;
  // Ancestors without a RectTransform add nothing, but the climb goes on past them. A child at
  // (10, -20) under a rect at (100, 50) is centred on (1070, 570).
  if (hasGameObject()) {
    for (const GameObject* at = gameObject().parent(); at; at = at->parent()) {
      if (const auto* parent = at->getComponent<RectTransform>()) {
        center = center + parent->anchoredPosition;
      }
    }
  }
  Vec2 extent{std::max(size.x, 0.0f), std::max(size.y, 0.0f)};
  return {center - extent * 0.5f, extent};
}

RectTransform* Graphic::rectTransform() const {
  return hasGameObject() ? gameObject().getComponent<RectTransform>() : nullptr;
}

std::unique_ptr<Component> Text::clone() const { return std::make_unique<Text>(*this); }
std::unique_ptr<Component> Image::clone() const { return std::make_unique<Image>(*this); }
std::unique_ptr<Component> RawImage::clone() const { return std::make_unique<RawImage>(*this); }

void Image::setFillAmount(float amount) {
  if (std::isnan(amount)) {
    log::warning("image on " + describe(*this) + ": fill amount NaN refused");
    return;
  }
  fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

// --- Events ---

namespace detail {

UiEventBase::Invocation::Invocation(std::shared_ptr<State> state) : state_(std::move(state)) {
  // A refused invocation never raised the depth, so its destructor must not lower it. The shared
  // state is held here as well as by the event, which keeps that destructor valid after a listener
  // destroys the event.
  if (state_->depth >= kMaxNesting) {
    log::error("UI event: listeners re-triggered the same event " + std::to_string(kMaxNesting) +
               " times over; this call is dropped");
    refused_ = true;
    return;
  }
  ++state_->depth;
}

UiEventBase::Invocation::~Invocation() {
  if (!refused_) --state_->depth;
}

UiEventBase& UiEventBase::operator=(const UiEventBase& other) {
  // state_ stays as it is: it belongs to this event's own running invocations, which must keep
  // their depth count and still see the event as alive.
  persistent_ = other.persistent_;
  return *this;
}

UiEventBase::~UiEventBase() {
  // Tells invocations still on the stack to stop. The state is null if the event was never invoked
  // or was moved from.
  if (state_) state_->alive = false;
}

std::shared_ptr<UiEventBase::State>& UiEventBase::state() {
  if (!state_) state_ = std::make_shared<State>();
  return state_;
}

ListenerId UiEventBase::nextListenerId() {
  // Starts at 1 because addListener returns 0 for a refused listener. Relaxed order is enough,
  // since only the uniqueness of the number matters.
  static std::atomic<ListenerId> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

void UiEventBase::warnEmptyListener() { log::warning("UI event: an empty listener was refused"); }

void UiEventBase::warnUnknownListener(ListenerId id) {
  log::warning("UI event: no listener " + std::to_string(id) + " to remove");
}

bool UiEventBase::addPersistentListener(Ref<Component> target, std::string operation) {
  if (!target) {
    log::warning("UI event: a listener for '" + operation + "' without a target was refused");
    return false;
  }
  if (!target->hasOperation(operation)) {
    log::warning("UI event: " + describe(*target) + " has no operation '" + operation +
                 "'; listener refused");
    return false;
  }
  persistent_.push_back({std::move(target), std::move(operation)});
  return true;
}

bool UiEventBase::callPersistent(const std::vector<PersistentListener>& snapshot,
                                 const Invocation& invocation) {
  for (const auto& listener : snapshot) {
    // Tested before each call because the previous listener may have destroyed the event. The loop
    // itself stays valid then, as it walks the caller's snapshot and not persistent_.
    if (!invocation.eventAlive()) return false;
    Component* target = listener.target.get();
    if (!target) {
      log::warning("UI event: the target of '" + listener.operation +
                   "' was destroyed; listener skipped");
      continue;
    }
    target->callOperation(listener.operation);
  }
  // The last listener may have destroyed the event too, and invoke() must then skip the runtime
  // listeners.
  return invocation.eventAlive();
}

}  // namespace detail

// --- Controls ---

bool Button::isPressable() const { return interactable && isActiveAndEnabled(); }

bool Button::click() {
  if (!isPressable()) return false;
  // A listener may destroy this button; nothing of it is touched afterwards.
  onClick.invoke();
  return true;
}

bool Slider::apply(float newValue) {
  if (std::isnan(newValue)) {
    log::warning("slider on " + describe(*this) + ": value NaN refused");
    return false;
  }
  // std::clamp requires ordered bounds, so a bad range has to be turned away before it is reached.
  if (std::isnan(minValue) || std::isnan(maxValue) || maxValue < minValue) {
    log::warning("slider on " + describe(*this) + ": range " + std::to_string(minValue) + ".." +
                 std::to_string(maxValue) + " is not a range; value refused");
    return false;
  }
  // Rounding comes before clamping so that the result cannot leave the range: in 0..10, 3.6
  // becomes 4, and 12.3 becomes 12 and then 10.
  if (wholeNumbers) newValue = std::round(newValue);
  newValue = std::clamp(newValue, minValue, maxValue);
  // An unchanged value reports false, so setValue stays silent. This also ends the recursion when
  // a listener sets the same value again.
  if (newValue == value) return false;
  value = newValue;
  return true;
}

void Slider::setValue(float newValue) {
  if (apply(newValue)) onValueChanged.invoke(value);
}

void Slider::setValueWithoutNotify(float newValue) { apply(newValue); }

float Slider::normalizedValue() const {
  // Avoids dividing by zero; the negated test also catches inverted and NaN bounds. The clamp
  // below is needed because value is public and may lie outside the range.
  if (!(maxValue > minValue)) return 0;
  return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Toggle::setIsOn(bool on) {
  if (on == isOn) return;
  // Stored before the event fires: persistent listeners get no argument and read the state from
  // the toggle.
  isOn = on;
  onValueChanged.invoke(isOn);
}

bool InputField::apply(std::string newText) {
  if (characterLimit < 0) {
    log::warning("input field on " + describe(*this) + ": character limit " +
                 std::to_string(characterLimit) + " treated as none");
  } else if (characterLimit > 0) {
    // Cut before the comparison below, so typing past the limit is no change: with limit 3 and
    // text "abc", "abcd" is cut to "abc" and nobody is notified.
    truncateCharacters(newText, static_cast<std::size_t>(characterLimit));
  }
  if (newText == text) return false;
  text = std::move(newText);
  return true;
}

void InputField::setText(std::string newText) {
  if (apply(std::move(newText))) onValueChanged.invoke(text);
}

void InputField::setTextWithoutNotify(std::string newText) { apply(std::move(newText)); }

void InputField::endEdit() { onEndEdit.invoke(text); }

// --- Hit tests ---

namespace {

struct Drawn {
  Graphic* graphic;
  int sortingOrder;
};

// Walks the subtree depth first, parents before children, which gives the hierarchy order.
// `canvas` is the nearest one at or above the object; while it is null, graphics are left out but
// children are still searched, since a canvas may sit deeper.
void collectObject(const GameObject& object, const Canvas* canvas, std::vector<Drawn>& out) {
  if (!object.activeInHierarchy() || object.destroyRequested()) return;
  if (const auto* own = object.getComponent<Canvas>()) {
    // Returning here drops the whole subtree, including nested canvases that are enabled
    // themselves.
    if (!own->isActiveAndEnabled()) return;
    canvas = own;
  }
  if (canvas) {
    for (const auto& component : object.components()) {
      auto* graphic = dynamic_cast<Graphic*>(component.get());
      if (!graphic || !graphic->isActiveAndEnabled() || !graphic->rectTransform()) continue;
      out.push_back({graphic, canvas->sortingOrder});
    }
  }
  for (int i = 0; i < object.childCount(); ++i) collectObject(object.child(i), canvas, out);
}

}  // namespace

std::vector<Graphic*> graphicsInDrawOrder(const Engine& engine) {
  std::vector<Drawn> drawn;
  for (const Scene* scene : engine.loadedScenes()) {
    for (const auto& root : scene->roots()) collectObject(*root, nullptr, drawn);
  }
  // Hierarchy order within a sorting order, as the hit test counts it.
  std::stable_sort(drawn.begin(), drawn.end(),
                   [](const Drawn& a, const Drawn& b) { return a.sortingOrder < b.sortingOrder; });
  std::vector<Graphic*> graphics;
  graphics.reserve(drawn.size());
  for (const Drawn& entry : drawn) graphics.push_back(entry.graphic);
  return graphics;
}

Graphic* raycastUi(const Engine& engine, Vec2 screenPoint) {
  // The last drawn is on top.
  const std::vector<Graphic*> drawn = graphicsInDrawOrder(engine);
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    Graphic* graphic = *it;
    // rectTransform() needs no null check, because collectObject lists only graphics that have
    // one.
    if (graphic->raycastTarget && graphic->rectTransform()->contains(screenPoint)) return graphic;
  }
  return nullptr;
}

bool isPointerOverUi(const Engine& engine, Vec2 screenPoint) {
  return raycastUi(engine, screenPoint) != nullptr;
}

Button* buttonAt(const Engine& engine, Vec2 screenPoint) {
  Graphic* hit = raycastUi(engine, screenPoint);
  if (!hit) return nullptr;
  // Only the top graphic is considered. If no button is at or above it, or that button cannot be
  // pressed, the press is blocked and does not fall through to a button underneath.
  Button* button = hit->gameObject().getComponentInParent<Button>();
  return button && button->isPressable() ? button : nullptr;
}

namespace {

// The middle of the button's rect, if a press there reaches it.
std::optional<Vec2> reachableMiddle(const Engine& engine, const Button& button) {
  const auto* rect = button.gameObject().getComponent<RectTransform>();
  if (!rect) return std::nullopt;
  const Vec2 middle = rect->screenRect().center();
  // Fails when something else covers the middle, and also when the button cannot be pressed or has
  // no raycast target there. Each call collects all graphics again, so navigate pays for one full
  // walk per candidate.
  if (buttonAt(engine, middle) != &button) return std::nullopt;
  return middle;
}

}  // namespace

Button* navigate(const Engine& engine, const Button* from, Vec2 direction) {
  std::vector<std::pair<Button*, Vec2>> candidates;
  for (Button* button : engine.findObjectsOfType<Button>()) {
    if (!button->navigable || !button->isPressable()) continue;
    if (const auto middle = reachableMiddle(engine, *button)) {
      candidates.emplace_back(button, *middle);
    }
  }
  // Empty when `from` is null or can no longer be reached; the loop then ranks candidates by their
  // distance from the screen centre.
  const std::optional<Vec2> start = from ? reachableMiddle(engine, *from) : std::nullopt;
  Button* best = nullptr;
  float bestScore = 0;
  for (const auto& [button, middle] : candidates) {
    float score = 0;
    if (start) {
      if (button == from) continue;
      const Vec2 offset = middle - *start;
      const float along = offset.x * direction.x + offset.y * direction.y;
      if (along <= 1) continue;  // not that way
      const float sideways = std::fabs(offset.x * direction.y - offset.y * direction.x);
      // Lower is better. Moving along {1, 0}, a button offset by (100, 30) scores 100 + 2 * 30 =
      // 160 and loses to one at (150, 0), which scores 150.
      score = along + 2 * sideways;
    } else {
      const Vec2 offset = middle - kReferenceScreenSize * 0.5f;
      // The squared distance is enough, as scores are only compared with each other. On a tie the
      // strict comparison below keeps the earlier candidate.
      score = offset.x * offset.x + offset.y * offset.y;
    }
    if (!best || score < bestScore) {
      best = button;
      bestScore = score;
    }
  }
  if (!best && start) return const_cast<Button*>(from);  // nothing further: stay
  return best;
}

Button* cancelButton(const Engine& engine) {
  const std::vector<Graphic*> drawn = graphicsInDrawOrder(engine);
  // Top to bottom, so the first match is the top-most. A covered cancel button fails the buttonAt
  // test and the search goes on below it; a button with several graphics may be tested more than
  // once.
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
    Button* button = (*it)->gameObject().getComponentInParent<Button>();
    if (!button || !button->cancel || !button->isPressable()) continue;
    const auto* rect = button->gameObject().getComponent<RectTransform>();
    if (!rect) continue;
    const Rect area = rect->screenRect();
    if (buttonAt(engine, area.min + area.size * 0.5f) == button) return button;
  }
  return nullptr;
}

}  // namespace engine
