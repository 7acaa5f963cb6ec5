/*
 * Parses text scripts into commands and runs them against the engine. parseScript checks the lines
 * against the command table and stops at the first bad one; ScriptRunner::run then calls the
 * table's action for each command in turn, and actions can step the game through advance,
 * advanceFrames or measure. Those three share the quit request, the time limit and the afterFrame
 * hook, through which a window draws during a script. measure also fills lastMeasure by way of
 * frameStats.
 */
#include "app/script.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "engine/engine.h"
#include "engine/log.h"

namespace app {

namespace {

// Reads one token at `pos`: a bare word or a "quoted string" with \" and \\.
// Returns false on an unterminated quote.
bool nextToken(std::string_view text, std::size_t& pos, std::string& token, bool& found) {
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  // End of text is not an error: the result is true with `found` false. An empty quoted string ""
  // gives `found` true and an empty token.
  found = pos < text.size();
  token.clear();
  if (!found) return true;
  if (text[pos] != '"') {
    // A quote inside a bare word is an ordinary character: a"b stays one token.
    while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) {
      token += text[pos++];
    }
    return true;
  }
  ++pos;
  while (pos < text.size()) {
    char c = text[pos++];
    if (c == '"') return true;
    // A backslash takes the next character as it is, so \n gives the letter n, not a line break.
    if (c == '\\' && pos < text.size()) c = text[pos++];
    token += c;
  }
  return false;
}

// Also strips the '\r' of Windows line ends, since isspace counts it.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The argument count first, then the row's own check.
std::string checkArguments(const ScriptCommandRow& row, const ScriptCommand& c) {
  const auto n = static_cast<int>(c.arguments.size());
  if (n < row.minArguments || n > row.maxArguments) {
    if (row.minArguments == row.maxArguments)
      return c.name + " takes " + std::to_string(row.maxArguments) + " argument(s)";
    return c.name + " takes " + std::to_string(row.minArguments) + " to " +
           std::to_string(row.maxArguments) + " argument(s)";
  }
  // The row's check runs after the count is right, so it can index the required arguments without
  // testing the size.
  return row.check ? row.check(c) : std::string();
}

}  // namespace

ParsedScript parseScript(std::string_view text) {
  ParsedScript script;
  int lineNumber = 0;
  std::size_t start = 0;
  // `<=` lets a last line without '\n' through. For "a\nb" the starts are 0 and 2, then 4, which
  // is past the size of 3 and ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;

    ScriptCommand command;
    command.line = lineNumber;
    std::size_t pos = 0;
    std::string token;
    bool found = false;
    bool closed = nextToken(line, pos, command.name, found);
    const ScriptCommandRow* row = findScriptCommand(command.name);
    // restFrom is meaningful just when this holds; for a row without arguments the subtraction
    // below wraps, and the value goes unused.
    const bool restOfLine = row && row->lastIsRestOfLine && row->maxArguments > 0;
    const auto restFrom = static_cast<std::size_t>(row ? row->maxArguments - 1 : 0);
    while (closed && found) {
      // With maxArguments 2, `cmd a b c` gives "a" and then "b c" as one argument.
      if (restOfLine && command.arguments.size() == restFrom) {
        // The last argument is the rest of the line, quoted or not.
        std::string_view rest = trim(line.substr(pos));
        std::size_t restPos = 0;
        if (!rest.empty() && rest.front() == '"') {
          closed = nextToken(rest, restPos, token, found);
          // Text after the closing quote makes the line malformed too.
          if (closed && !trim(rest.substr(restPos)).empty()) closed = false;
        } else {
          token = std::string(rest);
        }
        // When nothing is left on the line this adds an empty text, so the count still reaches
        // maxArguments.
        command.arguments.push_back(token);
        break;
      }
      closed = nextToken(line, pos, token, found);
      if (closed && found) command.arguments.push_back(token);
    }
    if (restOfLine && command.arguments.size() == restFrom) command.arguments.push_back("");
    // An open quote is reported ahead of an unknown name or a wrong argument count.
    std::string problem = !closed ? "unterminated quote"
                          : row   ? checkArguments(*row, command)
                                  : "unknown command '" + command.name + "'";
    if (!problem.empty()) {
      script.error = "line " + std::to_string(lineNumber) + ": " + problem;
      script.errorLine = lineNumber;
      // Commands from earlier lines stay in the result, but run refuses a script whose error is
      // set.
      return script;
    }
    script.commands.push_back(std::move(command));
  }
  return script;
}

ScriptRunner::ScriptRunner(engine::Engine& engine, std::ostream& out)
    : engine_(engine), out_(out) {}

int ScriptRunner::exitCode(ScriptOutcome outcome) {
  switch (outcome) {
    case ScriptOutcome::Finished:
    case ScriptOutcome::Quit:
      return 0;
    case ScriptOutcome::Failed:
      return 1;
    case ScriptOutcome::Invalid:
      return 2;
  }
  return 2;
}

