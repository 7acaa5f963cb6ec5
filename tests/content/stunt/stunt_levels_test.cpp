// The stunt level files: the shipped levels as the game reads them, what
// bad files turn into, the drive routes, and the assembly of a level.

#include "content/stunt/stunt_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content/stunt/stunt_library.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/physics.h"

namespace content {
namespace {

using engine::LogLevel;
using engine::Vec3;
using P = stunt::PieceSizes;

// The path is built from a compile-time macro naming the source tree, so the tests read the real
// asset files there and not copies made for the test.
std::filesystem::path shippedAssets() {
  return std::filesystem::path(OFFROAD_SOURCE_DIR) / "assets";
}

// Instances per template name.
std::map<std::string, std::size_t> piecesOf(const game::LevelDataHandler& level) {
  // Counts are summed by template name, so a template split over several entries ends up in one
  // number. Two levels can therefore be compared with == on these maps even if their entries are
  // grouped differently, but places and order are not part of that comparison.
  std::map<std::string, std::size_t> pieces;
  for (const game::LevelObjectEntry& entry : level.levelData) {
    // The subscript inserts a zero for a new name before adding, so an entry with an empty
    // position list still leaves its name in the map, with count 0.
    pieces[entry.levelObject->name()] += entry.levelObjectPositions.size();
  }
  return pieces;
}

// Counts captured lines of exactly one severity: asking for warnings does not include errors,
// which is why the level test calls it twice.
int lines(const engine::LogCapture& log, LogLevel level) {
  // Held in one local so that the begin and end iterators below belong to the same container,
  // whether or not lines() hands out a fresh copy.
  const auto all = log.lines();
  return static_cast<int>(
      std::count_if(all.begin(), all.end(), [&](const auto& line) { return line.level == level; }));
}

// --- The shipped levels ---

struct ShippedLevel {
  // One-based, as in the file lookup; it also becomes the test's name suffix, so two rows must not
  // share a number.
  int number;
  // Template names that must occur in the level. Presence is checked and not the count, and pieces
  // beyond these are allowed, so a row need not describe the whole level.
  std::vector<std::string_view> mustHave;  // what the level is about
};
// Test names and failures show the case, not its bytes.
void PrintTo(const ShippedLevel& c, std::ostream* os) { *os << "stunt level " << c.number; }

class ShippedStuntLevelTest : public ::testing::TestWithParam<ShippedLevel> {};

// Runs once per row of the table below. It loads the real file, checks markers, pieces and coins,
// then checks that the separately loaded route agrees with the finish position from the level.
TEST_P(ShippedStuntLevelTest, LoadsCleanlyWithItsPiecesAndMarkers) {
  const ShippedLevel& row = GetParam();
  const std::filesystem::path file = stuntLevelFile(shippedAssets(), row.number);
  // Opened before the load so that the messages of the load end up in it.
  engine::LogCapture log;
  const game::LevelDataHandler level = loadStuntLevel(file, row.number);
  EXPECT_EQ(lines(log, LogLevel::Error), 0);
  EXPECT_EQ(lines(log, LogLevel::Warning), 0);

  const StuntLibrary& library = StuntLibrary::instance();
  // Pointers are compared, not contents: the level has to refer to the library's own marker
  // template and not to a copy of it.
  EXPECT_EQ(level.startPoint, &library.startMarker());
  EXPECT_EQ(level.endPoint, &library.finishMarker());
  EXPECT_TRUE(nearlyEqual(level.startPointPosition, Vec3{}, 1e-3f)) << "under the spawn point";
  EXPECT_FALSE(level.name.empty());
  const auto pieces = piecesOf(level);
  // The map is keyed by std::string with the default ordering, which cannot look up a string_view
  // directly, hence the conversion in the loop.
  for (std::string_view name : row.mustHave) {
    EXPECT_GT(pieces.count(std::string(name)), 0u) << "no " << name;
  }
  // at() throws on an absent key, so the count is checked first; a level without coins then fails
  // this expectation with 0 instead of ending the test with an exception.
  EXPECT_GE(pieces.count("StuntCoin") ? pieces.at("StuntCoin") : 0, 5u) << "coins to collect";
  // The three lists run in parallel: index i in each describes one instance. Code such as
  // longestJump reads them all with the index of the position list, so a shorter rotation or scale
  // list would be read past its end.
  for (const game::LevelObjectEntry& entry : level.levelData) {
    EXPECT_EQ(entry.levelObjectRotations.size(), entry.levelObjectPositions.size());
    EXPECT_EQ(entry.levelObjectScales.size(), entry.levelObjectPositions.size());
  }

  // The route a driver takes ends on the finish pad, past the line.
  const std::vector<kits::Waypoint> route = loadStuntRoute(file);
  // Must stop the test here, because back() on an empty route is undefined.
  ASSERT_GE(route.size(), 2u);
  const Vec3 last = route.back().position;
  // The finish marker is crossed along its own +Z, so turning that axis by the marker's rotation
  // gives the driving direction in the world.
  const Vec3 ahead = level.endPointRotation * Vec3::forward();
  // Signed distance past the finish along the driving direction; a sideways offset adds nothing.
  // With a finish at z 60 facing +Z and a last waypoint at z 70 this is 10, and a waypoint at z 55
  // would give -5.
  const float past = Vec3::dot(last - level.endPointPosition, ahead);
  EXPECT_GT(past, P::kFinishTriggerDepth);
  // The marker's origin lies kFinishPadBack in from the near edge of the pad, so what remains of
  // the pad's length ahead of the origin is the length minus that part. A waypoint beyond it would
  // lead the driver off the pad.
  EXPECT_LT(past, P::kFinishPadLength - P::kFinishPadBack);
}

// The rows are written by hand and are not derived from kStuntLevelCount, so an added level needs
// its own row here to get these checks. The lambda at the end turns the row's number into the test
// name, for example Level7.
INSTANTIATE_TEST_SUITE_P(
    Levels, ShippedStuntLevelTest,
    ::testing::Values(
        ShippedLevel{1, {stunt::kKickerRamp, stunt::kBankedCurveRight}},
        ShippedLevel{2, {stunt::kJumpRamp, stunt::kLandingRamp}},
        ShippedLevel{3, {stunt::kPlank, stunt::kBankedCurveLeft, stunt::kBankedCurveRight}},
        ShippedLevel{4, {stunt::kLoop}}, ShippedLevel{5, {stunt::kJumpRamp, stunt::kLandingRamp}},
        ShippedLevel{6,
                     {stunt::kKickerRamp, stunt::kJumpRamp, stunt::kLandingRamp, stunt::kPlank,
                      stunt::kBankedCurveLeft, stunt::kBankedCurveRight, stunt::kLoop}},
        ShippedLevel{7,
                     {stunt::kKickerRamp, stunt::kJumpRamp, stunt::kLandingRamp,
                      stunt::kBankedCurveLeft, stunt::kBankedCurveRight}},
        ShippedLevel{8, {stunt::kJumpRamp, stunt::kBankedCurveRight}},
        ShippedLevel{9, {stunt::kPlank, stunt::kBankedCurveRight}},
        ShippedLevel{
            10, {stunt::kJumpRamp, stunt::kLandingRamp, stunt::kBankedCurveLeft, stunt::kLoop}},
        ShippedLevel{11, {stunt::kJumpRamp, stunt::kBankedCurveLeft}},
        ShippedLevel{12,
                     {stunt::kJumpRamp, stunt::kLandingRamp, stunt::kBankedCurveLeft,
                      stunt::kBankedCurveRight}},
        ShippedLevel{13, {stunt::kPlank, stunt::kBankedCurveLeft, stunt::kBankedCurveRight}},
        ShippedLevel{14, {stunt::kKickerRamp, stunt::kBankedCurveLeft}},
        ShippedLevel{
            15, {stunt::kJumpRamp, stunt::kLandingRamp, stunt::kBankedCurveRight, stunt::kLoop}},
        ShippedLevel{16, {stunt::kPlank, stunt::kBankedCurveLeft}},
        ShippedLevel{17,
                     {stunt::kJumpRamp, stunt::kLandingRamp, stunt::kBankedCurveLeft,
                      stunt::kBankedCurveRight}},
        ShippedLevel{18, {stunt::kJumpRamp, stunt::kPlank, stunt::kBankedCurveRight}},
        ShippedLevel{19, {stunt::kJumpRamp, stunt::kLandingRamp, stunt::kBankedCurveLeft}},
        ShippedLevel{20, {stunt::kBankedCurveLeft, stunt::kLoop}},
        ShippedLevel{21, {stunt::kKickerRamp, stunt::kBankedCurveLeft, stunt::kBankedCurveRight}},
        ShippedLevel{22, {stunt::kPlank, stunt::kBankedCurveRight}},
        ShippedLevel{23, {stunt::kJumpRamp, stunt::kBankedCurveLeft, stunt::kBankedCurveRight}},
        ShippedLevel{24, {stunt::kJumpRamp, stunt::kLandingRamp, stunt::kBankedCurveRight}},
        ShippedLevel{25,
                     {stunt::kJumpRamp, stunt::kLandingRamp, stunt::kPlank, stunt::kBankedCurveLeft,
                      stunt::kLoop}},
        ShippedLevel{26,
                     {stunt::kKickerRamp, stunt::kJumpRamp, stunt::kLandingRamp, stunt::kPlank,
                      stunt::kBankedCurveRight, stunt::kLoop}},
        ShippedLevel{27,
                     {stunt::kJumpRamp, stunt::kLandingRamp, stunt::kBankedCurveLeft,
                      stunt::kBankedCurveRight}},
        ShippedLevel{28,
                     {stunt::kKickerRamp, stunt::kJumpRamp, stunt::kLandingRamp, stunt::kPlank,
                      stunt::kBankedCurveLeft, stunt::kBankedCurveRight, stunt::kLoop}},
        ShippedLevel{29,
                     {stunt::kJumpRamp, stunt::kLandingRamp, stunt::kPlank, stunt::kBankedCurveLeft,
                      stunt::kLoop}},
        ShippedLevel{30,
                     {stunt::kKickerRamp, stunt::kJumpRamp, stunt::kLandingRamp, stunt::kPlank,
                      stunt::kBankedCurveLeft, stunt::kBankedCurveRight, stunt::kLoop}}),
    [](const auto& info) { return "Level" + std::to_string(info.param.number); });

// The longest gap in a level from a jump ramp's lip to a landing ramp ahead
// of it (metres on the ground plane); 0 without one.
float longestJump(const game::LevelDataHandler& level) {
  // The end of one placed jump ramp: the world point where a vehicle leaves it and the unit
  // direction it is heading.
  struct Lip {
    Vec3 at, along;
  };
  // Lips and landings are gathered from the whole level first, because a landing ramp may stand in
  // an earlier or a later entry than the jump ramp it belongs to.
  std::vector<Lip> lips;
  std::vector<Vec3> landings;
  for (const game::LevelObjectEntry& entry : level.levelData) {
    for (std::size_t i = 0; i < entry.levelObjectPositions.size(); ++i) {
      // Rotation and scale are read with the index of the position, which relies on the three
      // lists being of equal length.
      const Vec3 along = entry.levelObjectRotations[i] * Vec3::forward();
      const Vec3 at = entry.levelObjectPositions[i];
      if (entry.levelObject->name() == stunt::kJumpRamp) {
        // A jump ramp's origin is at the edge a vehicle comes from, so the lip lies one ramp
        // length ahead, stretched by the instance's z scale: with scale 2 it is twice kJumpLength
        // from the origin. The lip's height is left out, since the gap is taken on the ground
        // plane.
        lips.push_back({at + along * (P::kJumpLength * entry.levelObjectScales[i].z), along});
      } else if (entry.levelObject->name() == stunt::kLandingRamp) {
        // A landing ramp's origin is at its high near edge, which is where the gap ends, so no
        // offset is added.
        landings.push_back(at);
      }
    }
  }
  float longest = 0;
  // Lips and landings carry no link to each other, so each lip is tried against each landing and
  // the filter below decides which pairs count.
  for (const Lip& lip : lips) {
    for (Vec3 landing : landings) {
      // Dropping y keeps a difference in height between the two ramps out of the length.
      const Vec3 gap{landing.x - lip.at.x, 0, landing.z - lip.at.z};
      // The positive dot product keeps landings ahead of the lip, and the 60 m cap drops those far
      // along the course. For a lip at z 12 heading along +Z, a landing at z 30 counts with 18 m,
      // one at z 5 is behind (-7), and one at z 80 is 68 m away and ignored.
      if (Vec3::dot(gap, lip.along) > 0 && gap.length() < 60) {
        longest = std::max(longest, gap.length());
      }
    }
  }
  return longest;
}

// Level numbers start at 1 and the vector at 0, so the fifth level is levels[4] and the second is
// levels[1].
TEST(StuntLevelsTest, TheFifthLevelHasTheLongestJump) {
  const std::vector<game::LevelDataHandler> levels = loadStuntLevels(shippedAssets());
  // Has to hold before the fixed indices below are used.
  ASSERT_EQ(levels.size(), static_cast<std::size_t>(kStuntLevelCount));
  const float fifth = longestJump(levels[4]);
  // longestJump gives 0 for a level without a matching pair of ramps, so this also demands that
  // the fifth level has a real jump.
  EXPECT_GT(fifth, 1.5f * longestJump(levels[1])) << "far longer than the platform hops";
  for (const game::LevelDataHandler& level : levels) {
    // The loop passes over the fifth level as well, which equals itself, hence "at most" rather
    // than "less than". A tie with another level is accepted too.
    EXPECT_LE(longestJump(level), fifth) << level.name;
  }
}

// Loads all levels in one call and again one by one; entry n - 1 of the list must match file n in
// name and in pieces per template. Positions are not compared.
TEST(StuntLevelsTest, LoadsEveryLevelInOrder) {
  const std::vector<game::LevelDataHandler> levels = loadStuntLevels(shippedAssets());
  ASSERT_EQ(levels.size(), static_cast<std::size_t>(kStuntLevelCount));
  // A set drops duplicates, so two levels with the same name leave it one short of
  // kStuntLevelCount.
  std::set<std::string> names;
  for (int n = 1; n <= kStuntLevelCount; ++n) {
    const game::LevelDataHandler alone = loadStuntLevel(stuntLevelFile(shippedAssets(), n), n);
    EXPECT_EQ(levels[static_cast<std::size_t>(n - 1)].name, alone.name);
    EXPECT_EQ(piecesOf(levels[static_cast<std::size_t>(n - 1)]), piecesOf(alone));
    names.insert(alone.name);
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(kStuntLevelCount)) << "a name for each level";
}

// --- Bad files ---

class StuntLevelFileTest : public ::testing::Test {
 protected:
  // Gives each test a directory of its own. The test's name in the path keeps tests of this
  // fixture apart when they run at the same time in separate processes, since write() uses one
  // fixed file name.
  StuntLevelFileTest() {
    dir_ = std::filesystem::temp_directory_path() /
           ("stunt_levels_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  // Runs after a failed ASSERT as well, since that merely returns from the test body, so the
  // directory does not stay behind.
  ~StuntLevelFileTest() override { std::filesystem::remove_all(dir_); }

  // Each call replaces the same level.json, so a path returned earlier then leads to the newest
  // text. Load a file before writing the next one.
  std::filesystem::path write(const std::string& text) {
    const std::filesystem::path file = dir_ / "level.json";
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the file before a loader opens it.
    std::ofstream(file) << text;
    return file;
  }

  std::filesystem::path dir_;
};

// A level with two good entries around the one each case spoils.
std::string levelWith(const std::string& middleEntry, const std::string& end = R"(
    "end": {"position": [0, 0, 60], "rotation": [0, 0, 0]},)") {
  // The middle entry lands between two good ones, so it is objects[1] in the error messages.
  // Commas matter when joining: the text after middleEntry supplies one, so middleEntry must be a
  // complete value without a trailing comma, while a non-empty end has to bring its own. An empty
  // end leaves the key out altogether.
  return R"({
    "name": "Test",
    "start": {"position": [0, 0, 0]},)" +
         end + R"(
    "objects": [
      {"template": "RoadStraight", "positions": [[0, 0, 20]], "rotations": [[0, 0, 0]],
       "scales": [[1, 1, 3]]},
      )" +
         middleEntry +
         R"(,
      {"template": "Plank", "positions": [[0, 0, 50], [0, 0, 60]],
       "rotations": [[0, 0, 0], [0, 90, 0]], "scales": [[1, 1, 1], [1, 1, 2]]}
    ],
    "route": [{"position": [0, 0, 70], "speed": 30}]
  })";
}

