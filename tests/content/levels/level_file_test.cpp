// The level files: the shipped ones read cleanly, broken ones are refused
// field by field with a line naming the file and the field, and what is left
// still builds a level that can be finished.

#include "content/levels/level_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "content/game_content.h"
#include "content/levels/level_fixture.h"
#include "content/levels/level_scene.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage/temp_folder.h"
#include "gameplay/trigger_work.h"

namespace content {
namespace {

using Json = nlohmann::json;
using game::CurrentMode;

// Either kind counts, since a level may end at a finish or by attaching the trolley. An empty
// trigger list gives false.
bool hasGoal(const LevelSpec& level) {
  return std::any_of(level.triggers.begin(), level.triggers.end(), [](const TriggerSpec& t) {
    return t.kind == game::TriggerType::Finish || t.kind == game::TriggerType::AttachTrolly;
  });
}

// The goal volumes a built level scene holds.
int goalsIn(engine::Scene& scene) {
  int count = 0;
  for (const auto& root : scene.roots()) {
    for (auto* trigger : root->getComponentsInChildren<game::TriggerWork>(true)) {
      // The comparison adds 0 or 1, and a trigger has a single kind, so none is counted twice.
      count += trigger->triggerType == game::TriggerType::Finish ||
               trigger->triggerType == game::TriggerType::AttachTrolly;
    }
  }
  return count;
}

// Builds the level into a scene of its own engine, as its build position would.
void expectBuilds(const LevelSpec& level) {
  // Declared inside the function, so the engine and the build callback, which holds the level by
  // reference, are gone before the caller's level is.
  engine::Engine engine;
  engine.addSceneToBuild("Level",
                         [&level](engine::Scene& scene) { buildLevelScene(scene, level); });
  // A failed ASSERT leaves only this helper, not the test that called it; it keeps the goal count
  // from reading a scene that did not load.
  ASSERT_TRUE(engine.loadFirstScene("Level"));
  // Runs one frame of the new scene before its goals are counted.
  engine.tick(1.0 / 30);
  EXPECT_GE(goalsIn(engine.activeScene()), 1) << level.name;
}

class ShippedLevelTest : public ::testing::TestWithParam<test::LevelCase> {};

TEST_P(ShippedLevelTest, ReadsWithoutAnErrorAndBuilds) {
  const auto [mode, number] = GetParam();
  // Has to exist before loadLevel runs, or the lines logged while reading would be missed.
  engine::LogCapture capture;
  const LevelSpec level = loadLevel(assetsDir(), mode, number);
  for (const auto& line : capture.lines()) {
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    EXPECT_NE(line.level, engine::LogLevel::Warning) << line.text;
  }
  // The log check alone would not notice a practice track: a level that is not designed yet loads
  // one without logging anything, and it has a name and a goal too.
  EXPECT_FALSE(level.placeholder);
  EXPECT_EQ(level.file, levelFile(assetsDir(), mode, number).string());
  EXPECT_FALSE(level.name.empty());
  // Two points are the least that give the route a direction and a length.
  EXPECT_GE(level.route.size(), 2u);
  EXPECT_TRUE(hasGoal(level));
  expectBuilds(level);
}

INSTANTIATE_TEST_SUITE_P(Designed, ShippedLevelTest, ::testing::ValuesIn(test::designedLevels()),
                         [](const auto& info) { return test::caseName(info.param); });

// Every career and cargo level has its file, so none of them drops out of the
// level tests above or is played as the practice track.
TEST(LevelFileTest, EveryCareerAndCargoLevelHasItsFile) {
  for (CurrentMode mode : {CurrentMode::CarrerMode, CurrentMode::CargoMode}) {
    // EXPECT inside the loop lets one run list all the missing files by mode and number, instead
    // of stopping at the first.
    for (int n = 1; n <= kLevelsPerMode; ++n) {
      EXPECT_TRUE(std::filesystem::exists(levelFile(assetsDir(), mode, n)))
          << modeTitle(mode) << " " << n;
    }
  }
}

TEST(LevelFileTest, LevelsWithoutAFileArePracticeTracksNamedAsComingSoon) {
  engine::test_support::TempFolder empty;
  // One capture serves the whole test, so the check for an empty log has to come before cargo
  // level 3 is loaded, which does log an error.
  engine::LogCapture capture;
  // The same empty folder serves both halves; the level number decides the outcome. Number 12 is
  // quiet and gets the coming-soon name, number 3 further down is reported as an error.
  const LevelSpec later = loadLevel(empty.path(), CurrentMode::CarrerMode, 12);
  EXPECT_TRUE(capture.lines().empty()) << "a level that is not designed yet is no error";
  EXPECT_TRUE(later.placeholder);
  EXPECT_EQ(later.name, "Career Level 12 (coming soon)");
  EXPECT_EQ(loadLevel(empty.path(), CurrentMode::ParkingMode, 30).name,
            "Parking Level 30 (coming soon)");
  expectBuilds(later);

  // A designed level whose file is gone is an error, and the practice track stands in.
  const LevelSpec missing = loadLevel(empty.path(), CurrentMode::CargoMode, 3);
  EXPECT_TRUE(capture.contains("cargo/3.json: cannot be read", engine::LogLevel::Error));
  EXPECT_TRUE(missing.placeholder);
  EXPECT_TRUE(hasGoal(missing));
}

TEST(LevelFileTest, ScenePositionsFollowTheModeAndNumber) {
  // Thirty scenes per mode follow one another from position 5, so career level n sits at 4 + n,
  // cargo at 34 + n and parking at 64 + n: parking 30 gives 94.
  const struct {
    CurrentMode mode;
    int number;
    int position;
    const char* scene;
  } cases[] = {
      {CurrentMode::CarrerMode, 1, 5, "CareerLevel1"},
      {CurrentMode::CarrerMode, 30, 34, "CareerLevel30"},
      {CurrentMode::CargoMode, 1, 35, "CargoLevel1"},
      {CurrentMode::ParkingMode, 1, 65, "ParkingLevel1"},
      {CurrentMode::ParkingMode, 30, 94, "ParkingLevel30"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(levelBuildIndex(c.mode, c.number), c.position) << c.scene;
    EXPECT_EQ(levelSceneName(c.mode, c.number), c.scene);
  }
}

// --- Broken files ---

// A small level that reads cleanly; each case breaks one thing in it.
Json goodLevel() {
  // The broken cases address entries by index and rely on these values: triggers[0] is the coin
  // and triggers[1] the only finish, waypoint 1 carries the speed and ends the route at z 60, and
  // the time is 1:30. Reordering or changing them means changing the cases as well.
  return Json::parse(R"({
    "name": "Test Track",
    "objective": "Drive to the finish.",
    "time": {"minutes": 1, "seconds": 30},
    "weather": {"rain": true, "wind": false, "thunder": false},
    "trolley": {"enabled": true, "load": "Barrels"},
    "spawn": {"position": [0, 1.25, 0], "yaw": 0},
    "route": {"cruiseSpeed": 40, "waypoints": [
      {"position": [0, 0, 30]}, {"position": [0, 0, 60], "speed": 20}]},
    "roads": [{"points": [[0, 0, -10], [0, 0, 80]], "width": 8}],
    "props": [{"kind": "tree", "position": [8, 0, 20]}],
    "triggers": [
      {"kind": "Coins", "position": [0, 0, 20]},
      {"kind": "Finish", "position": [0, 0, 55], "size": [9, 5, 2]}],
    "speedBumps": [{"position": [0, 0, 40], "width": 8}],
    "tutorial": [{"text": "Hello", "cue": {"position": [0, 0, 10]}}]
  })");
}

// One way to damage the good level, with the error it must cause and the state the loaded level
// must then be in.
struct BrokenCase {
  const char* name;
  // Edits a fresh copy of the good level in place. It may also replace the whole document, as
  // notJson does with a plain string.
  std::function<void(Json&)> breakIt;
  // Searched for as a plain substring of the error lines. The quotes and the full path with its
  // index keep it from matching some other field's line.
  const char* field;  // what the error line names
  // Sees the level after loading, so it tests the fallback value or the dropped entry rather than
  // the file.
  std::function<void(const LevelSpec&)> check;
};
// Test names and failures show the case, not its bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenLevelTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenLevelTest, TheLineNamesFileAndFieldAndTheLevelStillBuilds) {
  engine::test_support::TempFolder folder;
  const std::filesystem::path file = folder.path() / "7.json";
  Json level = goodLevel();
  GetParam().breakIt(level);
  // The stream is a temporary that closes at the end of this statement, so the text is fully
  // written before the loader opens the file.
  std::ofstream(file) << level.dump(2);

