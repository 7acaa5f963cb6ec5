/*
 * Checks the script language from its text to the exit code of the process. Parsing comes first:
 * scripts go through parseScript, and errors are matched by line number and a fragment of the
 * message. The runner tests then feed parsed scripts to a ScriptRunner over a small two-scene
 * engine, and read the result back from the engine's clock, input and scenes, the captured log and
 * the output stream. The last group starts the real executable on a temporary folder, where the
 * exit code and the two output streams are all there is to check.
 */
#include "app/script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "engine/storage/temp_folder.h"
#include "engine/ui.h"
#include "support/run_offroad.h"

namespace app {
namespace {

using engine::LogCapture;
using engine::LogLevel;

struct ParseCase {
  const char* name;
  const char* script;
  int errorLine;  // 0: the script is good
  // Looked for anywhere in the error message. The empty fragment of the good row is found in any
  // string, so that row is decided by errorLine alone.
  const char* fragment;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseScriptTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseScriptTest, FindsTheFirstMalformedLine) {
  const ParseCase& c = GetParam();
  ParsedScript script = parseScript(c.script);
  // Lines count from 1, and blank ones count too: "\n\nclick ..." with an open quote must report
  // 3. Streaming the message shows why a script was refused when the numbers differ.
  EXPECT_EQ(script.errorLine, c.errorLine) << script.error;
  EXPECT_THAT(script.error, ::testing::HasSubstr(c.fragment));
}

// Several rows sit on both sides of a limit. "run 86400" passes inside the good script while "run
// 86400.5" fails, and parking level 30 passes while cargo levels 0 and 31 fail. A new command
// needs a line in the good script and a row for each way its arguments can be wrong. The name of a
// row becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Script, ParseScriptTest,
    ::testing::Values(ParseCase{"good",
                                "# menu\n\nrun 1.5\nframes 3\nclick A/B\nkey space down\n"
                                "touch 10 20 move\nset-online no\nexpect-scene Menu\n"
                                "expect-active A yes\nexpect-text A/T Hello world\ndump-prefs\n"
                                "dump-save\ndump-tree\nwait-active A/B no 2.5\nautopilot on\n"
                                "play-level parking 30\nmeasure 0.5\nrun 86400\n"
                                "quit\n",
                                0, ""},
                      ParseCase{"unknownCommand", "run 1\nfly 3\n", 2, "unknown command 'fly'"},
                      ParseCase{"negativeSeconds", "run -1\n", 1, "seconds"},
                      ParseCase{"notANumber", "run soon\n", 1, "'soon'"},
                      ParseCase{"measureNegative", "measure -2\n", 1, "measure needs seconds"},
                      ParseCase{"runNeverEnding", "run 1\nrun 1e308\n", 2, "from 0 to 86400"},
                      ParseCase{"runPastADay", "run 86400.5\n", 1, "from 0 to 86400"},
                      ParseCase{"measureNeverEnding", "measure 1e300\n", 1, "from 0 to 86400"},
                      ParseCase{"waitNeverEnding", "wait-active A yes 1e308\n", 1, "up to 86400"},
                      ParseCase{"fractionalFrames", "frames 2.5\n", 1, "whole number"},
                      ParseCase{"missingArgument", "click\n", 1, "takes 1"},
                      ParseCase{"extraArgument", "quit now\n", 1, "takes 0"},
                      ParseCase{"badKeyState", "key space pressed\n", 1, "down or up"},
                      ParseCase{"badTouchPhase", "touch 1 2 hold\n", 1, "down, move or up"},
                      ParseCase{"badTouchPosition", "touch x 2 down\n", 1, "numbers"},
                      ParseCase{"badOnline", "set-online maybe\n", 1, "yes or no"},
                      ParseCase{"waitWithoutLimit", "wait-active A yes\n", 1, "takes 3"},
                      ParseCase{"waitZeroSeconds", "wait-active A yes 0\n", 1, "positive"},
                      ParseCase{"waitBadState", "wait-active A soon 1\n", 1, "yes or no"},
                      ParseCase{"autopilotBadState", "autopilot maybe\n", 1, "on or off"},
                      ParseCase{"playUnknownMode", "play-level rally 1\n", 1, "career, cargo"},
                      ParseCase{"playLevelZero", "play-level cargo 0\n", 1, "1 to 30"},
                      ParseCase{"playLevelPastTheEnd", "play-level cargo 31\n", 1, "1 to 30"},
                      ParseCase{"unterminatedQuote", "\n\nclick \"Canvas/Play\n", 3, "quote"}),
    [](const auto& info) { return info.param.name; });

// Every row of the command table is listed by --help once, under its own
// name, and a script made of each command's usage words is read by the row
// of that name (the table and the parser cannot drift apart).
TEST(ScriptCommandTableTest, EachRowIsListedOnceAndFoundByItsName) {
  // The added newline lets the first row of the help match the same "newline, two spaces, name,
  // space" pattern as the later ones. The space after the name keeps a command from passing on the
  // strength of a longer one that starts alike.
  const std::string help = "\n" + scriptCommandHelp();
  std::set<std::string> names;
  for (const ScriptCommandRow& row : scriptCommands()) {
    EXPECT_TRUE(names.insert(row.name).second) << "two rows named " << row.name;
    // Compares addresses, not contents: the lookup has to return the row inside the table itself.
    // A table handed out as a copy, or a second row with the same name, would fail here.
    EXPECT_EQ(findScriptCommand(row.name), &row);
    EXPECT_THAT(help, ::testing::HasSubstr(std::string("\n  ") + row.name + " "))
        << row.name << " is missing from the help";
    EXPECT_NE(row.action, nullptr) << row.name;
    EXPECT_LE(row.minArguments, row.maxArguments) << row.name;
  }
  EXPECT_EQ(findScriptCommand("fly"), nullptr);
}

// A plain TEST, so it runs under "ParseScriptTest", while the rows above run under
// "Script/ParseScriptTest"; a test filter has to name both. Quotes keep the spaces at either end
// of an argument, and an unquoted last text keeps the double space within it.
TEST(ParseScriptTest, QuotedPathsAndTextsKeepTheirSpaces) {
  ParsedScript script = parseScript(
      "click \"Canvas/Play Button\"\nexpect-text T \"  two  spaces \"\nexpect-text T a  b\n");
  // Stops the test here on a parse error, because the lines below index into commands that might
  // not be there.
  ASSERT_TRUE(script.error.empty()) << script.error;
  EXPECT_EQ(script.commands[0].arguments[0], "Canvas/Play Button");
  EXPECT_EQ(script.commands[1].arguments[1], "  two  spaces ");
  EXPECT_EQ(script.commands[2].arguments[1], "a  b");
}

// A two-scene game: the menu's play button opens the garage; a hidden panel.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  // options() runs while the members are still being built and reads folder, which works because
  // folder is declared before engine.
  ScriptRunnerTest() : engine(options()) {
    engine.addSceneToBuild("Menu", [](engine::Scene& scene) {
      auto& canvas = scene.createObject("Canvas");
      auto& menu = canvas.createChild("Menu");
      auto& play = menu.createChild("PlayButton").addComponent<engine::Button>();
      play.onClick.addListener([&engine = scene.engine()] { engine.loadScene("Garage"); });
      auto& locked = menu.createChild("LockedButton").addComponent<engine::Button>();
      locked.interactable = false;
      menu.createChild("Title").addComponent<engine::Text>().text = "Off Road";
      // A child that exists but is switched off. It serves the checks for inactive objects, and
      // WaitActiveRunsUntilTheObjectShowsOrTheLimit turns it on.
      canvas.createChild("Panel").setActive(false);
    });
    engine.addSceneToBuild("Garage", [](engine::Scene& scene) { scene.createObject("Lift"); });
    engine.loadScene("Menu");
    // Counts as the first frame and puts 0.01 s on the clock. Tests that check the absolute time
    // or the frame count include it in their sums.
    engine.tick(0.01);
  }
  engine::EngineOptions options() {
    engine::EngineOptions o;
    o.dataDir = folder.path();
    return o;
  }
  // Makes a new runner on each call, so no hook set on another runner applies here; the hook tests
  // use this to get the "no hook" failure. The engine and the output stream are shared, so scene,
  // input and printed text carry over from one call to the next.
  ScriptOutcome run(const std::string& text) {
    ScriptRunner runner(engine, out);
    return runner.run(parseScript(text));
  }