// A valid middle entry, for the good file and for the cases where the fault lies outside the
// objects list.
const std::string kGoodMiddle =
    R"({"template": "KickerRamp", "positions": [[0, 0, 30]], "rotations": [[0, 0, 0]], "scales": [[1, 1, 1]]})";

TEST_F(StuntLevelFileTest, AGoodFileGivesItsEntriesInOrderWithTheirPlaces) {
  engine::LogCapture log;
  const std::filesystem::path file = write(levelWith(kGoodMiddle));
  const game::LevelDataHandler level = loadStuntLevel(file, 3);
  // Not even an informational line is accepted for a good file.
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(level.name, "Test");
  // Guards the indices 1 and 2 used below.
  ASSERT_EQ(level.levelData.size(), 3u);
  EXPECT_EQ(level.levelData[1].levelObject, StuntLibrary::instance().find(stunt::kKickerRamp));
  const game::LevelObjectEntry& planks = level.levelData[2];
  ASSERT_EQ(planks.levelObjectPositions.size(), 2u);
  // Exact comparison works here because small whole numbers survive the way through float
  // unchanged; the rotation below goes through trigonometry and needs a tolerance.
  EXPECT_EQ(planks.levelObjectPositions[1], (Vec3{0, 0, 60}));
  EXPECT_EQ(planks.levelObjectScales[1], (Vec3{1, 1, 2}));
  EXPECT_TRUE(nearlyEqual(planks.levelObjectRotations[1] * Vec3::forward(), Vec3::right()))
      << "rotations are degrees: 90 about y turns +z to +x";
  EXPECT_EQ(level.endPointPosition, (Vec3{0, 0, 60}));
}

