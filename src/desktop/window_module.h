#pragma once
// The desktop front end as the game program sees it. The program loads it as
// a module (offroad-window.so beside the program) only when a window opens,
// so a headless run never loads SDL, OpenGL or the sound libraries. This
// header holds no more than the module's one entry point and the window's
// operations; it pulls in none of the desktop's code.

#include <filesystem>
#include <string>
#include <vector>

#include "desktop/desktop_app.h"

namespace desktop {

class GameWindow {
 public:
  virtual ~GameWindow() = default;
  // See Desktop: run, present, clearAndSwapTimes, lastSceneStats, screenshot.
  virtual int run() = 0;
  virtual bool present() = 0;
  virtual std::vector<double> clearAndSwapTimes(long frames) = 0;
  virtual SceneDrawStats lastSceneStats() const = 0;
  virtual bool screenshot(const std::filesystem::path& file, std::string* error) = 0;
};

// The module's entry point: opens the window (with the player's own
// bindings file when `options` names none) or returns null with the reason
// in *error. The caller owns the window.
using OpenWindowFunction = GameWindow* (*)(engine::Engine& engine, const DesktopOptions& options,
                                           std::string* error);
inline constexpr const char* kOpenWindowSymbol = "offroad_open_window";
inline constexpr const char* kWindowModuleName = "offroad-window.so";

}  // namespace desktop
