#pragma once
// The desktop front end: a window that draws the engine's scene model every
// frame and turns the mouse and keyboard into the engine's input. The mouse
// is the primary pointer (finger 0); a click goes to the button the engine's
// own hit test finds under it, as a script's `click` does. No game rule
// lives here.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/scene_renderer.h"
#include "desktop/window.h"
#include "engine/engine.h"

namespace desktop {

struct DesktopOptions {
  WindowOptions window;
  // Quit after this many frames (0: no limit).
  long frames = 0;
  // Write the last frame here as a PNG (empty: none).
  std::filesystem::path screenshot;
  // Stop after this much real time of the game's own clock (0: no limit).
  double maxSeconds = 0;
  // The game's assets (the font).
  std::filesystem::path assetsDir;
  // The player's key and gamepad bindings (empty: the defaults, nothing read).
  std::filesystem::path bindingsFile;
};

class Desktop {
 public:
  // Opens the window and its renderers for `engine`. On failure returns
  // nullptr with the reason in *error.
  static std::unique_ptr<Desktop> open(engine::Engine& engine, const DesktopOptions& options,
                                       std::string* error);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Plays in real time until the game quits, the window closes or a limit
  // is reached; writes the screenshot if asked. Returns the exit code.
  int run();

  // For runs that a script drives: handles the window's events (only its
  // closing; the script is the player) and draws the current state.
  // False once the window was closed.
  bool present();
  // Milliseconds of each of `frames` frames that only clear the window and
  // swap (vsync as opened): what a frame costs before anything is drawn.
  std::vector<double> clearAndSwapTimes(long frames);
  // What the 3D scene of the last frame drawn sent to the GPU.
  const SceneDrawStats& lastSceneStats() const;
  // Draws the current state and writes it as a PNG.
  bool screenshot(const std::filesystem::path& file, std::string* error);

 private:
  struct Impl;
  explicit Desktop(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
