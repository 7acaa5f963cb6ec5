#pragma once
// One SDL window with an OpenGL 3.3 core context (functions through libepoxy).

#include <memory>
#include <string>

namespace desktop {

struct WindowOptions {
  std::string title = "Off Road";
  int width = 1280;  // windowed size; fullscreen uses the desktop's
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  // Not shown on screen (tests draw into it all the same).
  bool hidden = false;
};

class Window {
 public:
  // Opens the window. On failure returns nullptr and puts the reason in
  // *error (no display, no OpenGL 3.3).
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Size in window coordinates (mouse events) and in drawable pixels.
  void size(int& width, int& height) const;
  void drawableSize(int& width, int& height) const;
  void swap();
  // The SDL window, for the front end's event handling.
  void* handle() const { return window_; }

 private:
  Window() = default;
  void* window_ = nullptr;   // SDL_Window*
  void* context_ = nullptr;  // SDL_GLContext
};

}  // namespace desktop