// One faulty level file and what the loader should make of it: a single error line containing the
// listed fragments, and the entries that survive.
struct BadFile {
  std::string label;
  std::string text;
  std::vector<std::string> logged;     // fragments of one error line (besides the file name)
  std::vector<std::string_view> kept;  // the entries that still load, in order
};

TEST_F(StuntLevelFileTest, ABadEntryIsLoggedWithItsFieldAndLeftOutTheRestLoads) {
  // The entries left when the middle one is dropped; the list after it is for faults in the
  // finish, which must not cost the level a piece.
  const std::vector<std::string_view> both = {stunt::kRoadStraight, stunt::kPlank};
  const std::vector<std::string_view> all = {stunt::kRoadStraight, stunt::kKickerRamp,
                                             stunt::kPlank};
  // Each row has one fault, so that exactly one error line can be demanded. The position of 1e9 is
  // a well-formed number and is refused for its size alone. For unequal lists the message has to
  // give all three counts, here 2, 1 and 2, so that the short list can be told from the text.
  const std::vector<BadFile> rows = {
      {"unknown template",
       levelWith(
           R"({"template": "Trampoline", "positions": [[0, 0, 30]], "rotations": [[0, 0, 0]], "scales": [[1, 1, 1]]})"),
       {"objects[1].template", "Trampoline"},
       both},
      {"no template",
       levelWith(R"({"positions": [[0, 0, 30]], "rotations": [[0, 0, 0]], "scales": [[1, 1, 1]]})"),
       {"objects[1].template"},
       both},
      {"unequal lists",
       levelWith(
           R"({"template": "KickerRamp", "positions": [[0, 0, 30], [0, 0, 40]], "rotations": [[0, 0, 0]], "scales": [[1, 1, 1], [1, 1, 1]]})"),
       {"objects[1]", "unequal length", "positions 2, rotations 1, scales 2"},
       both},
      {"position not a number",
       levelWith(
           R"({"template": "KickerRamp", "positions": [[0, "up", 30]], "rotations": [[0, 0, 0]], "scales": [[1, 1, 1]]})"),
       {"objects[1].positions[0]"},
       both},
      {"rotation of two numbers",
       levelWith(
           R"({"template": "KickerRamp", "positions": [[0, 0, 30]], "rotations": [[0, 0]], "scales": [[1, 1, 1]]})"),
       {"objects[1].rotations[0]", "degrees"},
       both},
      {"position far out",
       levelWith(
           R"({"template": "KickerRamp", "positions": [[0, 0, 1e9]], "rotations": [[0, 0, 0]], "scales": [[1, 1, 1]]})"),
       {"objects[1].positions[0]", "metres"},
       both},
      {"scale of zero",
       levelWith(
           R"({"template": "KickerRamp", "positions": [[0, 0, 30]], "rotations": [[0, 0, 0]], "scales": [[1, 0, 1]]})"),
       {"objects[1].scales[0]"},
       both},
      {"list missing",
       levelWith(
           R"({"template": "KickerRamp", "positions": [[0, 0, 30]], "rotations": [[0, 0, 0]]})"),
       {"objects[1].scales"},
       both},
      {"entry not an object", levelWith(R"("KickerRamp")"), {"objects[1]", "object"}, both},
      {"finish without a place",
       levelWith(kGoodMiddle, R"(
    "end": {"rotation": [0, 0, 0]},)"),
       {"end.position", "missing"},
       all},
      {"no finish", levelWith(kGoodMiddle, ""), {"'end'"}, all},
  };
  for (const BadFile& row : rows) {
    SCOPED_TRACE(row.label);
    // A new capture per row, so the count below covers this row's load and not the ones before it.
    engine::LogCapture log;
    const std::filesystem::path file = write(row.text);
    const game::LevelDataHandler level = loadStuntLevel(file, 2);
    const auto logged = log.lines();
    // Stops the whole test on failure, later rows included, since logged[0] is read right after
    // it.
    ASSERT_EQ(logged.size(), 1u) << "one line per problem";
    EXPECT_EQ(logged[0].level, LogLevel::Error);
    EXPECT_NE(logged[0].text.find(file.string()), std::string::npos) << logged[0].text;
    // The fragments are searched for separately, so their order and the wording between them are
    // free to change.
    for (const std::string& fragment : row.logged) {
      EXPECT_NE(logged[0].text.find(fragment), std::string::npos) << logged[0].text;
    }
    std::vector<std::string_view> kept;
    for (const auto& entry : level.levelData) kept.push_back(entry.levelObject->name());
    // Compares the order as well as the names, so a dropped entry must not disturb its neighbours.
    EXPECT_EQ(kept, row.kept);
    EXPECT_EQ(level.endPoint, &StuntLibrary::instance().finishMarker()) << "always a finish";
  }
}

