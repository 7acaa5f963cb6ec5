/*
 * Turns the command line into a RunOptions and plays the game with it, in a window or headless,
 * paced by real time or by a script. gameMain checks the options and calls runGame, which parses
 * the script, builds the engine, opens the window and then calls configure to install the services
 * and load the first scene. From there an unscripted run loops until it ends, while a scripted one
 * goes through a ScriptRunner whose callbacks reach the window and the content code. A benchmark
 * is a scripted windowed run with rewritten options, so it enters runGame a second time.
 */
#include "app/game_main.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string_view>
#include <thread>

#include "app/script.h"
#include "app/window_loader.h"
#include "config/install_services.h"
#include "content/game_content.h"
#include "content/levels/level_route.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/json_record.h"
#include "state/save_data.h"

namespace app {

namespace {

// The script commands come from their table, so the list cannot fall behind.
std::string scriptHelp() {
  return "Scripts (--script FILE): one command a line; '#' starts a comment.\n" +
         scriptCommandHelp() +
         "Paths and texts with spaces may be written in double quotes.\n\n"
         "Exit status: 0 when the run ends normally; 1 when an expect-* or click fails\n"
         "(the line number and what was found go to standard error); 2 for an unknown\n"
         "command, a bad argument, an unreadable script or bad options.";
}

// "1280x720" with both sides from 320 to 16384.
bool parseResolution(const std::string& text, int& width, int& height) {
  // Splits at the first 'x'. In "1280x720x3" the second side is "720x3", whose 'x' is not a digit,
  // so the text is refused.
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  const auto side = [](std::string_view digits, int& out) {
    // Five digits are enough for 16384 and keep the sum below 100000, so the int cannot overflow.
    if (digits.empty() || digits.size() > 5) return false;
    int value = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    if (value < 320 || value > 16384) return false;
    out = value;
    return true;
  };
  const std::string_view all(text);
  int w = 0, h = 0;
  if (!side(all.substr(0, x), w) || !side(all.substr(x + 1), h)) return false;
  // Written once both sides are good, so a refused text leaves the caller's size as it was.
  width = w;
  height = h;
  return true;
}

// Reads in binary, so line ends arrive unchanged; `text` is left alone when the file cannot be
// opened.
bool readFile(const std::filesystem::path& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// Prepares a new engine before its first tick. The network state and the memory figure are set
// ahead of the services and scenes, so code that starts with them sees the final values.
void configure(engine::Engine& engine, const RunOptions& options, bool lockstepIo) {
  if (options.offline) engine.app().setOnline(false);
  // A window reports the machine's memory; a headless run keeps the same
  // figure on every machine, so that it plays the same everywhere.
  if (options.memoryMb) {
    // A figure from the command line wins in a window and headless alike.
    engine.app().setSystemMemorySizeMb(*options.memoryMb);
  } else if (!options.headless) {
    engine.app().setSystemMemorySizeMb(engine::machineMemoryMb());
  }
  config::ServiceOptions services;
  services.assetsDir = content::assetsDir();
  services.remoteConfigAddress = options.remoteConfig;
  services.analyticsUnavailable = options.analyticsUnavailable;
  // Scripted and headless runs are simulated on the game's own clock, so each
  // frame waits for the network it asked for: same script, same outcome. A
  // person at the window never waits for the network.
  services.lockstepIo = lockstepIo;
  config::installServices(engine, services);
  content::registerScenes(engine, content::assetsDir());
  // Loaded last, once the services and the scene list are in place.
  engine.loadFirstScene(content::firstScene());
}

// The progress record as the game holds it now; null before it is loaded.
std::string dumpSave() {
  // "null" keeps the dump valid JSON when there is no record yet.
  if (!game::SaveData::Instance) return "null";
  std::string text = engine::toJsonText(*game::SaveData::Instance);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Without a script the game runs in real time until it quits or its time is up.
void runPaced(engine::Engine& engine, double maxSeconds) {
  using Clock = std::chrono::steady_clock;
  // Deadlines are added to a fixed start instead of sleeping a frame length after each tick, so
  // the time a tick takes does not add up as drift. After a slow tick the deadline has already
  // passed and sleep_until returns at once, which lets the loop catch up.
  auto next = Clock::now();
  while (!engine.app().quitRequested()) {
    // The small tolerance absorbs rounding in the summed frame times, which could otherwise cost
    // one extra frame at the limit.
    if (maxSeconds > 0 && engine.clock().unscaledTime() >= maxSeconds - 1e-9) break;
    double frame = engine.app().targetFrameSeconds();
    engine.tick(frame);
    next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frame));
    std::this_thread::sleep_until(next);
  }
}

}  // namespace

std::filesystem::path defaultDataDir() {
  // A relative XDG_DATA_HOME is ignored, as the base directory convention asks, and the search
  // goes on with HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    return std::filesystem::path(xdg) / "offroad";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return std::filesystem::path(home) / ".local" / "share" / "offroad";
  }
  // With neither variable usable, the data goes under the folder the program was started in.
  return std::filesystem::current_path() / "offroad-data";
}

