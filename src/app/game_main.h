#pragma once
// The offroad executable: command line, the game's engine, and the run loop.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct RunOptions {
  bool headless = false;
  std::filesystem::path dataDir;  // empty: the default under the XDG data home
  bool offline = false;
  std::optional<int> memoryMb;
  std::uint64_t seed = 1;
  std::filesystem::path script;  // empty: no script
  double maxSeconds = 0;         // 0: no limit
  std::string remoteConfig;      // empty: the setting, else the bundled document
  bool analyticsUnavailable = false;
  // The window (ignored with headless).
  bool fullscreen = false;
  int width = 1280;
  int height = 720;
  bool vsync = true;
  long frames = 0;                   // quit after this many frames (0: no limit)
  std::filesystem::path screenshot;  // PNG of the last frame (empty: none)
  // Drive the bundled benchmark route in a window with a fresh save, print
  // the frame rate against a bare clear-and-swap loop, and exit.
  bool benchmark = false;
  // The same in the open world (assets/benchmark/open_world_drive.txt).
  bool benchmarkOpenWorld = false;
};

// $XDG_DATA_HOME/offroad, else ~/.local/share/offroad, else ./offroad-data.
std::filesystem::path defaultDataDir();

// assets/benchmark/career_drive.txt: what --benchmark plays, or
// open_world_drive.txt for --benchmark-open-world.
std::filesystem::path benchmarkScript(bool openWorld = false);

// Runs the game; returns the process exit code.
int runGame(const RunOptions& options);

// Parses the command line and runs the game.
int gameMain(int argc, char** argv);

}  // namespace app