// Three ways a file can be useless as a whole: it is absent, it breaks off in the middle, or it is
// valid JSON whose top level is a list.
TEST_F(StuntLevelFileTest, AFileThatCannotBeUsedGivesJustTheMarkersWithTheFinishOnTheStartPad) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"missing", ""}, {"not JSON", "{ \"objects\": [ "}, {"a list", "[1, 2, 3]"}};
  for (const auto& [label, text] : rows) {
    SCOPED_TRACE(label);
    engine::LogCapture log;
    // The first row writes nothing and names a path in the test's own directory, where level.json
    // is the one file the fixture creates.
    const std::filesystem::path file = label == "missing" ? dir_ / "absent.json" : write(text);
    const game::LevelDataHandler level = loadStuntLevel(file, 4);
    EXPECT_TRUE(log.contains(file.string(), LogLevel::Error));
    // With no name to read, the level is named after the number passed in, here 4.
    EXPECT_EQ(level.name, "StuntLevel4");
    EXPECT_TRUE(level.levelData.empty());
    EXPECT_EQ(level.startPoint, &StuntLibrary::instance().startMarker());
    EXPECT_EQ(level.endPoint, &StuntLibrary::instance().finishMarker());
    EXPECT_EQ(level.endPointPosition, kStuntFallbackFinish);
    // The finish line lies ahead of the spawn point, on the start pad.
    EXPECT_GT(kStuntFallbackFinish.z, kStuntSpawnPosition.z + P::kFinishTriggerDepth);
    // The start pad reaches kStartPadBack behind its origin, so its far edge is at its length
    // minus that. A finish beyond it would leave a gap the driver cannot cross, as there are no
    // other pieces in such a level.
    EXPECT_LT(kStuntFallbackFinish.z, P::kStartPadLength - P::kStartPadBack);
  }
}