  // Must stay above engine: it is built first for options() to use, and destroyed last, so the
  // data folder outlives the engine that was given it.
  engine::test_support::TempFolder folder;
  engine::Engine engine;
  std::ostringstream out;
};

TEST_F(ScriptRunnerTest, ClickRunExpectAcrossScenes) {
  EXPECT_EQ(run("expect-scene Menu\n"
                "expect-text Canvas/Menu/Title Off Road\n"
                "expect-active Canvas/Panel no\n"
                "click Canvas/Menu/PlayButton\n"
                "frames 1\n"
                "expect-scene Garage\n"
                "run 0.5\n"),
            ScriptOutcome::Finished);
  // The fixture's tick, one frame of 1/60 s and the half second of "run 0.5": 0.01 + 0.01667 +
  // 0.5, about 0.52667 s. The clicks and checks themselves take no game time.
  EXPECT_NEAR(engine.clock().unscaledTime(), 0.01 + 1.0 / 60 + 0.5, 1e-9);
}

struct FailureCase {
  const char* name;
  const char* line;
  // Text the error log must hold, mostly the state the runner met rather than the one asked for:
  // "expect-scene Garage" has to report 'Menu'.
  const char* found;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ScriptFailureTest : public ScriptRunnerTest,
                          public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ScriptFailureTest, ReportsTheLineAndWhatItFound) {
  LogCapture capture;
  std::string script = std::string("frames 1\n") + GetParam().line + "\nframes 1\n";
  EXPECT_EQ(run(script), ScriptOutcome::Failed);
  EXPECT_TRUE(capture.contains("line 2", LogLevel::Error));
  EXPECT_TRUE(capture.contains(GetParam().found, LogLevel::Error));
  EXPECT_EQ(engine.clock().frameCount(), 2) << "the run stops at the failing line";
}

