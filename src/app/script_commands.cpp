// The script commands: one row each, with its usage line for `--help`, its
// argument check (run when the script is read, before anything runs) and its
// action. To add a command, add a row to kCommands below; `--help`, the
// parser and the runner pick it up from there.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <ostream>

#include "app/script.h"
#include "content/game_content.h"
#include "desktop/text_overlaps.h"
#include "desktop/ui_renderer.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/json_text.h"
#include "engine/storage/prefs.h"
#include "engine/ui.h"
#include "services/ad_network.h"
#include "services/service_hub.h"

namespace app {

namespace {

using Args = std::vector<std::string>;

// Argument checks ----------------------------------------------------------

bool parseNumber(const std::string& text, double& value) {
  // from_chars accepts neither leading spaces nor a plus sign and stops at the first character it
  // cannot use, so comparing `end` with the end of the text refuses "12abc". It does read "inf"
  // and "nan", and isfinite turns those away. The outcome is in the return value: after "12abc"
  // `value` already holds 12.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// Like parseNumber, but for whole numbers from zero up. "1.5" fails because reading stops at the
// point, "-1" because of the sign test, and a number too big for a long because from_chars reports
// it as out of range.
bool parseCount(const std::string& text, long& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

// For actions, which read their argument again from its text. The result of the parse is dropped
// because the row's check has already accepted the same text, so a row that calls this needs a
// check that runs parseNumber on that argument.
double number(const std::string& text) {
  double value = 0;
  parseNumber(text, value);
  return value;
}

// The whole-number partner of number(), with the same condition: the row's check must have passed
// the argument through parseCount first.
long count(const std::string& text) {
  long value = 0;
  parseCount(text, value);
  return value;
}

// The match is exact and case-sensitive, so "Yes" is not "yes".
bool isOneOf(const std::string& word, std::initializer_list<std::string_view> choices) {
  return std::find(choices.begin(), choices.end(), word) != choices.end();
}

// "NAME needs CHOICES, got 'WORD'" when `word` is not one of `choices`.
std::string needOneOf(const ScriptCommand& c, const std::string& word,
                      std::initializer_list<std::string_view> choices, std::string_view said) {
  // An empty string means no problem, in the checks and the actions alike. Any other text is the
  // message for the person who wrote the script.
  if (isOneOf(word, choices)) return "";
  return c.name + " needs " + std::string(said) + ", got '" + word + "'";
}

// The longest stretch a script may ask for: a day of game time, five million
// frames at 60 a second. Far longer ones never end (1e308 - 1/60 == 1e308).
constexpr double kLongestSeconds = 24 * 60 * 60;

// The check shared by `run` and `measure`. Both ends count, so 0 and 86400 pass. It reads
// arguments[0] without looking at the size, so a row that uses it must set minArguments to 1 or
// more.
std::string secondsInRange(const ScriptCommand& c) {
  double seconds = 0;
  if (parseNumber(c.arguments[0], seconds) && seconds >= 0 && seconds <= kLongestSeconds) {
    return "";
  }
  return c.name + " needs seconds from 0 to 86400 (a day), got '" + c.arguments[0] + "'";
}

// `index` must lie below the row's minArguments, because the argument is read without a bounds
// test.
std::string yesNo(const ScriptCommand& c, std::size_t index) {
  return needOneOf(c, c.arguments[index], {"yes", "no"}, "yes or no");
}

// Looking at the game ------------------------------------------------------

// The "kind" member of one analytics line; empty when it has none.
std::string kindOf(std::string_view line) {
  // A line that is not JSON, is not an object, or has a "kind" that is not a string counts as
  // having none. Such lines are left out of a filtered dump and do not make it fail.
  nlohmann::json record;
  if (!engine::parseJsonText(line, record) || !record.is_object()) return "";
  const auto kind = record.find("kind");
  return kind != record.end() && kind->is_string() ? kind->get<std::string>() : "";
}

// Prints the log line by line as it stands in the file, keeping only lines of `kind` when one is
// given. Like an action it returns an empty string on success and the reason otherwise, so the
// `dump-analytics` row hands its result straight on.
std::string dumpAnalytics(std::ostream& out, const std::string& kind) {
  services::ServiceHub* hub = services::ServicesHost::current();
  if (!hub) return "the analytics log cannot be read";
  // The flush has to come before the read, since the lines are taken from the file and not from
  // the log object.
  hub->analyticsLog().flush();
  std::string text, error;
  const auto status = engine::readFileBytes(hub->analyticsLog().file(), text, &error);
  if (status == engine::ReadStatus::Missing) return "";  // nothing written yet
  if (status != engine::ReadStatus::Ok) {
    // The file name and the cause go to the engine's log; the script gets only the short message
    // below.
    engine::log::error("script: " + hub->analyticsLog().file().string() + ": " + error);
    return "the analytics log cannot be read";
  }
  std::size_t start = 0;
  // Splits at newlines and also takes a last line that has none. For "a\nb" the first pass covers
  // 0 to 1 and moves start to 2; the second finds no newline, ends at 3 and moves start to 4, past
  // the size, which ends the loop.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // A view into `text`, which stays unchanged while the loop runs, so no line is copied.
    const std::string_view line(text.data() + start, end - start);
    // With an empty `kind` the lines are not parsed, so even a malformed one is printed. Otherwise
    // each line is parsed once to compare its kind.
    if (!line.empty() && (kind.empty() || kindOf(line) == kind)) out << line << "\n";
    start = end + 1;
  }
  return "";
}

// Walks every loaded scene from its roots down, parents before children, indenting two spaces a
// level. Roots start at depth 1 so that they stand under their scene's line.
void dumpTree(engine::Engine& engine, std::ostream& out) {
  // A lambda has no name to call itself by, so it receives itself as `self` and passes that on at
  // each level.
  auto dump = [&out](auto& self, const engine::GameObject& object, int depth) -> void {
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << object.name()
        << (object.activeSelf() ? " [on]" : " [off]") << "\n";
    // The flag printed above is the object's own, not the combined one, so a child can read [on]
    // below a parent that reads [off]. `expect-active` tests activeInHierarchy instead and may
    // answer differently for that child.
    for (int i = 0; i < object.childCount(); ++i) self(self, object.child(i), depth + 1);
  };
  for (engine::Scene* scene : engine.loadedScenes()) {
    out << "scene " << scene->name() << (scene == &engine.activeScene() ? " (active)" : "")
        << "\n";
    for (const auto& root : scene->roots()) dump(dump, *root, 1);
  }
}

// The object at `path`, including inactive ones; sets `problem` when there is none.
engine::GameObject* objectAt(engine::Engine& engine, const std::string& path,
                             std::string& problem) {
  // Inactive objects are looked up too, so a caller can tell an object that is switched off from
  // one that does not exist. Callers return `problem` as their own result when this gives null.
  engine::GameObject* object = engine.findIncludingInactive(path);
  if (!object) problem = "no object at that path";
  return object;
}

// The ad networks, when they run.
services::ServiceHub* adNetworks(std::string& problem) {
  // Asked for afresh by each ad command, so no command keeps a pointer to the hub. On null,
  // `problem` is filled in and the caller returns it.
  services::ServiceHub* hub = services::ServicesHost::current();
  if (!hub) problem = "the ad networks are not running";
  return hub;
}

// The table ----------------------------------------------------------------

const std::array kCommands = {
    ScriptCommandRow{
        .name = "run",
        .usage = "SECONDS",
        .help = "advance real time at the target frame rate",
        .minArguments = 1,
        .maxArguments = 1,
        .check = secondsInRange,
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          r.advance(number(c.arguments[0]));
          return "";
        }},
    ScriptCommandRow{
        .name = "measure",
        .usage = "SECONDS",
        .help = "run, timing each frame on the wall clock; print fps and percentiles",
        .minArguments = 1,
        .maxArguments = 1,
        .check = secondsInRange,
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          r.measure(number(c.arguments[0]));
          // The figures come from lastMeasure, so this line must follow the call to measure.
          r.out() << "measure: " << describe(r.lastMeasure) << "\n";
          return "";
        }},
    ScriptCommandRow{
        .name = "frames",
        .usage = "N",
        .help = "run N frames",
        .minArguments = 1,
        .maxArguments = 1,
        .check = [](const ScriptCommand& c) -> std::string {
          // Only the verdict matters here; the action reads the number again with count(). `frames
          // 0` is valid and asks for no frames.
          long whole = 0;
          if (parseCount(c.arguments[0], whole)) return "";
          return "frames needs a whole number >= 0, got '" + c.arguments[0] + "'";
        },
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          r.advanceFrames(count(c.arguments[0]));
          return "";
        }},
    ScriptCommandRow{
        .name = "click",
        .usage = "PATH",
        .help = "press the button at PATH, e.g. Canvas/Menu/PlayButton",
        .minArguments = 1,
        .maxArguments = 1,
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          std::string problem;
          // The tests run from the outside in: no object, an inactive one, no button, a button
          // that refuses the press. Each has its own message, so a failed script line says which
          // of them stopped it.
          engine::GameObject* object = objectAt(r.engine(), c.arguments[0], problem);
          if (!object) return problem;
          if (!object->activeInHierarchy()) return "the object is inactive";
          auto* button = object->getComponent<engine::Button>();
          if (!button) return "the object has no button";
          if (!button->click()) return "the button is not interactable";
          return "";
        }},
    ScriptCommandRow{
        .name = "back",
        .usage = "",
        .help = "press what the back key (Escape) presses: the way back or out",
        .action = [](ScriptRunner& r, const ScriptCommand&) -> std::string {
          engine::Button* button = engine::cancelButton(r.engine());
          if (!button) return "nothing on screen to go back with";
          // The path is printed before the click, so the line does not depend on what the click
          // does to the button or its scene.
          r.out() << "back: " << button->gameObject().path() << "\n";
          button->click();
          return "";
        }},
    ScriptCommandRow{
        .name = "key",
        .usage = "NAME down|up",
        .help = "a key goes down or up (e.g. space, left, escape, w)",
        .minArguments = 2,
        .maxArguments = 2,
        .check = [](const ScriptCommand& c) {
          return needOneOf(c, c.arguments[1], {"down", "up"}, "down or up");
        },
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          // The check lets through only "down" and "up", so whatever is not "down" is a release.
          // The event is only queued; the script has to run frames after it.
          r.engine().input().queueKey(c.arguments[0], c.arguments[1] == "down");
          return "";
        }},
    ScriptCommandRow{
        .name = "touch",
        .usage = "X Y down|move|up",
        .help = "finger 0 at X, Y in reference pixels (1920x1080, origin bottom-left)",
        .minArguments = 3,
        .maxArguments = 3,
        .check = [](const ScriptCommand& c) -> std::string {
          // Any finite number passes, also one outside 1920x1080, so a stroke may run off the
          // screen. The parsed values are thrown away, as the action reads them again.
          double ignored = 0;
          if (!parseNumber(c.arguments[0], ignored) || !parseNumber(c.arguments[1], ignored))
            return "touch needs X and Y numbers";
          return needOneOf(c, c.arguments[2], {"down", "move", "up"}, "down, move or up");
        },
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          const auto& a = c.arguments;
          const engine::Vec2 position{static_cast<float>(number(a[0])),
                                      static_cast<float>(number(a[1]))};
          // The last branch stands for "up": the check has ruled out every other word.
          const auto phase = a[2] == "down"   ? engine::TouchPhase::Began
                             : a[2] == "move" ? engine::TouchPhase::Moved
                                              : engine::TouchPhase::Ended;
          // The finger is always 0, so a script draws one stroke at a time. No frame runs here;
          // strokeScript pairs every touch it writes with a `frames 1` for that reason.
          r.engine().input().queueTouch(0, position, phase);
          return "";
        }},
    ScriptCommandRow{
        .name = "set-online",
        .usage = "yes|no",
        .help = "the network is reachable or not",
        .minArguments = 1,
        .maxArguments = 1,
        .check = [](const ScriptCommand& c) { return yesNo(c, 0); },
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          r.engine().app().setOnline(c.arguments[0] == "yes");
          return "";
        }},
    ScriptCommandRow{
        .name = "expect-scene",
        .usage = "NAME",
        .help = "the active scene is NAME",
        .minArguments = 1,
        .maxArguments = 1,
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          const std::string& active = r.engine().activeScene().name();
          return active == c.arguments[0] ? "" : "the active scene is '" + active + "'";
        }},
    ScriptCommandRow{
        .name = "expect-active",
        .usage = "PATH yes|no",
        .help = "the object at PATH is active (or not)",
        .minArguments = 2,
        .maxArguments = 2,
        .check = [](const ScriptCommand& c) { return yesNo(c, 1); },
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          std::string problem;
          engine::GameObject* object = objectAt(r.engine(), c.arguments[0], problem);
          // A missing object fails the command for "no" as well as for "yes"; being absent does
          // not count as being inactive.
          if (!object) return problem;
          const bool wanted = c.arguments[1] == "yes";
          if (object->activeInHierarchy() == wanted) return "";
          // Reached only when the state differs from the wanted one, so the message names the
          // opposite of `wanted`: a failed `expect-active P yes` says the object is inactive.
          return std::string("the object is ") + (wanted ? "inactive" : "active");
        }},
    ScriptCommandRow{
        .name = "expect-text",
        .usage = "PATH TEXT",
        .help = "the text at PATH reads TEXT (the rest of the line)",
        .minArguments = 2,
        .maxArguments = 2,
        .lastIsRestOfLine = true,
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          std::string problem;
          engine::GameObject* object = objectAt(r.engine(), c.arguments[0], problem);
          if (!object) return problem;
          auto* text = object->getComponent<engine::Text>();
          if (!text) return "the object has no text";
          // The comparison is exact, including case and spaces. TEXT may contain spaces without
          // quotes because the row sets lastIsRestOfLine.
          return text->text == c.arguments[1] ? "" : "the text reads '" + text->text + "'";
        }},
    ScriptCommandRow{
        .name = "wait-active",
        .usage = "PATH yes|no SECONDS",
        .help = "run until the object at PATH shows (or hides); fails after SECONDS",
        .minArguments = 3,
        .maxArguments = 3,
        .check = [](const ScriptCommand& c) -> std::string {
          // Goes through the arguments in the order they are written, so with two wrong ones the
          // yes/no word is the one reported.
          if (auto problem = yesNo(c, 1); !problem.empty()) return problem;
          double seconds = 0;
          // Zero is refused here, unlike in secondsInRange, because a wait needs some time to run
          // in.
          if (parseNumber(c.arguments[2], seconds) && seconds > 0 && seconds <= kLongestSeconds) {
            return "";
          }
          return "wait-active needs a positive number of seconds up to 86400 (a day), got '" +
                 c.arguments[2] + "'";
        },
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          engine::Engine& engine = r.engine();
          const bool wanted = c.arguments[1] == "yes";
          // The deadline is a point on the engine's unscaled clock, the same one the loop reads.
          // It starts from the time now, so earlier commands do not use up the wait.
          const double limit = engine.clock().unscaledTime() + number(c.arguments[2]);
          // Looks the path up again at every test, since a frame may create, remove or replace the
          // object. An object that does not exist never satisfies the wait, not even with "no".
          auto reached = [&] {
            engine::GameObject* object = engine.findIncludingInactive(c.arguments[0]);
            return object && object->activeInHierarchy() == wanted;
          };
          // The state is tested before the first frame, so a wait that is already met runs no
          // frames at all.
          while (!reached()) {
            // The small margin absorbs rounding in a clock built up frame by frame: sixty steps of
            // 1/60 can add up to slightly less than 1, and without the margin a one-second wait
            // would then run a 61st frame. A requested quit or the runner's own time limit ends
            // the wait too, with the same message.
            if (engine.clock().unscaledTime() >= limit - 1e-9 || engine.app().quitRequested() ||
                r.timeIsUp()) {
              return std::string("the object did not become ") +
                     (wanted ? "active" : "inactive") + " in time";
            }
            // One frame per test, so the script goes on in the very frame in which the object
            // reached the state.
            r.advanceFrames(1);
          }
          return "";
        }},
    ScriptCommandRow{
        .name = "autopilot",
        .usage = "on|off",
        .help = "the vehicle drives the level's route by itself, or is handed back",
        .minArguments = 1,
        .maxArguments = 1,
        .check = [](const ScriptCommand& c) {
          return needOneOf(c, c.arguments[0], {"on", "off"}, "on or off");
        },
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          // The runner's hooks for the game may be unset, so each is tested before it is called.
          // Here and in `drive-route` and `play-level` the hook's own text is the command's
          // result.
          if (!r.autopilot) return "this game has no autopilot";
          return r.autopilot(c.arguments[0] == "on");
        }},
    ScriptCommandRow{
        .name = "drive-route",
        .usage = "X Z [X Z ...]",
        .help = "the autopilot drives the vehicle in straight stretches through the points\n"
                "(metres on the ground) and stops at the last",
        .minArguments = 2,
        .maxArguments = 40,
        .check = [](const ScriptCommand& c) -> std::string {
          // An odd count would leave the last X without a Z. `drive-route 1 2 3` is refused here;
          // with at most 40 arguments a route has up to 20 points.
          if (c.arguments.size() % 2 != 0) return "drive-route needs pairs of numbers (x z)";
          for (const std::string& a : c.arguments) {
            double ignored = 0;
            if (!parseNumber(a, ignored)) return "drive-route needs numbers, got '" + a + "'";
          }
          return "";
        },
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          if (!r.driveRoute) return "this game has no autopilot";
          std::vector<double> points;
          // The list stays flat, in the order X, Z, X, Z. `drive-route 0 5 10 5` hands over 0, 5,
          // 10, 5, meaning the points (0, 5) and (10, 5).
          for (const std::string& a : c.arguments) points.push_back(number(a));
          return r.driveRoute(points);
        }},
    ScriptCommandRow{
        .name = "play-level",
        .usage = "MODE N",
        .help = "open level N (1-30) of career, cargo, parking, stunt or drawline, or the\n"
                "open world (openworld; its N is not used)",
        .minArguments = 2,
        .maxArguments = 2,
        .check = [](const ScriptCommand& c) -> std::string {
          if (auto problem =
                  needOneOf(c, c.arguments[0],
                            {"career", "cargo", "parking", "stunt", "drawline", "openworld"},
                            "career, cargo, parking, stunt, drawline or openworld");
              !problem.empty())
            return problem;
          // The level is checked for `openworld` as well, so a number from 1 to 30 must be written
          // there even though it is not used.
          long level = 0;
          if (parseCount(c.arguments[1], level) && level >= 1 && level <= 30) return "";
          return "play-level needs a level from 1 to 30, got '" + c.arguments[1] + "'";
        },
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          if (!r.playLevel) return "this game has no levels";
          // The check has bounded the level to 30, so the cast to int loses nothing.
          return r.playLevel(c.arguments[0], static_cast<int>(count(c.arguments[1])));
        }},
    ScriptCommandRow{
        .name = "expect-vehicle",
        .usage = "N",
        .help = "fail unless the vehicle in play is vehicle N (0-11)",
        .minArguments = 1,
        .maxArguments = 1,
        .check = [](const ScriptCommand& c) -> std::string {
          long index = 0;
          // Only the upper end needs a test, because parseCount has already refused negative
          // numbers.
          if (parseCount(c.arguments[0], index) && index <= 11) return "";
          return "expect-vehicle needs a vehicle from 0 to 11, got '" + c.arguments[0] + "'";
        },
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          if (!r.vehicleInPlay) return "this game has no vehicles";
          const int inPlay = r.vehicleInPlay();
          // A negative index from the hook means no vehicle. It can never equal the wanted number,
          // which is 0 or more, so that case always reaches the messages below.
          if (inPlay == count(c.arguments[0])) return "";
          return inPlay < 0 ? std::string("no vehicle is in play")
                            : "vehicle " + std::to_string(inPlay) + " is in play";
        }},
    ScriptCommandRow{
        .name = "dump-prefs",
        .usage = "",
        .help = "print the preference store as JSON",
        .action = [](ScriptRunner& r, const ScriptCommand&) -> std::string {
          r.out() << r.engine().prefs().toJsonText() << "\n";
          return "";
        }},
    ScriptCommandRow{
        .name = "dump-save",
        .usage = "",
        .help = "print the saved game as JSON",
        .action = [](ScriptRunner& r, const ScriptCommand&) -> std::string {
          // Without a dumper the output is the JSON word null, so whatever reads the output still
          // finds valid JSON.
          r.out() << (r.saveDumper ? r.saveDumper() : std::string("null")) << "\n";
          return "";
        }},
    ScriptCommandRow{
        .name = "dump-tree",
        .usage = "",
        .help = "print the loaded scenes' objects and their active flags",
        .action = [](ScriptRunner& r, const ScriptCommand&) -> std::string {
          dumpTree(r.engine(), r.out());
          return "";
        }},
    ScriptCommandRow{
        .name = "dump-analytics",
        .usage = "[KIND]",
        .help = "print the analytics lines written so far (KIND: event,\n"
                "user_property, progression, ad_revenue)",
        .minArguments = 0,
        .maxArguments = 1,
        .check = [](const ScriptCommand& c) -> std::string {
          // KIND is optional, so the list may be empty and has to be tested before its first
          // element is read.
          if (c.arguments.empty()) return "";
          return needOneOf(c, c.arguments[0], {"event", "user_property", "progression", "ad_revenue"},
                           "event, user_property, progression or ad_revenue");
        },
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          // An empty kind asks dumpAnalytics for every line.
          return dumpAnalytics(r.out(), c.arguments.empty() ? std::string() : c.arguments[0]);
        }},
    ScriptCommandRow{
        .name = "ad-close",
        .usage = "",
        .help = "close the full-screen ad on show",
        .action = [](ScriptRunner&, const ScriptCommand&) -> std::string {
          std::string problem;
          services::ServiceHub* hub = adNetworks(problem);
          if (!hub) return problem;
          // Only one network shows a full-screen ad at a time.
          if (hub->mediationAds().closeShownAd() || hub->directAds().closeShownAd()) return "";
          return "no full-screen ad is showing";
        }},
    ScriptCommandRow{
        .name = "ad-reward",
        .usage = "",
        .help = "the player earns the reward of the rewarded ad on show",
        .action = [](ScriptRunner&, const ScriptCommand&) -> std::string {
          std::string problem;
          services::ServiceHub* hub = adNetworks(problem);
          if (!hub) return problem;
          // Stops at the first network that pays, so a single command cannot earn two rewards.
          if (hub->mediationAds().earnReward() || hub->directAds().earnReward()) return "";
          return "no rewarded ad is showing, or it already paid";
        }},
    ScriptCommandRow{
        .name = "ad-auto-close",
        .usage = "on|off",
        .help = "on: the player closes every full-screen ad as soon as it can be closed",
        .minArguments = 1,
        .maxArguments = 1,
        .check = [](const ScriptCommand& c) {
          return needOneOf(c, c.arguments[0], {"on", "off"}, "on or off");
        },
        .action = [](ScriptRunner&, const ScriptCommand& c) -> std::string {
          std::string problem;
          services::ServiceHub* hub = adNetworks(problem);
          if (!hub) return problem;
          // Set on both networks, because the next full-screen ad may come from either.
          hub->mediationAds().network().setAutoClose(c.arguments[0] == "on");
          hub->directAds().network().setAutoClose(c.arguments[0] == "on");
          return "";
        }},
    ScriptCommandRow{
        .name = "dump-ads",
        .usage = "",
        .help = "print every full-screen ad shown so far, one JSON line each (network,\n"
                "format, shown and closed in seconds of real time; closed -1: on show)",
        .action = [](ScriptRunner& r, const ScriptCommand&) -> std::string {
          std::string problem;
          services::ServiceHub* hub = adNetworks(problem);
          if (!hub) return problem;
          // Lists all shows of the mediated network and then all of the direct one, so the lines
          // are not in order of time across the two. Compare the "shown" values for that.
          for (services::AdNetwork* network :
               {&hub->mediationAds().network(), &hub->directAds().network()}) {
            for (const services::FullScreenShow& show : network->shows()) {
              // nlohmann::json keeps the members of an object sorted by key, so a printed line
              // starts with "closed" whatever the order here.
              nlohmann::json line = {{"network", network->label()},
                                     {"format", std::string(services::toString(show.format))},
                                     {"shown", show.shownAt},
                                     {"closed", show.closedAt}};
              r.out() << line.dump() << "\n";
            }
          }
          return "";
        }},
    ScriptCommandRow{
        .name = "ad-fill",
        .usage = "FORMAT yes|no",
        .help = "force the ad networks to fill FORMAT or not (interstitial,\n"
                "rewarded, rewarded_interstitial, app_open, banner, mrec)",
        .minArguments = 2,
        .maxArguments = 2,
        .check = [](const ScriptCommand& c) -> std::string {
          if (!services::parseAdFormat(c.arguments[0]))
            return "ad-fill needs an ad format, got '" + c.arguments[0] + "'";
          return yesNo(c, 1);
        },
        .action = [](ScriptRunner&, const ScriptCommand& c) -> std::string {
          std::string problem;
          services::ServiceHub* hub = adNetworks(problem);
          if (!hub) return problem;
          // Dereferenced without a test because the check has already parsed this same text
          // successfully.
          const services::AdFormat format = *services::parseAdFormat(c.arguments[0]);
          hub->mediationAds().setFill(format, c.arguments[1] == "yes");
          hub->directAds().setFill(format, c.arguments[1] == "yes");
          return "";
        }},
    ScriptCommandRow{
        .name = "screenshot",
        .usage = "FILE",
        .help = "write what the window shows as a PNG (windowed runs only)",
        .minArguments = 1,
        .maxArguments = 1,
        .action = [](ScriptRunner& r, const ScriptCommand& c) -> std::string {
          if (!r.screenshot) return "there is no window to take a screenshot of (a headless run)";
          std::string error;
          // On failure the hook's error text becomes the command's result, so the hook must fill
          // it in: an empty text would read as success.
          return r.screenshot(c.arguments[0], &error) ? "" : error;
        }},
    ScriptCommandRow{
        .name = "expect-no-text-overlap",
        .usage = "",
        .help = "no two texts on screen are drawn over each other, in a 1280x720 and an\n"
                "800x600 window (texts under a panel drawn over them do not count)",
        .action = [](ScriptRunner& r, const ScriptCommand&) -> std::string {
          // Static, so the font is read from disk once and later uses of the command share it.
          // After a failed load it is still not loaded, and the next use tries again.
          static desktop::Font font;
          if (!font.loaded()) {
            std::string error;
            const std::filesystem::path file = desktop::findFont(content::assetsDir());
            // When no font file is found the load is skipped and `error` stays empty, so the
            // message ends without a colon and a cause.
            if (file.empty() || !font.load(file, &error))
              return "no font to measure the texts with" + (error.empty() ? "" : ": " + error);
          }
          std::string found;
          // Two window shapes, 16:9 and 4:3, since texts that are clear of each other in a wide
          // window can collide in a narrower one. The sizes are passed in, so the check does not
          // depend on the size of a real window.
          for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 600}}) {
            for (const engine::TextOverlap& o :
                 desktop::findTextOverlaps(r.engine(), font, width, height)) {
              // Collects every overlap, one per line with its window size, so a single run shows
              // them all. A pair that collides in both sizes is listed twice.
              found += "\n  " + std::to_string(width) + "x" + std::to_string(height) + ": " +
                       o.first + " and " + o.second;
            }
          }
          return found.empty() ? "" : "texts drawn over each other:" + found;
        }},
    ScriptCommandRow{
        .name = "quit",
        .usage = "",
        .help = "end the run",
        .action = [](ScriptRunner& r, const ScriptCommand&) -> std::string {
          r.engine().app().quit();
          return "";
        }},
};

}  // namespace