  engine::LogCapture capture;
  const LevelSpec spec = loadLevelFile(file, CurrentMode::CarrerMode, 7);
  // One matching line is enough, because a single break may cause several errors. Each error line
  // must still name the file.
  bool named = false;
  for (const auto& line : capture.lines()) {
    if (line.level != engine::LogLevel::Error) continue;
    EXPECT_THAT(line.text, ::testing::HasSubstr(file.string()));
    named = named || line.text.find(GetParam().field) != std::string::npos;
  }
  EXPECT_TRUE(named) << "no error line names '" << GetParam().field << "'";
  GetParam().check(spec);
  // These checks run for every case, including those that remove the finish, the waypoints or the
  // whole object: whatever is lost, the loader must put in a goal and at least two route points.
  EXPECT_TRUE(hasGoal(spec));
  EXPECT_GE(spec.route.size(), 2u);
  expectBuilds(spec);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, BrokenLevelTest,
    ::testing::Values(
        BrokenCase{"missingName", [](Json& j) { j.erase("name"); }, "'name' is missing",
                   [](const LevelSpec& s) { EXPECT_EQ(s.name, "Career Level 7"); }},
        BrokenCase{"minutesAsText", [](Json& j) { j["time"]["minutes"] = "one"; }, "'time.minutes'",
                   [](const LevelSpec& s) { EXPECT_EQ(s.timeLimitSeconds(), 3 * 60 + 30); }},
        BrokenCase{"noTimeAtAll",
                   [](Json& j) {
                     // Both parts are valid numbers, but four seconds in all is too short, so the
                     // whole time is replaced by 180 s. In minutesAsText only the bad part falls
                     // back: 3 minutes plus the file's own 30 s give 210.
                     j["time"]["minutes"] = 0;
                     j["time"]["seconds"] = 4;
                   },
                   "'time' must allow",
                   [](const LevelSpec& s) { EXPECT_EQ(s.timeLimitSeconds(), 180); }},
        BrokenCase{"rainAsNumber", [](Json& j) { j["weather"]["rain"] = 1; }, "'weather.rain'",
                   [](const LevelSpec& s) { EXPECT_FALSE(s.rain); }},
        BrokenCase{"unknownLoad", [](Json& j) { j["trolley"]["load"] = "Gold"; }, "'trolley.load'",
                   [](const LevelSpec& s) {
                     // Only the load is refused; the trolley stays switched on without one.
                     EXPECT_TRUE(s.trolley);
                     EXPECT_EQ(s.load, game::PropsType::None);
                   }},
        BrokenCase{"shortSpawn",
                   [](Json& j) {
                     // The braces make a JSON array of two numbers, one short of a position.
                     j["spawn"]["position"] = {0, 1};
                   },
                   "'spawn.position'",
                   [](const LevelSpec& s) {
                     // Exact comparison works here because 1.25 has an exact float value.
                     EXPECT_EQ(s.spawn.position, (engine::Vec3{0, 1.25f, 0}));
                   }},
        BrokenCase{"negativeSpeed", [](Json& j) { j["route"]["waypoints"][1]["speed"] = -5; },
                   "'route.waypoints[1].speed'",
                   [](const LevelSpec& s) { EXPECT_EQ(s.route[1].speed, 0); }},
        BrokenCase{"noWaypoints", [](Json& j) { j["route"]["waypoints"] = Json::array(); },
                   "'route' has no usable waypoints", [](const LevelSpec&) {}},
        BrokenCase{"roadOfOnePoint",
                   [](Json& j) {
                     // The inner braces are one point of three coordinates. A single point gives
                     // no stretch to build, so the road is dropped rather than repaired.
                     j["roads"][0]["points"] = {{0, 0, 0}};
                   },
                   "'roads[0]' needs at least two",
                   [](const LevelSpec& s) { EXPECT_TRUE(s.roads.empty()); }},
        BrokenCase{"unknownProp", [](Json& j) { j["props"][0]["kind"] = "castle"; },
                   "'props[0].kind'", [](const LevelSpec& s) { EXPECT_TRUE(s.props.empty()); }},
        BrokenCase{"unknownTrigger", [](Json& j) { j["triggers"][0]["kind"] = "Lava"; },
                   "'triggers[0].kind'",
                   [](const LevelSpec& s) { EXPECT_EQ(s.triggers.size(), 1u); }},
        BrokenCase{"flatTrigger",
                   [](Json& j) {
                     // Only the height is zero. The trigger is kept and given a usable height
                     // instead of being dropped, since it is the level's only finish.
                     j["triggers"][1]["size"] = {9, 0, 2};
                   },
                   "'triggers[1].size'",
                   [](const LevelSpec& s) { EXPECT_GT(s.triggers[1].size.y, 0); }},
        BrokenCase{"noFinish", [](Json& j) { j["triggers"].erase(1); }, "'triggers' has no Finish",
                   [](const LevelSpec& s) {
                     // Erasing index 1 leaves only the coin, so the loader adds a finish behind
                     // it. It stands at the last waypoint, z 60, not at the erased trigger's z 55.
                     EXPECT_EQ(s.triggers.back().kind, game::TriggerType::Finish);
                     EXPECT_NEAR(s.triggers.back().position.z, 60, 0.01);
                   }},
        BrokenCase{"stuntKind", [](Json& j) { j["triggers"][0]["kind"] = "CoinsStunt"; },
                   "'triggers[0].kind' names a kind of the stunt levels",
                   [](const LevelSpec& s) { EXPECT_EQ(s.triggers.size(), 1u); }},
        BrokenCase{"tutorialNotText", [](Json& j) { j["tutorial"][0] = 5; }, "'tutorial[0]'",
                   [](const LevelSpec& s) { EXPECT_TRUE(s.tutorial.empty()); }},
        BrokenCase{"notJson", [](Json& j) { j = "just a text"; }, "is not a JSON object",
                   [](const LevelSpec& s) { EXPECT_TRUE(s.placeholder); }}),
    [](const auto& info) { return info.param.name; });

TEST(LevelFileTest, AnUnknownFieldIsAWarningAndChangesNothing) {
  engine::test_support::TempFolder folder;
  const std::filesystem::path file = folder.path() / "1.json";
  Json level = goodLevel();
  // Nested braces whose inner list starts with a string become a JSON object, so this is a
  // misspelt weather block beside the real one. The plain numbers on the next line become an
  // array.
  level["wether"] = {{"rain", true}};
  level["props"][0]["colour"] = {1, 0, 0};
  std::ofstream(file) << level.dump();
  engine::LogCapture capture;
  const LevelSpec spec = loadLevelFile(file, CurrentMode::CarrerMode, 1);
  EXPECT_TRUE(capture.contains("field 'wether' is not part of the level format",
                               engine::LogLevel::Warning));
  EXPECT_TRUE(capture.contains("field 'props[0].colour'", engine::LogLevel::Warning));
  // A field the format does not know must stay a warning; an error here would mean the level was
  // treated as broken.
  for (const auto& line : capture.lines())
    EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
  // From here on the file's own values must come through, not the fallbacks: 1:30 gives 90 s, and
  // waypoint 1 keeps its speed of 20.
  EXPECT_EQ(spec.name, "Test Track");
  EXPECT_EQ(spec.timeLimitSeconds(), 90);
  EXPECT_TRUE(spec.rain);
  EXPECT_EQ(spec.load, game::PropsType::Barrels);
  EXPECT_EQ(spec.route[1].speed, 20);
  // ASSERT, because the next line reads element 0.
  ASSERT_EQ(spec.tutorial.size(), 1u);
  EXPECT_TRUE(spec.tutorial[0].cue.has_value());
}

}  // namespace
}  // namespace content
