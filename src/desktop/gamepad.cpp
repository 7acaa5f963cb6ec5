/*
 * Turns SDL's controller events into calls on an ActionMapper, naming buttons and axes with SDL's
 * own strings and telling pads apart by instance id. The event loop passes each event to
 * handleEvent, which opens or closes the pad or forwards its input. The map of open handles owns
 * them until the pad goes or the object is destroyed; input is forwarded without consulting it.
 */
#include "desktop/gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/log.h"

namespace desktop {
namespace {

SDL_GameController* controller(void* handle) { return static_cast<SDL_GameController*>(handle); }

// SDL's axis positions (-32768..32767; triggers 0..32767) as -1..1.
float axisFraction(Sint16 value) { return std::clamp(value / 32767.0f, -1.0f, 1.0f); }

}  // namespace

Gamepads::Gamepads(ActionMapper& actions) : actions_(actions) {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    engine::log::warning(std::string("gamepad: cannot start SDL's game controllers (") +
                         SDL_GetError() + "); playing without gamepads");
    return;
  }
  started_ = true;
}

Gamepads::~Gamepads() {
  // The handles go first, as quitting the subsystem tears down the SDL state they belong to.
  for (const auto& [id, handle] : open_) SDL_GameControllerClose(controller(handle));
  open_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::open(int deviceIndex) {
  if (!started_) return;
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    engine::log::warning("gamepad: cannot open device " + std::to_string(deviceIndex) + " (" +
                         SDL_GetError() + ")");
    return;
  }
  // A device index shifts as pads come and go; the instance id stays with this pad, and its later
  // events carry it.
  const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  if (open_.contains(id)) {
    // Announced twice (plugged in while SDL started): SDL counts the opens.
    SDL_GameControllerClose(pad);
    return;
  }
  open_.emplace(id, pad);
  // SDL may return null here, which std::string cannot be built from.
  const char* name = SDL_GameControllerName(pad);
  engine::log::info(std::string("gamepad: connected '") + (name ? name : "unnamed") + "'");
}

void Gamepads::close(int instanceId) {
  if (auto it = open_.find(instanceId); it != open_.end()) {
    const char* name = SDL_GameControllerName(controller(it->second));
    engine::log::info(std::string("gamepad: disconnected '") + (name ? name : "unnamed") + "'");
    SDL_GameControllerClose(controller(it->second));
    open_.erase(it);
  }
  // Runs even for an id that is not in open_, because the mapper may hold actions for a pad that
  // was never opened here.
  actions_.padRemoved(instanceId);
}

bool Gamepads::handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      open(event.cdevice.which);  // a device index
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      close(event.cdevice.which);  // an instance id
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      // The event carries a raw byte, so the range is checked before the cast to the enum.
      if (event.cbutton.button >= SDL_CONTROLLER_BUTTON_MAX) return true;
      const char* button = SDL_GameControllerGetStringForButton(
          static_cast<SDL_GameControllerButton>(event.cbutton.button));
      if (button) {
        actions_.padButton(event.cbutton.which, button, event.type == SDL_CONTROLLERBUTTONDOWN);
      }
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      if (event.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) return true;
      const char* axis =
          SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(event.caxis.axis));
      // The clamp in axisFraction matters at one end: -32768 / 32767 is just below -1 and becomes
      // -1.
      if (axis) actions_.padAxis(event.caxis.which, axis, axisFraction(event.caxis.value));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace desktop