TEST_F(StuntLevelFileTest, AStartAwayFromTheSharedSpawnPointIsReported) {
  engine::LogCapture log;
  const std::filesystem::path file = write(R"({"start": {"position": [30, 0, 0]},
      "end": {"position": [0, 0, 14]}, "objects": []})");
  const game::LevelDataHandler level = loadStuntLevel(file, 1);
  // A warning and not an error, because the value is reported but still used. The test looks for
  // this one message and does not require it to be the sole line.
  EXPECT_TRUE(log.contains("start.position", LogLevel::Warning));
  EXPECT_EQ(level.startPointPosition, (Vec3{30, 0, 0})) << "the file's choice stands";
}

// --- Routes ---

TEST_F(StuntLevelFileTest, ARouteKeepsItsGoodWaypointsAndDropsTheOnesWithoutAPlace) {
  engine::LogCapture log;
  const std::filesystem::path file = write(R"({"route": [
      {"position": [0, 0, 20], "speed": 45, "radius": 3},
      {"speed": 30},
      {"position": [0, 0, 40], "speed": -5},
      {"position": [5, 1, 60]}
  ]})");
  // The indices in the messages count the file's waypoints, those below the surviving ones. The
  // file's waypoint 1 has no position and is dropped, so its waypoint 2, the one with speed -5,
  // becomes route[1] here while the log still calls it route[2].
  const std::vector<kits::Waypoint> route = loadStuntRoute(file);
  ASSERT_EQ(route.size(), 3u);
  EXPECT_EQ(route[0].position, (Vec3{0, 0, 20}));
  EXPECT_EQ(route[0].speed, 45);
  EXPECT_EQ(route[0].radius, 3);
  EXPECT_EQ(route[1].speed, 0) << "a bad speed leaves it to the driver";
  EXPECT_EQ(route[2].position, (Vec3{5, 1, 60}));
  EXPECT_TRUE(log.contains("route[1].position", LogLevel::Error));
  EXPECT_TRUE(log.contains("route[2].speed", LogLevel::Error));
  // An object without a route list gives an empty route and an error, which the same capture picks
  // up for the check below.
  EXPECT_TRUE(loadStuntRoute(write("{}")).empty());
  EXPECT_TRUE(log.contains("'route'", LogLevel::Error));
}