// Stops at the first command that fails. Reaching the time limit counts as Finished, so it exits
// with 0 even when commands remain.
ScriptOutcome ScriptRunner::run(const ParsedScript& script) {
  if (!script.error.empty()) {
    engine::log::error("script " + script.error);
    return ScriptOutcome::Invalid;
  }
  for (const ScriptCommand& command : script.commands) {
    const ScriptCommandRow* row = findScriptCommand(command.name);
    if (!row || !row->action) {
      engine::log::error("script line " + std::to_string(command.line) + ": unknown command '" +
                         command.name + "'");
      return ScriptOutcome::Invalid;
    }
    if (std::string problem = row->action(*this, command); !problem.empty()) {
      std::string text = command.name;
      for (const auto& argument : command.arguments) text += " " + argument;
      engine::log::error("script line " + std::to_string(command.line) + ": " + text + ": " +
                         problem);
      return ScriptOutcome::Failed;
    }
    // Flushed so that a command's output is visible before the next one starts.
    out_.flush();
    if (engine_.app().quitRequested()) return ScriptOutcome::Quit;
    if (timeIsUp()) {
      engine::log::info("script stopped at line " + std::to_string(command.line) +
                        ": the run reached its time limit");
      return ScriptOutcome::Finished;
    }
  }
  return ScriptOutcome::Finished;
}

bool ScriptRunner::timeIsUp() const {
  // The tolerance covers rounding: many small frame times can add up to just under the limit.
  return maxSeconds > 0 && engine_.clock().unscaledTime() >= maxSeconds - 1e-9;
}

void ScriptRunner::advance(double seconds) {
  // With a limit of 10 s and the clock at 8 s, a request for 5 s runs 2 s. Past the limit the
  // value is negative and the loop does not start.
  if (maxSeconds > 0) seconds = std::min(seconds, maxSeconds - engine_.clock().unscaledTime());
  // Frames of the target length, the last one shorter, as Engine::run takes them.
  double remaining = seconds;
  while (remaining > 1e-9 && !engine_.app().quitRequested()) {
    // With a 1/30 s target, 0.08 s runs as two full frames and one of about 0.0133 s.
    const double frame = std::min(engine_.app().targetFrameSeconds(), remaining);
    engine_.tick(frame);
    if (afterFrame) afterFrame();
    remaining -= frame;
  }
}

// Runs frames back to back without sleeping, so the wall-clock times show what the machine can do
// while the game advances by its usual step.
void ScriptRunner::measure(double seconds) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> times;
  double remaining = seconds;
  measuring = true;
  while (remaining > 1e-9 && !engine_.app().quitRequested() && !timeIsUp()) {
    const double frame = std::min(engine_.app().targetFrameSeconds(), remaining);
    const auto begin = Clock::now();
    engine_.tick(frame);
    // Inside the timed span, so a window's drawing and presenting count towards the frame.
    if (afterFrame) afterFrame();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    remaining -= frame;
  }
  measuring = false;
  // Without frames this stores all zeros, and runGame then prints no benchmark report.
  lastMeasure = frameStats(std::move(times));
}

FrameStats frameStats(std::vector<double> milliseconds) {
  FrameStats stats;
  if (milliseconds.empty()) return stats;
  std::sort(milliseconds.begin(), milliseconds.end());
  const auto rank = [&](double percent) {
    const auto n = static_cast<double>(milliseconds.size());
    // Of 5 sorted times p50 takes rank ceil(2.5) = 3, index 2; of 10, p95 takes rank 10, the
    // slowest. The list is not empty here, so the rank is at least 1 and the subtraction cannot
    // wrap.
    const auto index = static_cast<std::size_t>(std::ceil(percent / 100 * n)) - 1;
    return milliseconds[std::min(index, milliseconds.size() - 1)];
  };
  double total = 0;
  for (double ms : milliseconds) total += ms;
  stats.frames = static_cast<long>(milliseconds.size());
  // Frames over total time, not a mean of rates: 10 ms and 30 ms give 2 frames in 40 ms, 50 fps.
  stats.framesPerSecond = total > 0 ? 1000.0 * static_cast<double>(stats.frames) / total : 0;
  stats.p50 = rank(50);
  stats.p95 = rank(95);
  stats.p99 = rank(99);
  stats.worst = milliseconds.back();
  return stats;
}

std::string describe(const FrameStats& stats) {
  char text[200];
  std::snprintf(text, sizeof text,
                "%ld frames, %.1f fps, frame time p50 %.2f ms, p95 %.2f ms, p99 %.2f ms, "
                "worst %.2f ms",
                stats.frames, stats.framesPerSecond, stats.p50, stats.p95, stats.p99, stats.worst);
  return text;
}

// Frames keep their full length, so the last may pass the time limit by part of a frame, where
// advance would shorten it.
void ScriptRunner::advanceFrames(long frames) {
  for (long i = 0; i < frames && !engine_.app().quitRequested() && !timeIsUp(); ++i) {
    engine_.tick(engine_.app().targetFrameSeconds());
    if (afterFrame) afterFrame();
  }
}

}  // namespace app
