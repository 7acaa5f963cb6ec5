/*
 * Turns script text into checked commands and plays them one at a time against a running engine.
 * parseScript splits and validates the lines and stops at the first bad one, so execute converts
 * arguments without checking their form again. Game time moves just in run, measure, frames and
 * wait-active, which tick the engine and then call afterFrame. A command that fails logs its
 * reason through fail and ends the run, and exitCode turns the outcome into a process code.
 */
#include "app/script.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/prefs.h"
#include "engine/ui.h"
#include "services/ad_network.h"
#include "services/service_hub.h"

namespace app {

namespace {

// Reads one token at `pos`: a bare word or a "quoted string" with \" and \\.
// Returns false on an unterminated quote.
bool nextToken(std::string_view text, std::size_t& pos, std::string& token, bool& found) {
  while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
  // Tells the end of the line apart from an empty token: "" in quotes gives an empty token with
  // found set.
  found = pos < text.size();
  token.clear();
  if (!found) return true;
  // A quote opens a string just at the start of a token; in ab"c it is an ordinary character.
  if (text[pos] != '"') {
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

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// The whole text has to be consumed, so "5s" is refused although from_chars reads the 5. The
// isfinite test is needed because from_chars accepts "inf" and "nan". On failure value may still
// have been changed.
bool parseNumber(const std::string& text, double& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// "2.5" fails because reading stops at the point, and a number too large for long comes back as an
// error.
bool parseCount(const std::string& text, long& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

bool isOneOf(const std::string& word, std::initializer_list<std::string_view> choices) {
  for (auto choice : choices) {
    if (word == choice) return true;
  }
  return false;
}

// The "kind" member of one analytics line; empty when it has none.
std::string kindOf(std::string_view line) {
  // With exceptions off, malformed text gives a discarded value, which is not an object, so a
  // broken line simply has no kind.
  const auto record = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (!record.is_object()) return "";
  const auto kind = record.find("kind");
  return kind != record.end() && kind->is_string() ? kind->get<std::string>() : "";
}

// Checks a command's arguments; returns what is wrong, or an empty string.
std::string checkArguments(const ScriptCommand& c) {
  const auto& a = c.arguments;
  // The count has to be checked before any a[i] is read; the branches below return early on a
  // mismatch for that reason.
  auto count = [&](std::size_t n) -> std::string {
    return a.size() == n ? "" : c.name + " takes " + std::to_string(n) + " argument(s)";
  };
  double number = 0;
  long whole = 0;
  if (c.name == "run" || c.name == "measure") {
    if (auto e = count(1); !e.empty()) return e;
    if (!parseNumber(a[0], number) || number < 0)
      return c.name + " needs seconds >= 0, got '" + a[0] + "'";
  } else if (c.name == "frames") {
    if (auto e = count(1); !e.empty()) return e;
    if (!parseCount(a[0], whole)) return "frames needs a whole number >= 0, got '" + a[0] + "'";
  } else if (c.name == "click" || c.name == "expect-scene") {
    // The path or scene name can't be checked here, because what exists depends on the game at the
    // moment the command runs.
    return count(1);
  } else if (c.name == "key") {
    if (auto e = count(2); !e.empty()) return e;
    if (!isOneOf(a[1], {"down", "up"})) return "key needs down or up, got '" + a[1] + "'";
  } else if (c.name == "touch") {
    if (auto e = count(3); !e.empty()) return e;
    if (!parseNumber(a[0], number) || !parseNumber(a[1], number))
      return "touch needs X and Y numbers";
    if (!isOneOf(a[2], {"down", "move", "up"}))
      return "touch needs down, move or up, got '" + a[2] + "'";
  } else if (c.name == "set-online") {
    if (auto e = count(1); !e.empty()) return e;
    if (!isOneOf(a[0], {"yes", "no"})) return "set-online needs yes or no, got '" + a[0] + "'";
  } else if (c.name == "expect-active") {
    if (auto e = count(2); !e.empty()) return e;
    if (!isOneOf(a[1], {"yes", "no"})) return "expect-active needs yes or no, got '" + a[1] + "'";
  } else if (c.name == "expect-text") {
    return count(2);
  } else if (c.name == "wait-active") {
    if (auto problem = count(3); !problem.empty()) return problem;
    if (!isOneOf(a[1], {"yes", "no"})) return "wait-active needs yes or no, got '" + a[1] + "'";
    // Zero is refused here, while run and measure accept it and do nothing.
    if (!parseNumber(a[2], number) || number <= 0)
      return "wait-active needs a positive number of seconds, got '" + a[2] + "'";
  } else if (c.name == "autopilot") {
    if (auto problem = count(1); !problem.empty()) return problem;
    if (!isOneOf(a[0], {"on", "off"})) return "autopilot needs on or off, got '" + a[0] + "'";
  } else if (c.name == "play-level") {
    if (auto problem = count(2); !problem.empty()) return problem;
    if (!isOneOf(a[0], {"career", "cargo", "parking", "stunt"}))
      return "play-level needs career, cargo, parking or stunt, got '" + a[0] + "'";
    // The upper bound also keeps the later std::stoi in range.
    if (!parseCount(a[1], whole) || whole < 1 || whole > 30)
      return "play-level needs a level from 1 to 30, got '" + a[1] + "'";
  } else if (c.name == "ad-fill") {
    if (auto e = count(2); !e.empty()) return e;
    // execute dereferences the result of the same parse without a test, so an unknown format has
    // to stop here.
    if (!services::parseAdFormat(a[0])) return "ad-fill needs an ad format, got '" + a[0] + "'";
    if (!isOneOf(a[1], {"yes", "no"})) return "ad-fill needs yes or no, got '" + a[1] + "'";
  } else if (c.name == "screenshot") {
    return count(1);
  } else if (c.name == "dump-analytics") {
    if (a.size() > 1) return "dump-analytics takes at most one kind";
    if (a.size() == 1 && !isOneOf(a[0], {"event", "user_property", "progression", "ad_revenue"}))
      return "dump-analytics needs event, user_property, progression or ad_revenue, got '" + a[0] +
             "'";
  } else if (isOneOf(c.name, {"dump-prefs", "dump-save", "dump-tree", "quit", "ad-close",
                              "ad-reward", "back"})) {
    return count(0);
  } else {
    return "unknown command '" + c.name + "'";
  }
  return "";
}

}  // namespace

ParsedScript parseScript(std::string_view text) {
  ParsedScript script;
  int lineNumber = 0;
  std::size_t start = 0;
  // The test is <= so that text ending in a line break gets one more, empty line, which is
  // skipped. For "quit\n" start goes 0, 5, 6, and 6 is past the size of 5, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank lines and comments are skipped, so the number in an error matches the
    // script as written.
    ++lineNumber;
    // A # starts a comment just at the front of a line; further on it belongs to an argument.
    if (line.empty() || line.front() == '#') continue;

    ScriptCommand command;
    command.line = lineNumber;
    std::size_t pos = 0;
    std::string token;
    bool found = false;
    bool closed = nextToken(line, pos, command.name, found);
    while (closed && found) {
      // The path is already read, so everything after it is one argument: expect-text Canvas/Title
      // Level 3 done gives "Canvas/Title" and "Level 3 done".
      if (command.name == "expect-text" && command.arguments.size() == 1) {
        // The text is the rest of the line, quoted or not.
        std::string_view rest = trim(line.substr(pos));
        std::size_t restPos = 0;
        if (!rest.empty() && rest.front() == '"') {
          closed = nextToken(rest, restPos, token, found);
          // Anything but white space after the closing quote makes the line malformed, and it is
          // reported as an unterminated quote.
          if (closed && !trim(rest.substr(restPos)).empty()) closed = false;
        } else {
          // Unquoted text is taken as it stands, so backslashes in it are not escapes.
          token = std::string(rest);
        }
        command.arguments.push_back(token);
        break;
      }
      closed = nextToken(line, pos, token, found);
      if (closed && found) command.arguments.push_back(token);
    }
    if (command.name == "expect-text" && command.arguments.size() == 1)
      command.arguments.push_back("");
    // Arguments are checked only when every quote closed, since a broken line leaves them
    // incomplete.
    std::string problem = closed ? checkArguments(command) : "unterminated quote";
    if (!problem.empty()) {
      script.error = "line " + std::to_string(lineNumber) + ": " + problem;
      script.errorLine = lineNumber;
      // Commands from earlier lines stay in the result, but run refuses the whole script once
      // error is set.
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

// Plays the commands in order. After each one a failure counts first, then a quit request, then
// the time limit.
ScriptOutcome ScriptRunner::run(const ParsedScript& script) {
  if (!script.error.empty()) {
    engine::log::error("script " + script.error);
    return ScriptOutcome::Invalid;
  }
  for (const ScriptCommand& command : script.commands) {
    // Handled here because execute has no branch for it; the commands after it are not run.
    if (command.name == "quit") {
      engine_.app().quit();
      return ScriptOutcome::Quit;
    }
    if (!execute(command)) return ScriptOutcome::Failed;
    // Puts each command's dump out before the next command starts.
    out_.flush();
    if (engine_.app().quitRequested()) return ScriptOutcome::Quit;
    if (timeIsUp()) {
      engine::log::info("script stopped at line " + std::to_string(command.line) +
                        ": the run reached its time limit");
      // Reaching the limit is a success with exit code 0, even though later expectations were not
      // checked.
      return ScriptOutcome::Finished;
    }
  }
  return ScriptOutcome::Finished;
}

// Returns false in every case, so that execute can log and fail in one return statement. The
// arguments are joined again with spaces, without their quotes.
bool ScriptRunner::fail(const ScriptCommand& command, const std::string& what) {
  std::string text = command.name;
  for (const auto& argument : command.arguments) text += " " + argument;
  engine::log::error("script line " + std::to_string(command.line) + ": " + text + ": " + what);
  return false;
}

bool ScriptRunner::timeIsUp() const {
  // The small tolerance absorbs rounding: many added frame lengths can end a hair below the limit,
  // which would cost one more frame.
  return maxSeconds > 0 && engine_.clock().unscaledTime() >= maxSeconds - 1e-9;
}

void ScriptRunner::advance(double seconds) {
  // Cuts the request to what the limit leaves: with a limit of 10 and the clock at 8, run 5
  // advances 2 seconds. A negative rest runs no frame.
  if (maxSeconds > 0) seconds = std::min(seconds, maxSeconds - engine_.clock().unscaledTime());
  // Frames of the target length, the last one shorter, as Engine::run takes them.
  double remaining = seconds;
  // With a target of 1/60 s, run 0.04 takes two full frames and one of about 0.0067 s. Stopping at
  // 1e-9 rather than 0 keeps rounding from adding a sliver of a frame.
  while (remaining > 1e-9 && !engine_.app().quitRequested()) {
    const double frame = std::min(engine_.app().targetFrameSeconds(), remaining);
    engine_.tick(frame);
    if (afterFrame) afterFrame();
    remaining -= frame;
  }
}

// The seconds are game time and fix the number of frames, while the wall clock times each one:
// measure 10 at a 1/60 s target runs about 600 frames, however long they take.
void ScriptRunner::measure(double seconds) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> times;
  double remaining = seconds;
  // Set before the first frame so that afterFrame sees it for the whole stretch.
  measuring = true;
  // The limit is tested before each frame instead of shortening the stretch as advance does, so
  // the last frame may end past it.
  while (remaining > 1e-9 && !engine_.app().quitRequested() && !timeIsUp()) {
    const double frame = std::min(engine_.app().targetFrameSeconds(), remaining);
    const auto begin = Clock::now();
    engine_.tick(frame);
    if (afterFrame) afterFrame();
    // Taken after afterFrame, so the time covers drawing as well as the tick.
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    remaining -= frame;
  }
  measuring = false;
  lastMeasure = frameStats(std::move(times));
}

FrameStats frameStats(std::vector<double> milliseconds) {
  FrameStats stats;
  if (milliseconds.empty()) return stats;
  // The ranks below and the worst time both rely on ascending order.
  std::sort(milliseconds.begin(), milliseconds.end());
  const auto rank = [&](double percent) {
    const auto n = static_cast<double>(milliseconds.size());
    // Ranks count from 1, hence the minus one. For 10 frames p95 is ceil(9.5) = 10, index 9, and
    // p50 is rank 5, index 4. The list isn't empty here and the percentages used are positive, so
    // the rank is at least 1 and the subtraction can't wrap.
    const auto index = static_cast<std::size_t>(std::ceil(percent / 100 * n)) - 1;
    return milliseconds[std::min(index, milliseconds.size() - 1)];
  };
  double total = 0;
  for (double ms : milliseconds) total += ms;
  stats.frames = static_cast<long>(milliseconds.size());
  // Frames over total time, not a mean of per-frame rates: 4 frames taking 80 ms together give 50
  // fps. A total of zero gives 0 instead of a division by zero.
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

void ScriptRunner::advanceFrames(long frames) {
  // Quit and the limit are tested before each tick, so a count of 0 or a limit already reached
  // runs nothing. Each frame has the full target length.
  for (long i = 0; i < frames && !engine_.app().quitRequested() && !timeIsUp(); ++i) {
    engine_.tick(engine_.app().targetFrameSeconds());
    if (afterFrame) afterFrame();
  }
}

// Runs one command that checkArguments has passed, which is why arguments are indexed and
// converted directly. A new command needs a branch both there and here: a name without one here
// would count as a success.
bool ScriptRunner::execute(const ScriptCommand& c) {
  const auto& a = c.arguments;
  if (c.name == "run") {
    advance(std::stod(a[0]));
  } else if (c.name == "measure") {
    measure(std::stod(a[0]));
    out_ << "measure: " << describe(lastMeasure) << "\n";
  } else if (c.name == "frames") {
    advanceFrames(std::stol(a[0]));
  } else if (c.name == "back") {
    engine::Button* button = engine::cancelButton(engine_);
    if (!button) return fail(c, "nothing on screen to go back with");
    out_ << "back: " << button->gameObject().path() << "\n";
    button->click();
  } else if (c.name == "click") {
    // Inactive objects are searched too, so a hidden button gets a different message from a wrong
    // path.
    engine::GameObject* object = engine_.findIncludingInactive(a[0]);
    if (!object) return fail(c, "no object at that path");
    if (!object->activeInHierarchy()) return fail(c, "the object is inactive");
    auto* button = object->getComponent<engine::Button>();
    if (!button) return fail(c, "the object has no button");
    if (!button->click()) return fail(c, "the button is not interactable");
  } else if (c.name == "key") {
    // No frame is ticked here or for touch; a later command has to advance the game.
    engine_.input().queueKey(a[0], a[1] == "down");
  } else if (c.name == "touch") {
    engine::Vec2 position{static_cast<float>(std::stod(a[0])), static_cast<float>(std::stod(a[1]))};
    // Parsing allows just three words, so the last case is "up".
    auto phase = a[2] == "down"   ? engine::TouchPhase::Began
                 : a[2] == "move" ? engine::TouchPhase::Moved
                                  : engine::TouchPhase::Ended;
    engine_.input().queueTouch(0, position, phase);
  } else if (c.name == "set-online") {
    engine_.app().setOnline(a[0] == "yes");
  } else if (c.name == "expect-scene") {
    const std::string& active = engine_.activeScene().name();
    if (active != a[0]) return fail(c, "the active scene is '" + active + "'");
  } else if (c.name == "expect-active") {
    engine::GameObject* object = engine_.findIncludingInactive(a[0]);
    if (!object) return fail(c, "no object at that path");
    bool wanted = a[1] == "yes";
    if (object->activeInHierarchy() != wanted) {
      return fail(c, std::string("the object is ") + (wanted ? "inactive" : "active"));
    }
  } else if (c.name == "wait-active") {
    const bool wanted = a[1] == "yes";
    const double limit = engine_.clock().unscaledTime() + std::stod(a[2]);
    // Looks the path up anew each time, because the object may appear or go away while frames run.
    // A missing object never counts as reached, not even when "no" is wanted.
    auto reached = [&] {
      engine::GameObject* object = engine_.findIncludingInactive(a[0]);
      return object && object->activeInHierarchy() == wanted;
    };
    // Tested before the first frame, so a state that already holds costs no time.
    while (!reached()) {
      // A quit request or the run's time limit fails this command too, whereas run and frames just
      // stop early and succeed.
      if (engine_.clock().unscaledTime() >= limit - 1e-9 || engine_.app().quitRequested() ||
          timeIsUp()) {
        return fail(c, std::string("the object did not become ") +
                           (wanted ? "active" : "inactive") + " in time");
      }
      advanceFrames(1);
    }
  } else if (c.name == "autopilot") {
    if (!autopilot) return fail(c, "this game has no autopilot");
    if (std::string problem = autopilot(a[0] == "on"); !problem.empty()) return fail(c, problem);
  } else if (c.name == "play-level") {
    if (!playLevel) return fail(c, "this game has no levels");
    if (std::string problem = playLevel(a[0], std::stoi(a[1])); !problem.empty())
      return fail(c, problem);
  } else if (c.name == "expect-text") {
    engine::GameObject* object = engine_.findIncludingInactive(a[0]);
    if (!object) return fail(c, "no object at that path");
    auto* text = object->getComponent<engine::Text>();
    if (!text) return fail(c, "the object has no text");
    // The match is exact, including case and inner spaces.
    if (text->text != a[1]) return fail(c, "the text reads '" + text->text + "'");
  } else if (c.name == "dump-prefs") {
    out_ << engine_.prefs().toJsonText() << "\n";
  } else if (c.name == "dump-save") {
    // Without a dumper the output is the JSON value null, so it can still be parsed.
    out_ << (saveDumper ? saveDumper() : std::string("null")) << "\n";
  } else if (c.name == "dump-tree") {
    dumpTree();
  } else if (c.name == "screenshot") {
    if (!screenshot) return fail(c, "there is no window to take a screenshot of (a headless run)");
    std::string error;
    if (!screenshot(a[0], &error)) return fail(c, error);
  } else if (c.name == "dump-analytics") {
    if (!dumpAnalytics(a.empty() ? std::string() : a[0])) {
      return fail(c, "the analytics log cannot be read");
    }
  } else if (c.name == "ad-close" || c.name == "ad-reward" || c.name == "ad-fill") {
    // Fetched anew for each command instead of being kept, so the runner holds no pointer to the
    // hub between commands.
    services::ServiceHub* hub = services::ServicesHost::current();
    if (!hub) return fail(c, "the ad networks are not running");
    if (c.name == "ad-fill") {
      services::AdFormat format = *services::parseAdFormat(a[0]);
      // Both networks get the same setting, so the forced result doesn't depend on which one is
      // asked for an ad.
      hub->mediationAds().setFill(format, a[1] == "yes");
      hub->directAds().setFill(format, a[1] == "yes");
    } else if (c.name == "ad-close") {
      // Only one network shows a full-screen ad at a time.
      if (!hub->mediationAds().closeShownAd() && !hub->directAds().closeShownAd()) {
        // Reached when neither network closed an ad; the second is asked only if the first had
        // none to close.
        return fail(c, "no full-screen ad is showing");
      }
    } else if (!hub->mediationAds().earnReward() && !hub->directAds().earnReward()) {
      return fail(c, "no rewarded ad is showing, or it already paid");
    }
  }
  return true;
}

bool ScriptRunner::dumpAnalytics(const std::string& kind) {
  services::ServiceHub* hub = services::ServicesHost::current();
  if (!hub) return false;
  // Has to come before the read, so that lines still held by the log reach the file.
  hub->analyticsLog().flush();
  std::string text, error;
  const auto status = engine::readFileBytes(hub->analyticsLog().file(), text, &error);
  if (status == engine::ReadStatus::Missing) return true;  // nothing written yet
  if (status != engine::ReadStatus::Ok) {
    engine::log::error("script: " + hub->analyticsLog().file().string() + ": " + error);
    return false;
  }
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a line break is still printed.
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    // Lines are copied unchanged, and JSON is parsed only when a kind was asked for.
    if (!line.empty() && (kind.empty() || kindOf(line) == kind)) out_ << line << "\n";
    start = end + 1;
  }
  return true;
}

void ScriptRunner::dumpTree() {
  // The lambda receives itself as self, since it can't refer to itself by name while being
  // defined.
  auto dump = [this](auto& self, const engine::GameObject& object, int depth) -> void {
    // Two spaces per level: roots start at depth 1, so they get two and their children four. The
    // flag is the object's own, so [on] can stand below an inactive parent.
    out_ << std::string(static_cast<std::size_t>(depth) * 2, ' ') << object.name()
         << (object.activeSelf() ? " [on]" : " [off]") << "\n";
    for (int i = 0; i < object.childCount(); ++i) self(self, object.child(i), depth + 1);
  };
  for (engine::Scene* scene : engine_.loadedScenes()) {
    out_ << "scene " << scene->name() << (scene == &engine_.activeScene() ? " (active)" : "")
         << "\n";
    for (const auto& root : scene->roots()) dump(dump, *root, 1);
  }
}

}  // namespace app