// --- Assembly ---

TEST_F(StuntLevelFileTest, AssemblyPlacesEveryInstanceUnderAGroupNamedLikeItsTemplate) {
  engine::Engine engine;
  // Three entries, the last with two instances, so the test covers groups of one and of two
  // children.
  const game::LevelDataHandler level = loadStuntLevel(write(levelWith(kGoodMiddle)), 3);
  engine::GameObject& root = assembleStuntLevel(engine.activeScene(), level, 3);
  EXPECT_EQ(root.name(), "StuntLevel3");
  EXPECT_EQ(root.parent(), nullptr);
  // The markers first, then one group per entry in order.
  ASSERT_EQ(root.childCount(), 5);
  // Two markers and three entries make the five children, so the group of entry i is child 2 + i
  // in the loop below.
  EXPECT_EQ(root.child(0).name(), "StartMarker(Clone)");
  EXPECT_EQ(root.child(1).name(), "FinishMarker(Clone)");
  EXPECT_EQ(root.child(1).transform().position(), level.endPointPosition);
  const char* groups[] = {"RoadStraight", "KickerRamp", "Plank"};
  for (int i = 0; i < 3; ++i) {
    const engine::GameObject& group = root.child(2 + i);
    EXPECT_EQ(group.name(), groups[i]);
    const game::LevelObjectEntry& entry = level.levelData[static_cast<std::size_t>(i)];
    // Guards the lists read with k below, and shows that no instance is lost or doubled.
    ASSERT_EQ(group.childCount(), static_cast<int>(entry.levelObjectPositions.size()));
    for (int k = 0; k < group.childCount(); ++k) {
      const engine::Transform& placed = group.child(k).transform();
      EXPECT_EQ(placed.position(), entry.levelObjectPositions[static_cast<std::size_t>(k)]);
      EXPECT_EQ(placed.localScale(), entry.levelObjectScales[static_cast<std::size_t>(k)]);
    }
  }
  // The second plank is turned and stretched to 20 m: its far end is 20 m along +x.
  engine.tick(0.02);
  engine::RaycastHit hit;
  // The plank starts at x 0 and a 90 degree turn about y sends its +Z along +x; a 10 m plank with
  // z scale 2 ends at x 20. The rays fall from y 5 to y -5 half a metre either side of that end,
  // so the first must hit and the second must miss.
  EXPECT_TRUE(engine.physics().raycast({19.5f, 5, 60}, {0, -1, 0}, hit, 10));
  EXPECT_FALSE(engine.physics().raycast({20.5f, 5, 60}, {0, -1, 0}, hit, 10));
}

