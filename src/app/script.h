#pragma once
// Headless scripts: one command a line, driving a running game the way a
// player would and checking what it shows.
//
//   # comments and blank lines are skipped
//   run SECONDS            advance real time at the target frame rate
//   measure SECONDS        run, timing every frame (game and drawing) on the wall
//                          clock, then print the frame rate and frame-time percentiles
//   frames N               run N frames
//   click PATH             press the button at PATH ("Canvas/Menu/PlayButton")
//   key NAME down|up       a key goes down or up
//   touch X Y down|move|up finger 0 at reference pixels X, Y
//   set-online yes|no      the network is reachable or not
//   expect-scene NAME      the active scene is NAME
//   expect-active PATH yes|no
//   expect-text PATH TEXT  the Text at PATH reads TEXT (rest of the line; quotes optional)
//   wait-active PATH yes|no SECONDS
//                          run frames until the object at PATH is active (or not);
//                          fails once SECONDS of real time pass without it
//   autopilot on|off       the player's vehicle drives the level's route by itself
//   play-level MODE N      opens level N of MODE (career, cargo, parking, stunt) the way
//                          level selection does
//   dump-prefs             the preference store as JSON, to standard output
//   dump-save              the saved game as JSON, to standard output
//   dump-tree              the loaded scenes' objects with their active flags
//   dump-analytics [KIND]  the analytics lines written so far (of KIND: event,
//                          user_property, progression, ad_revenue), to standard output
//   ad-close               close the full-screen ad on show
//   ad-reward              the player earns the reward of the rewarded ad on show
//   ad-fill FORMAT yes|no  force the ad networks to fill, or not, FORMAT (interstitial,
//                          rewarded, rewarded_interstitial, app_open, banner, mrec)
//   screenshot FILE        write what the window shows as a PNG (windowed runs)
//   quit                   end the run
//
// Names and paths with spaces may be written in double quotes.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Engine;
}

namespace app {

struct ScriptCommand {
  int line = 0;
  std::string name;
  std::vector<std::string> arguments;
};

struct ParsedScript {
  std::vector<ScriptCommand> commands;
  // "line N: ..." for the first malformed line; empty when the script is good.
  std::string error;
  int errorLine = 0;
};

// Checks every line before anything runs, so a typo late in a script costs nothing.
ParsedScript parseScript(std::string_view text);

// Frame times of a measured stretch, in milliseconds.
struct FrameStats {
  long frames = 0;
  double framesPerSecond = 0;
  double p50 = 0, p95 = 0, p99 = 0, worst = 0;
};
// Percentiles by nearest rank; all zero for no frames.
FrameStats frameStats(std::vector<double> milliseconds);
// "N frames, F fps, frame time p50 A ms, p95 B ms, p99 C ms, worst D ms"
std::string describe(const FrameStats& stats);

enum class ScriptOutcome {
  Finished,  // every command ran
  Quit,      // the script or the game asked to quit
  Failed,    // an expectation or a click failed (exit 1)
  Invalid,   // malformed script (exit 2)
};

class ScriptRunner {
 public:
  // `out` receives the dumps; failures go to the log.
  ScriptRunner(engine::Engine& engine, std::ostream& out);

  // Prints the saved game for dump-save; set by the game once it has one.
  std::function<std::string()> saveDumper;
  // Stops `run` and `frames` once this much real time has passed in total (0: no limit).
  double maxSeconds = 0;
  // Called after every frame the script runs (a window draws it).
  std::function<void()> afterFrame;
  // Hands the player's vehicle to the autopilot (true) or back (false) for
  // `autopilot`; returns what went wrong, empty on success. Unset: the
  // command fails.
  std::function<std::string(bool on)> autopilot;
  // Opens level `level` (1-based) of `mode` for `play-level`; returns what
  // went wrong, empty on success. Unset: the command fails.
  std::function<std::string(const std::string& mode, int level)> playLevel;
  // Writes the window's picture for `screenshot`; empty in headless runs.
  std::function<bool(const std::string& file, std::string* error)> screenshot;

  // What the last `measure` found.
  FrameStats lastMeasure;
  // True while `measure` runs its frames (afterFrame may count what they drew).
  bool measuring = false;

  ScriptOutcome run(const ParsedScript& script);
  static int exitCode(ScriptOutcome outcome);

 private:
  bool execute(const ScriptCommand& command);
  bool fail(const ScriptCommand& command, const std::string& what);
  void advance(double seconds);
  void advanceFrames(long frames);
  void measure(double seconds);
  bool timeIsUp() const;
  void dumpTree();
  bool dumpAnalytics(const std::string& kind);

  engine::Engine& engine_;
  std::ostream& out_;
};

}  // namespace app
