#pragma once
// The input model: touches, the primary pointer (finger 0 or the mouse),
// keys and axes. Whoever drives the game (window, script, test) queues
// events; they take effect at the start of the next frame, so "down" and
// "up" are seen for exactly one frame and every reader agrees.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;  // reference screen pixels (1920x1080, origin bottom-left)
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // --- Driving it (front end, scripts, tests) ---
  void queueKey(std::string_view key, bool down);
  // Finger `fingerId` touches (Began), moves (Moved) or lifts (Ended). A
  // touch that begins and lifts between two frames is seen as Began in one
  // frame and Ended in the next, so a quick tap is never lost.
  void queueTouch(int fingerId, Vec2 position, TouchPhase phase);
  // Sets an axis ("Horizontal", "Vertical") in -1..1; stays until changed.
  void setAxis(std::string_view axis, float value);
  // Applies the queued events; called by the engine at the start of a frame.
  void beginFrame();

  // --- Reading it (game code, during a frame) ---
  bool getKey(std::string_view key) const;      // held
  bool getKeyDown(std::string_view key) const;  // went down this frame
  bool getKeyUp(std::string_view key) const;    // went up this frame
  // The set value, or else -1/0/1 from the arrow and WASD keys.
  float getAxis(std::string_view axis) const;

  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& touch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }

  // The primary pointer: finger 0.
  bool pointerDown() const { return pointerDown_; }
  bool pointerHeld() const { return pointerHeld_; }
  bool pointerUp() const { return pointerUp_; }
  Vec2 pointerPosition() const { return pointerPosition_; }

 private:
  struct KeyState {
    bool held = false, down = false, up = false;
  };
  struct Event {
    enum class Kind { Key, Touch } kind;
    std::string key;
    bool down = false;
    Touch touch;
  };
  void applyTouch(const Touch& touch);

  std::vector<Event> queue_;
  // Touch events held over to the next frame (the end of a tap).
  std::vector<Event> deferred_;
  std::map<std::string, KeyState, std::less<>> keys_;
  std::map<std::string, float, std::less<>> axes_;
  std::vector<Touch> touches_;
  bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
  Vec2 pointerPosition_;
};

}  // namespace engine
