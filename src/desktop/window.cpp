#include "desktop/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "engine/log.h"

namespace desktop {

namespace {

std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

bool envSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// SDL falls back to drawing into memory when there is no display at all; a
// player would see nothing, so that counts as no display unless asked for.
bool displayAvailable() {
  return envSet("DISPLAY") || envSet("WAYLAND_DISPLAY") || envSet("SDL_VIDEODRIVER");
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error) {
  std::unique_ptr<Window> window(new Window());
  auto fail = [&](std::string reason) -> std::unique_ptr<Window> {
    if (error) *error = std::move(reason);
    return nullptr;
  };
  if (!displayAvailable()) return fail("no display: DISPLAY and WAYLAND_DISPLAY are not set");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return fail(sdlError("cannot start the video system"));
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  SDL_Window* sdlWindow =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       options.width, options.height, flags);
  if (!sdlWindow) return fail(sdlError("cannot open a window"));
  window->window_ = sdlWindow;
  SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
  if (!context) return fail(sdlError("cannot create an OpenGL 3.3 core context"));
  window->context_ = context;
  if (epoxy_gl_version() < 33) return fail("the OpenGL driver offers less than version 3.3");
  if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync) {
    engine::log::warning(sdlError("window: vertical sync is not available"));
  }
  engine::log::info(std::string("window: OpenGL ") +
                    reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                    reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return window;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  // SDL's video stays up until the process ends: shutting it down unloads the
  // display and OpenGL libraries while they still hold memory of their own,
  // and nothing would be gained by it.
}

void Window::size(int& width, int& height) const {
  SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &width, &height);
}

void Window::drawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width, &height);
}

void Window::swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

}  // namespace desktop