// The view points at the table itself, in the order of its rows, and copies nothing.
std::span<const ScriptCommandRow> scriptCommands() { return kCommands; }

// Null means there is no such command. Otherwise the pointer leads into kCommands and stays valid
// while the program runs. The rows are searched in order, so if two shared a name the first would
// win.
const ScriptCommandRow* findScriptCommand(std::string_view name) {
  for (const ScriptCommandRow& row : kCommands) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

// Lays out usage and help in two columns. "  run SECONDS" has 13 characters and gets 14 spaces to
// reach column 27. The usage of `drive-route` has 27, so its help starts on the next line. A usage
// of 25 is the longest that still shares a line, which leaves at least two spaces between the
// columns.
std::string scriptCommandHelp() {
  constexpr std::size_t kColumn = 27;  // where the help texts start
  const std::string indent(kColumn, ' ');
  std::string text;
  for (const ScriptCommandRow& row : kCommands) {
    std::string usage = "  " + std::string(row.name);
    // Rows without arguments have an empty usage and get no trailing space. The pointer is read
    // directly, so a row must set usage to "" and not leave it null.
    if (*row.usage) usage += std::string(" ") + row.usage;
    // A usage too long for its column has its help on the next line.
    text += usage.size() + 1 < kColumn ? usage + std::string(kColumn - usage.size(), ' ')
                                       : usage + "\n" + indent;
    // Copied one character at a time so that each newline inside a help text is followed by the
    // indent, which keeps its further lines under the first.
    for (const char* c = row.help; *c; ++c) {
      text += *c;
      if (*c == '\n') text += indent;
    }
    text += "\n";
  }
  return text;
}

}  // namespace app
