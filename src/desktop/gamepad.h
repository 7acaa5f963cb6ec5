#pragma once
// Gamepads through SDL's game-controller API: pads are opened as they are
// plugged in and closed as they go, and their buttons and axes go to an
// ActionMapper (input_bindings.h), which holds what they mean. Only the
// front end's event loop and its tests use this; SDL stays behind it.

#include <map>

#include "desktop/input_bindings.h"

union SDL_Event;

namespace desktop {

class Gamepads {
 public:
  // Starts SDL's game-controller system; pads already plugged in arrive as
  // SDL_CONTROLLERDEVICEADDED events. Without it (logged) there are no pads.
  explicit Gamepads(ActionMapper& actions);
  ~Gamepads();
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;

  // Handles a controller event (added, removed, button, axis); false for
  // any other event. Buttons and axes count whether or not the pad was
  // opened here, so a pad's events always reach the game.
  bool handleEvent(const SDL_Event& event);

  bool available() const { return started_; }
  // Pads open now.
  int connected() const { return static_cast<int>(open_.size()); }

 private:
  void open(int deviceIndex);
  void close(int instanceId);

  ActionMapper& actions_;
  bool started_ = false;
  // SDL instance id -> SDL_GameController*.
  std::map<int, void*> open_;
};

}  // namespace desktop