// Puts the spawn point and the first shipped level into one scene and measures the drop between
// them with a ray.
TEST(StuntSpawnPointTest, SitsJustAboveTheStartPadFacingAlongIt) {
  engine::Engine engine;
  engine::GameObject& point = createStuntSpawnPoint(engine.activeScene());
  EXPECT_EQ(point.name(), "StuntSpawnPoint");
  EXPECT_EQ(point.transform().position(), kStuntSpawnPosition);
  EXPECT_TRUE(nearlyEqual(point.transform().forward(), Vec3::forward()));
  const game::LevelDataHandler level = loadStuntLevel(stuntLevelFile(shippedAssets(), 1), 1);
  assembleStuntLevel(engine.activeScene(), level, 1);
  engine.tick(0.02);
  engine::RaycastHit hit;
  // Has to hit before hit.collider is followed on the next line.
  ASSERT_TRUE(engine.physics().raycast(kStuntSpawnPosition, {0, -1, 0}, hit, 5));
  EXPECT_EQ(hit.collider->gameObject().name(), "StartMarker(Clone)");
  // Room for the tallest wheels to hang free: body half height 0.75 m plus
  // the 0.4 m the wheels reach below it.
  EXPECT_GT(hit.distance, 0.75f + 0.4f);
  // Together with the check above this leaves 1.15 m to 1.5 m of height, a window of 0.35 m.
  // Raising the spawn point or lowering the pad by more than that breaks one of the two.
  EXPECT_LT(hit.distance, 1.5f) << "a short drop";
}

}  // namespace
}  // namespace content
