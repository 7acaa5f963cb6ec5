#pragma once
// Headless scripts: one command a line, driving a running game the way a
// player would and checking what it shows. '#' starts a comment; blank lines
// are skipped; names and paths with spaces may be written in double quotes.
//
// The commands are the rows of one table (script_commands.cpp): each row has
// its name, its usage line for `--help`, its argument check and its action.
// A new command is a new row there.

#include <functional>
#include <iosfwd>
#include <span>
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

class ScriptRunner;

// One script command, as the table holds it.
struct ScriptCommandRow {
  const char* name;
  // The arguments as `--help` shows them ("PATH yes|no SECONDS"); empty for none.
  const char* usage;
  // What the command does, for `--help`; '\n' continues on the next line.
  const char* help;
  // How many arguments the command takes.
  int minArguments = 0;
  int maxArguments = 0;
  // The last argument is the rest of the line (quoted or not), e.g. a text to
  // compare; a missing one reads as empty.
  bool lastIsRestOfLine = false;
  // Checks the arguments once the count is right; returns what is wrong, or
  // empty. Null: any words will do.
  std::string (*check)(const ScriptCommand& command) = nullptr;
  // Runs the command; returns what went wrong (the script fails with it), or empty.
  std::string (*action)(ScriptRunner& runner, const ScriptCommand& command) = nullptr;
};

// Every command a script may use, in the order `--help` lists them.
std::span<const ScriptCommandRow> scriptCommands();
// The row named `name`; null for an unknown command.
const ScriptCommandRow* findScriptCommand(std::string_view name);
// The command list for `--help`: "  usage   help" a command, aligned.
std::string scriptCommandHelp();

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
  // Hands the vehicle to the autopilot along straight stretches through
  // `points` (x, z pairs, metres) for `drive-route`. Unset: the command fails.
  std::function<std::string(const std::vector<double>& points)> driveRoute;
  // The vehicle index in play for `expect-vehicle` (-1: none). Unset: the command fails.
  std::function<int()> vehicleInPlay;
  // Writes the window's picture for `screenshot`; empty in headless runs.
  std::function<bool(const std::string& file, std::string* error)> screenshot;

  // What the last `measure` found.
  FrameStats lastMeasure;
  // True while `measure` runs its frames (afterFrame may count what they drew).
  bool measuring = false;

  ScriptOutcome run(const ParsedScript& script);
  static int exitCode(ScriptOutcome outcome);

  // For the commands' actions.
  engine::Engine& engine() { return engine_; }
  std::ostream& out() { return out_; }
  // Advances `seconds` of real time in frames of the target length.
  void advance(double seconds);
  void advanceFrames(long frames);
  // Advances `seconds`, timing every frame on the wall clock into lastMeasure.
  void measure(double seconds);
  // The run reached maxSeconds.
  bool timeIsUp() const;

 private:
  engine::Engine& engine_;
  std::ostream& out_;
};

}  // namespace app