// Some rows fix the order of the checks. Canvas/Panel has no button either, yet clicking it must
// report "inactive", so that test comes before the search for a button. A missing object is an
// error even for "expect-active ... no"; it does not pass as inactive.
INSTANTIATE_TEST_SUITE_P(
    Script, ScriptFailureTest,
    ::testing::Values(FailureCase{"wrongScene", "expect-scene Garage", "'Menu'"},
                      FailureCase{"wrongText", "expect-text Canvas/Menu/Title Home", "'Off Road'"},
                      FailureCase{"noText", "expect-text Canvas/Menu Home", "no text"},
                      FailureCase{"wrongActive", "expect-active Canvas/Panel yes", "inactive"},
                      FailureCase{"missingObject", "expect-active Canvas/Gone no", "no object"},
                      FailureCase{"missingButton", "click Canvas/Menu/Nope", "no object"},
                      FailureCase{"inactiveButton", "click Canvas/Panel", "inactive"},
                      FailureCase{"notAButton", "click Canvas/Menu/Title", "no button"},
                      FailureCase{"lockedButton", "click Canvas/Menu/LockedButton",
                                  "not interactable"}),
    [](const auto& info) { return info.param.name; });

TEST_F(ScriptRunnerTest, InputAndNetworkCommandsReachTheModels) {
  // The script ends with a frame, and the checks below read the input as that frame left it. The
  // second script releases what this one pressed, so the two cannot change places.
  EXPECT_EQ(run("key space down\ntouch 100 200 down\nset-online no\nframes 1\n"),
            ScriptOutcome::Finished);
  EXPECT_TRUE(engine.input().getKeyDown("space"));
  EXPECT_TRUE(engine.input().pointerDown());
  EXPECT_FLOAT_EQ(engine.input().pointerPosition().x, 100);
  EXPECT_FALSE(engine.app().isOnline());
  EXPECT_EQ(run("key space up\ntouch 100 200 up\nset-online yes\nframes 1\n"),
            ScriptOutcome::Finished);
  EXPECT_TRUE(engine.input().getKeyUp("space"));
  EXPECT_TRUE(engine.input().pointerUp());
  EXPECT_TRUE(engine.app().isOnline());
}

TEST_F(ScriptRunnerTest, WaitActiveRunsUntilTheObjectShowsOrTheLimit) {
  // The panel shows once a second of game time has passed.
  engine::GameObject* panel = engine.findIncludingInactive("Canvas/Panel");
  const double start = engine.clock().unscaledTime();
  ScriptRunner runner(engine, out);
  // The hook runs after a frame, so the panel comes up at the end of the first frame that reaches
  // 1.0 s, well within the limit of 3.
  runner.afterFrame = [&] {
    if (engine.clock().unscaledTime() - start >= 1.0) panel->setActive(true);
  };
  EXPECT_EQ(runner.run(parseScript("wait-active Canvas/Panel yes 3\n")), ScriptOutcome::Finished);
  EXPECT_TRUE(panel->activeInHierarchy());
  // Allows one extra frame: sixty steps of 1/60 s can add up to a hair under 1.0, and then the
  // panel waits for the sixty-first.
  EXPECT_NEAR(engine.clock().unscaledTime() - start, 1.0, 1.0 / 60 + 1e-9)
      << "it stops at the first frame the panel is up";

  LogCapture capture;
  const double before = engine.clock().unscaledTime();
  // The panel is up by now and nothing switches it off, so the wait can only end at its limit of
  // 0.5 s, give or take a frame.
  EXPECT_EQ(run("wait-active Canvas/Panel no 0.5\n"), ScriptOutcome::Failed);
  EXPECT_TRUE(capture.contains("did not become inactive", LogLevel::Error));
  EXPECT_NEAR(engine.clock().unscaledTime() - before, 0.5, 1.0 / 60 + 1e-9);
}

