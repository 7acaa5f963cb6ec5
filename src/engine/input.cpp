/*
 * Turns key and touch events that arrive at any time into input state that holds still for a
 * frame. The queue functions only store events; beginFrame clears the one-frame flags and then
 * replays what was deferred and queued, so the key, touch and pointer state changes there alone.
 * Axis values skip the queue and apply at once. Finger 0 also drives the pointer.
 */
#include "engine/input.h"

#include <algorithm>
#include <iterator>

namespace engine {

void Input::queueKey(std::string_view key, bool down) {
  queue_.push_back({Event::Kind::Key, std::string(key), down, {}});
}

void Input::queueTouch(int fingerId, Vec2 position, TouchPhase phase) {
  queue_.push_back({Event::Kind::Touch, {}, false, {fingerId, position, phase}});
}

void Input::setAxis(std::string_view axis, float value) {
  // Takes effect immediately, and values outside -1 to 1 are clamped.
  axes_[std::string(axis)] = std::clamp(value, -1.0f, 1.0f);
}

void Input::beginFrame() {
  // Down and up last a single frame, while held carries over.
  for (auto& [name, state] : keys_) state.down = state.up = false;
  // Touches that ended last frame are gone; the others stand still until moved.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) t.phase = TouchPhase::Stationary;
  pointerDown_ = pointerUp_ = false;

  std::vector<Event> events;
  // Deferred events go in front of the new ones, which keeps each finger's events in their
  // original order.
  events.swap(deferred_);
  events.insert(events.end(), std::make_move_iterator(queue_.begin()),
                std::make_move_iterator(queue_.end()));
  queue_.clear();
  // Fingers whose later events wait for the next frame, so that a touch
  // that began this frame is seen as begun before it is seen to lift.
  std::vector<int> held;
  for (Event& event : events) {
    if (event.kind == Event::Kind::Key) {
      KeyState& state = keys_[event.key];
      // A repeated down for a held key sets nothing. A press and release within one frame leaves
      // both down and up true and held false.
      if (event.down && !state.held) state.down = true;
      if (!event.down && state.held) state.up = true;
      state.held = event.down;
      continue;
    }
    const Touch& touch = event.touch;
    const bool waiting = std::find(held.begin(), held.end(), touch.fingerId) != held.end();
    const bool lifts = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    const auto it = std::find_if(touches_.begin(), touches_.end(),
                                 [&](const Touch& t) { return t.fingerId == touch.fingerId; });
    // If finger 1 begins and ends in one batch, the lift waits. By the next frame its phase has
    // become Stationary, so the lift is applied. Once one event waits, later ones of that finger
    // wait too, or they would overtake it.
    if (waiting || (lifts && it != touches_.end() && it->phase == TouchPhase::Began)) {
      if (!waiting) held.push_back(touch.fingerId);
      deferred_.push_back(std::move(event));
      continue;
    }
    applyTouch(touch);
  }
}

void Input::applyTouch(const Touch& touch) {
  auto it = std::find_if(touches_.begin(), touches_.end(),
                         [&](const Touch& t) { return t.fingerId == touch.fingerId; });
  if (touch.phase == TouchPhase::Began) {
    // A second Began for a finger already down replaces its entry, so there is one touch per
    // finger.
    if (it == touches_.end()) {
      touches_.push_back(touch);
    } else {
      *it = touch;
    }
  } else if (it != touches_.end()) {
    it->position = touch.position;
    // A touch that began this frame keeps Began even if it also moved.
    if (!(it->phase == TouchPhase::Began && touch.phase == TouchPhase::Moved))
      it->phase = touch.phase;
  } else {
    return;  // a move or lift of a finger that is not down
  }
  if (touch.fingerId != 0) return;
  // The position stays at the last point after the finger lifts.
  pointerPosition_ = touch.position;
  if (touch.phase == TouchPhase::Began) {
    pointerDown_ = true;
    pointerHeld_ = true;
  } else if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) {
    pointerUp_ = true;
    pointerHeld_ = false;
  }
}

bool Input::getKey(std::string_view key) const {
  // Looking up with find does not add an entry for a key that was never pressed.
  auto it = keys_.find(key);
  return it != keys_.end() && it->second.held;
}
bool Input::getKeyDown(std::string_view key) const {
  auto it = keys_.find(key);
  return it != keys_.end() && it->second.down;
}
bool Input::getKeyUp(std::string_view key) const {
  auto it = keys_.find(key);
  return it != keys_.end() && it->second.up;
}

float Input::getAxis(std::string_view axis) const {
  auto it = axes_.find(axis);
  // A non-zero value from setAxis beats the keys; setting 0 hands the axis back to them.
  if (it != axes_.end() && it->second != 0) return it->second;
  auto pair = [&](std::string_view negative, std::string_view negativeAlt,
                  std::string_view positive, std::string_view positiveAlt) {
    float value = 0;
    // Either key of a side counts once, so "left" and "a" together give -1, and opposite sides
    // cancel to 0.
    if (getKey(negative) || getKey(negativeAlt)) value -= 1;
    if (getKey(positive) || getKey(positiveAlt)) value += 1;
    return value;
  };
  if (axis == "Horizontal") return pair("left", "a", "right", "d");
  if (axis == "Vertical") return pair("down", "s", "up", "w");
  return 0;
}

}  // namespace engine