std::filesystem::path benchmarkScript(bool openWorld) {
  return content::assetsDir() / "benchmark" / (openWorld ? "open_world_drive.txt" : "career_drive.txt");
}

namespace {

// A fresh data folder for one benchmark run, removed afterwards: the
// benchmark never touches the player's own progress.
class ScratchFolder {
 public:
  ScratchFolder() {
    // The clock reading in the name keeps one run's folder apart from that of an earlier run.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = std::filesystem::temp_directory_path() / ("offroad-benchmark-" + std::to_string(stamp));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    // The error_code overload reports a failed removal instead of throwing, which matters in a
    // destructor; a folder that cannot be removed is left behind.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Rewrites a copy of the options into a scripted windowed run and hands it back to runGame. A data
// folder or vsync setting given on the command line is replaced, while others, such as the
// resolution, carry over.
int runBenchmark(RunOptions options) {
  // Declared first so that it outlives runGame: the folder is removed after the engine using it is
  // gone.
  const ScratchFolder data;
  // Both benchmark flags must be cleared, or runGame would come straight back here without end.
  // The open-world choice is saved before its flag goes, because the script depends on it.
  options.benchmark = false;
  const bool openWorld = options.benchmarkOpenWorld;
  options.benchmarkOpenWorld = false;
  options.dataDir = data.path();
  options.script = benchmarkScript(openWorld);
  options.vsync = false;
  options.headless = false;
  return runGame(options);
}

}  // namespace

// Returns 2 for a script that cannot be read or parsed, 1 when no window opens, and otherwise the
// result of the window loop or the script.
int runGame(const RunOptions& options) {
  if (options.benchmark || options.benchmarkOpenWorld) return runBenchmark(options);
  std::string scriptText;
  ParsedScript script;
  // The script is parsed before the engine and the window exist, so a typo ends the run without
  // anything appearing on screen.
  if (!options.script.empty()) {
    if (!readFile(options.script, scriptText)) {
      engine::log::error("cannot read script '" + options.script.string() + "'");
      return 2;
    }
    script = parseScript(scriptText);
    if (!script.error.empty()) {
      engine::log::error("script " + script.error);
      return 2;
    }
  }

  engine::EngineOptions engineOptions;
  engineOptions.dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
  engineOptions.seed = options.seed;
  engine::Engine engine(engineOptions);

  // Declared after the engine it is opened on, so it is destroyed first. It stays null in headless
  // runs, and the code below tests it for that.
  std::unique_ptr<desktop::GameWindow> window;
  if (!options.headless) {
    desktop::DesktopOptions desktopOptions;
    desktopOptions.window.fullscreen = options.fullscreen;
    desktopOptions.window.width = options.width;
    desktopOptions.window.height = options.height;
    desktopOptions.window.vsync = options.vsync;
    desktopOptions.frames = options.frames;
    desktopOptions.screenshot = options.screenshot;
    desktopOptions.maxSeconds = options.maxSeconds;
    desktopOptions.assetsDir = content::assetsDir();
    std::string error;
    window = openWindow(engine, desktopOptions, &error);  // the player's own bindings
    if (!window) {
      engine::log::error("no window can be opened (" + error +
                         "); run with --headless to play without one");
      return 1;
    }
  }
  // Lockstep applies to headless runs and to scripts, also to a script played in a window.
  configure(engine, options, options.headless || !options.script.empty());

  if (options.script.empty()) {
    // The window's own loop takes the frame limit, time limit and final screenshot from
    // desktopOptions, so the code below is for scripted runs.
    if (window) return window->run();
    runPaced(engine, options.maxSeconds);
    return 0;
  }
  // The callbacks set below capture the engine, the window and the counters by reference; all of
  // these live until runGame returns, after the script has ended.
  ScriptRunner runner(engine, std::cout);
  runner.maxSeconds = options.maxSeconds;
  runner.saveDumper = dumpSave;
  runner.autopilot = [&engine](bool on) { return content::setLevelAutopilot(engine, on); };
  runner.driveRoute = [&engine](const std::vector<double>& points) {
    return content::driveRoute(engine, points);
  };
  runner.playLevel = [&engine](const std::string& mode, int level) {
    return content::playLevel(engine, mode, level);
  };
  // What the measured frames drew, for the benchmark's report.
  long measuredTriangles = 0, measuredDrawCalls = 0, measuredObjects = 0, measuredBatched = 0,
       measuredFrames = 0;
  if (window) {
    runner.afterFrame = [&] {
      // A present that returns false becomes a quit request, which the runner's frame loops check
      // before their next tick.
      if (!window->present()) engine.app().quit();
      // Frames outside a `measure` command, such as loading or driving to the start, stay out of
      // the averages.
      if (!runner.measuring) return;
      measuredTriangles += window->lastSceneStats().triangles;
      measuredDrawCalls += window->lastSceneStats().drawCalls;
      measuredObjects += window->lastSceneStats().objects;
      measuredBatched += window->lastSceneStats().batched;
      ++measuredFrames;
    };
    runner.screenshot = [&window](const std::string& file, std::string* error) {
      return window->screenshot(file, error);
    };
  }
  const int code = ScriptRunner::exitCode(runner.run(script));
  // Holds when the script measured at least one frame. The bare loop is then timed over the same
  // number of frames, so the two sets of figures compare like with like.
  if (window && runner.lastMeasure.frames > 0) {
    // What drawing nothing costs at this size: the floor under the game's figures.
    const FrameStats bare = frameStats(window->clearAndSwapTimes(runner.lastMeasure.frames));
    std::cout << "benchmark: " << options.width << "x" << options.height << "\n"
              << "  game:           " << describe(runner.lastMeasure) << "\n"
              << "  clear and swap: " << describe(bare) << "\n";
    // Guards the divisions below, which are whole-number averages and round down.
    if (measuredFrames > 0) {
      std::cout << "  the scene sent " << measuredTriangles / measuredFrames
                << " opaque triangles in " << measuredDrawCalls / measuredFrames
                << " draw calls a frame (" << measuredObjects / measuredFrames << " objects, "
                << measuredBatched / measuredFrames << " of them from static batches)\n";
    }
    // Avoids dividing by zero. For example, 240 fps bare against 60 fps in the game prints 4.0.
    if (runner.lastMeasure.framesPerSecond > 0) {
      char ratio[32];
      std::snprintf(ratio, sizeof ratio, "%.1f",
                    bare.framesPerSecond / runner.lastMeasure.framesPerSecond);
      std::cout << "  a game frame takes " << ratio << " times as long as a bare one\n";
    }
  }
  if (window && !options.screenshot.empty()) {
    std::string error;
    if (!window->screenshot(options.screenshot, &error)) {
      engine::log::error("window: " + error);
      // A failed screenshot turns success into 1 but does not hide the script's own exit status.
      return code == 0 ? 1 : code;
    }
  }
  return code;
}

// Options are bound straight to RunOptions where they can be; those that need converting go
// through locals and are copied over after parsing.
int gameMain(int argc, char** argv) {
  CLI::App cli{"offroad: an off-road driving game", "offroad"};
  cli.footer(scriptHelp());
  RunOptions options;
  int memoryMb = 0;
  cli.set_version_flag("--version", std::string("offroad ") + OFFROAD_VERSION);
  cli.add_flag("--headless", options.headless, "Run without a window (scripts, tests, CI)");
  bool windowed = false;
  // The value is not read, since a window is what you get without --headless; the flag lets the
  // default be spelled out and gives --fullscreen something to exclude. It has to be registered
  // before --fullscreen names it.
  cli.add_flag("--windowed", windowed, "Play in a window (the default)");
  cli.add_flag("--fullscreen", options.fullscreen, "Play full screen")->excludes("--windowed");
  std::string resolution;
  cli.add_option("--resolution", resolution, "Window size WxH (default 1280x720)")
      ->check([](const std::string& text) {
        int w = 0, h = 0;
        return parseResolution(text, w, h) ? std::string()
                                           : "must be WxH with both from 320 to 16384";
      });
  std::string vsync = "on";
  cli.add_option("--vsync", vsync, "Wait for the display between frames (on|off)")
      ->check(CLI::IsMember({"on", "off"}));
  cli.add_option("--frames", options.frames, "Quit after N frames (0: no limit)")
      ->check(CLI::NonNegativeNumber);
  cli.add_option("--screenshot", options.screenshot,
                 "Write the last frame to FILE as a PNG (windowed runs)");
  cli.add_option("--data-dir", options.dataDir,
                 "Folder of prefs.json and SavedGame.json (default: $XDG_DATA_HOME/offroad, "
                 "else ~/.local/share/offroad)");
  cli.add_flag("--offline", options.offline, "Start with the network unreachable");
  auto* memory = cli.add_option("--memory-mb", memoryMb, "Device memory to report, in megabytes (default: the machine's in a window, 4096 headless)")
                     ->check(CLI::Range(1, 1 << 20));
  cli.add_option("--seed", options.seed, "Seed of the game's random choices (default 1)");
  cli.add_option("--script", options.script, "Run the commands in FILE (see below)")
      ->check(CLI::ExistingFile);
  cli.add_option("--remote-config", options.remoteConfig,
                 "Fetch the remote configuration from URL (http://, https://) or a file path "
                 "(default: assets/config/services.json, else the bundled document)")
      ->check([](const std::string& address) {
        std::string error;
        return services::parseDocumentAddress(address, &error) ? std::string() : error;
      });
  cli.add_flag("--analytics-unavailable", options.analyticsUnavailable,
               "Make the analytics start-up fail (for tests)");
  auto* benchmark = cli.add_flag(
      "--benchmark", options.benchmark,
      "Drive a fixed route through career level 1 in a window (fresh save, vsync off), then "
      "print frames per second and frame-time percentiles against a bare clear-and-swap loop");
  // runBenchmark sets the script and the window itself, so giving either option along with the
  // benchmark would be contradictory.
  benchmark->excludes("--headless");
  benchmark->excludes("--script");
  auto* openWorldBenchmark = cli.add_flag(
      "--benchmark-open-world", options.benchmarkOpenWorld,
      "The same in the open world: a drive along its roads past the village");
  openWorldBenchmark->excludes("--headless");
  openWorldBenchmark->excludes("--script");
  openWorldBenchmark->excludes("--benchmark");
  cli.add_option("--max-seconds", options.maxSeconds,
                 "Stop after this much game-run real time (0: no limit)")
      ->check(CLI::NonNegativeNumber);
  try {
    // CLI::Success derives from CLI::ParseError, so it has to be caught first; otherwise --help
    // and --version would end with status 2.
    cli.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --version
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    // Prints the message; CLI11's own error code is dropped in favour of the 2 promised in the
    // help text.
    cli.exit(e);
    return 2;
  }
  // True when the option was given. The optional stays empty otherwise, which lets configure tell
  // "not set" from a number.
  if (*memory) options.memoryMb = memoryMb;
  // The result can be ignored because the option's check has accepted the text already. Without
  // the option the 1280x720 of RunOptions stands.
  if (!resolution.empty()) parseResolution(resolution, options.width, options.height);
  options.vsync = vsync == "on";
  // Tested by value, so `--headless --frames 0` is accepted as no limit.
  if (options.headless && (!options.screenshot.empty() || options.frames > 0)) {
    engine::log::error("--screenshot and --frames need a window; leave out --headless");
    return 2;
  }
  return runGame(options);
}

}  // namespace app