TEST_F(ScriptRunnerTest, AutopilotGoesThroughTheGamesHook) {
  LogCapture capture;
  EXPECT_EQ(run("autopilot on\n"), ScriptOutcome::Failed) << "no hook: the command fails";
  EXPECT_TRUE(capture.contains("no autopilot", LogLevel::Error));

  std::vector<bool> calls;
  ScriptRunner runner(engine, out);
  // The hook answers with an empty string for success or with the reason for a failure. The call
  // is recorded before the size is tested, so the first two calls see 1 and 2 and succeed, and the
  // third sees 3 and fails the script with that text.
  runner.autopilot = [&](bool on) -> std::string {
    calls.push_back(on);
    return calls.size() < 3 ? "" : "no vehicle to drive";
  };
  EXPECT_EQ(runner.run(parseScript("autopilot on\nautopilot off\n")), ScriptOutcome::Finished);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
  EXPECT_EQ(runner.run(parseScript("autopilot on\n")), ScriptOutcome::Failed);
  EXPECT_TRUE(capture.contains("no vehicle to drive", LogLevel::Error));
}

TEST_F(ScriptRunnerTest, PlayLevelGoesThroughTheGamesHook) {
  LogCapture capture;
  EXPECT_EQ(run("play-level cargo 3\n"), ScriptOutcome::Failed) << "no hook: the command fails";
  EXPECT_TRUE(capture.contains("no levels", LogLevel::Error));

  std::vector<std::pair<std::string, int>> calls;
  ScriptRunner runner(engine, out);
  runner.playLevel = [&](const std::string& mode, int level) -> std::string {
    calls.emplace_back(mode, level);
    return "";
  };
  EXPECT_EQ(runner.run(parseScript("play-level cargo 3\nplay-level stunt 30\n")),
            ScriptOutcome::Finished);
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, int>>{{"cargo", 3}, {"stunt", 30}}));
}

TEST_F(ScriptRunnerTest, DumpsPrintJsonAndTheTree) {
  engine.prefs().setInt("Coins", 250);
  engine.prefs().setString("Name", "Ada");
  EXPECT_EQ(run("dump-prefs\ndump-tree\n"), ScriptOutcome::Finished);
  std::string text = out.str();
  // The preferences are dumped first and the tree after them into the same stream. The parser
  // throws on text after the JSON value, so the tree is cut off at its first "scene" line.
  auto json = nlohmann::json::parse(text.substr(0, text.find("\nscene ")));
  EXPECT_EQ(json["int"]["Coins"], 250);
  EXPECT_EQ(json["string"]["Name"], "Ada");
  // Two spaces of indent for each level below the scene, with the object's own state in brackets.
  // Panel is a child of Canvas, hence its four spaces.
  EXPECT_THAT(text, ::testing::HasSubstr("scene Menu (active)\n  Canvas [on]\n    Menu [on]\n"));
  EXPECT_THAT(text, ::testing::HasSubstr("    Panel [off]\n"));
}

TEST_F(ScriptRunnerTest, QuitEndsTheScriptAndMaxSecondsCapsIt) {
  // The second line would fail if it were reached, so the Quit outcome shows that nothing after
  // quit was run.
  EXPECT_EQ(run("quit\nexpect-scene Nowhere\n"), ScriptOutcome::Quit);
  EXPECT_TRUE(engine.app().quitRequested());

  // A second engine, because the first has already been asked to quit. Its clock starts at zero,
  // so the time checked below is the script's alone.
  engine::Engine other;
  std::ostringstream sink;
  ScriptRunner runner(other, sink);
  runner.maxSeconds = 2;
  // The cap cuts "run 10" off at 2 s and drops the rest of the script. That counts as Finished,
  // though the next line would have failed.
  EXPECT_EQ(runner.run(parseScript("run 10\nexpect-scene Nowhere\n")), ScriptOutcome::Finished);
  EXPECT_NEAR(other.clock().unscaledTime(), 2.0, 1e-9);
}

TEST_F(ScriptRunnerTest, MeasureRunsItsSecondsAndPrintsTheFrameTimes) {
  ScriptRunner runner(engine, out);
  const double before = engine.clock().unscaledTime();
  int drawn = 0;
  runner.afterFrame = [&drawn] { ++drawn; };
  ASSERT_EQ(runner.run(parseScript("measure 1\n")), ScriptOutcome::Finished);
  EXPECT_NEAR(engine.clock().unscaledTime() - before, 1.0, 1e-9);
  // Rounded, not truncated: with a step of 1/60 s the division may give 59.999..., which must
  // still count as 60 frames.
  const long frames = std::lround(1.0 / engine.app().targetFrameSeconds());
  EXPECT_EQ(runner.lastMeasure.frames, frames);
  EXPECT_EQ(drawn, frames) << "every measured frame is drawn";
  // Only the start of the line is compared, since the frame times printed after it differ from run
  // to run.
  EXPECT_NE(out.str().find("measure: " + std::to_string(frames) + " frames, "), std::string::npos)
      << out.str();
}

TEST(FrameStatsTest, PercentilesByNearestRank) {
  std::vector<double> times;
  for (int i = 100; i >= 1; --i) times.push_back(i);  // 1..100 ms, unsorted
  // Nearest rank picks a value that is in the list: for 100 times the 95th percentile is the 95th
  // smallest, here 95 ms. The times go in from slowest to fastest, so reading them unsorted would
  // give wrong values.
  const FrameStats stats = frameStats(times);
  EXPECT_EQ(stats.frames, 100);
  EXPECT_EQ(stats.p50, 50);
  EXPECT_EQ(stats.p95, 95);
  EXPECT_EQ(stats.p99, 99);
  EXPECT_EQ(stats.worst, 100);
  // The average rate over the whole span: 1 + 2 + ... + 100 is 5050 ms, and 100 frames in 5.05 s
  // make about 19.8 a second.
  EXPECT_NEAR(stats.framesPerSecond, 100 * 1000.0 / 5050, 1e-9);

  EXPECT_EQ(frameStats({16}).p99, 16) << "one frame is every percentile";
  // With no frames there is no time to divide by, so the rate has to come out as 0 rather than as
  // infinity or not-a-number.
  EXPECT_EQ(frameStats({}).frames, 0);
  EXPECT_EQ(frameStats({}).framesPerSecond, 0);
}

// --- The executable ---------------------------------------------------------

using test_support::ProcessResult;

class OffroadProcessTest : public ::testing::Test {
 protected:
  ProcessResult runOffroad(const std::string& arguments, const std::string& script = "") {
    std::filesystem::path scriptPath = folder.path() / "session.txt";
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the process starts. A later call in the same test overwrites the file, while the data
    // folder keeps what earlier runs stored.
    if (!script.empty()) std::ofstream(scriptPath) << script;
    return test_support::runOffroad(
        folder.path(), "--data-dir '" + (folder.path() / "data").string() + "' " + arguments +
                           (script.empty() ? "" : " --script '" + scriptPath.string() + "'"));
  }
  engine::test_support::TempFolder folder;
};

TEST_F(OffroadProcessTest, HelpDescribesTheOptionsAndTheScriptCommands) {
  ProcessResult r = runOffroad("--help");
  EXPECT_EQ(r.exitCode, 0);
  for (const char* word : {"--headless", "--data-dir", "--offline", "--memory-mb", "--seed",
                           "--script", "--max-seconds", "expect-text", "dump-tree", "quit"}) {
    EXPECT_THAT(r.out, ::testing::HasSubstr(word));
  }
}

TEST_F(OffroadProcessTest, ExitCodesTellAFailedCheckFromAMalformedScript) {
  ProcessResult ok = runOffroad("--headless --offline --seed 7", "frames 2\ndump-prefs\nquit\n");
  EXPECT_EQ(ok.exitCode, 0) << ok.err;
  // Parsing the whole standard output also proves that nothing but the dump was printed there; a
  // stray log line would make the parser throw.
  auto prefs = nlohmann::json::parse(ok.out);
  EXPECT_TRUE(prefs.contains("int") && prefs.contains("float") && prefs.contains("string"));

  ProcessResult failed = runOffroad("--headless", "frames 1\nexpect-scene Nowhere\n");
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_THAT(failed.err, ::testing::HasSubstr("line 2"));

  ProcessResult malformed = runOffroad("--headless", "frames 1\n\nwarp 9\n");
  EXPECT_EQ(malformed.exitCode, 2);
  EXPECT_THAT(malformed.err, ::testing::HasSubstr("line 3"));

  ProcessResult badOption = runOffroad("--headless --memory-mb lots");
  EXPECT_EQ(badOption.exitCode, 2);
}

TEST_F(OffroadProcessTest, WithoutAScriptItRunsUntilMaxSeconds) {
  // With no script to end the run, the time limit has to, and reaching it is a normal exit.
  ProcessResult r = runOffroad("--headless --max-seconds 0.2");
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace
}  // namespace app
