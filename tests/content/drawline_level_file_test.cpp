// Draw-line level files are checked as they are read: bad fields are logged
// with the file and the field and take safe values, and nothing bad stops a
// level from being built.

#include "content/drawline/drawline_level_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "engine/log.h"
#include "engine/storage/temp_folder.h"

namespace content {
namespace {

// One faulty level file, the text its log line must contain, and a check of the values that took
// the place of the bad ones.
struct BadFile {
  const char* name;
  std::string text;
  const char* logged;  // a fragment of the error or warning line
  std::function<void(const DrawLineLevelSpec&)> check;
};
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class DrawLineLevelFileTest : public ::testing::TestWithParam<BadFile> {};

// Loading must return a level whatever the file holds. Each case asks for a log line naming the
// problem, one naming the file, and some ground.
TEST_P(DrawLineLevelFileTest, RefusesWhatIsWrongAndKeepsTheRest) {
  const BadFile& c = GetParam();
  engine::test_support::TempFolder folder;
  const auto file = folder.path() / "7.json";
  // The temporary stream closes here, so the loader below sees the complete text.
  std::ofstream(file) << c.text;
  engine::LogCapture log;
  const DrawLineLevelSpec level = loadDrawLineLevel(file);
  EXPECT_TRUE(log.contains(c.logged)) << "expected a line with: " << c.logged;
  EXPECT_TRUE(log.contains("7.json")) << "the line names the file";
  EXPECT_FALSE(level.ground.empty()) << "always something to drive on";
  c.check(level);
}

// A usable piece of ground for the cases that test another field, so that only that field is at
// fault.
const char* const kGood = R"("ground": [{"box": [0, -1, 20, 2]}])";

// Takes bare members without outer braces: passing "car": [1e9, 0] gives an object with the good
// ground followed by that car.
std::string with(const std::string& fields) { return "{" + std::string(kGood) + ", " + fields + "}"; }

// Bad parts are replaced or dropped one by one. With both ground pieces unusable one piece still
// remains as a stand-by, a concave polygon is left out beside a good box, and a misspelled finish
// keeps the default x of 12.
INSTANTIATE_TEST_SUITE_P(
    DrawLine, DrawLineLevelFileTest,
    ::testing::Values(
        BadFile{"notJson", "{ground: ", "is not a JSON object",
                [](const DrawLineLevelSpec& l) { EXPECT_EQ(l.title, "Practice"); }},
        BadFile{"noUsableGround", R"({"ground": [{"box": [0, 0, -1, 2]}, 5]})", "'ground'",
                [](const DrawLineLevelSpec& l) { EXPECT_EQ(l.ground.size(), 1u); }},
        BadFile{"concavePolygon",
                R"({"ground": [{"box": [0, -1, 20, 2]}, {"points": [[0,0],[2,0],[1,1],[1,0.2]]}]})",
                "ground[1].points", [](const DrawLineLevelSpec& l) { EXPECT_EQ(l.ground.size(), 1u); }},
        BadFile{"unknownHazard", with(R"("hazards": [{"kind": "lava", "box": [3, -3, 2, 1]}])"),
                "hazards[0].kind",
                [](const DrawLineLevelSpec& l) {
                  // The size is asserted first, so the check returns before reading element 0 of
                  // an empty list.
                  ASSERT_EQ(l.hazards.size(), 1u);
                  EXPECT_EQ(l.hazards[0].kind, HazardKind::Spikes);
                }},
        BadFile{"hazardKindNotAName",
                with(R"("hazards": [{"kind": [5, 4], "box": [3, -3, 2, 1]}])"), "hazards[0].kind",
                [](const DrawLineLevelSpec& l) {
                  // A kind that is not text ends the same way as an unknown name: the hazard stays
                  // and becomes Spikes.
                  ASSERT_EQ(l.hazards.size(), 1u);
                  EXPECT_EQ(l.hazards[0].kind, HazardKind::Spikes);
                }},
        BadFile{"carOutOfTheWorld", with(R"("car": [1e9, 0])"), "'car'",
                [](const DrawLineLevelSpec& l) { EXPECT_FLOAT_EQ(l.car.x, 0); }},
        BadFile{"periodTooShort",
                with(R"("movers": [{"box": [3, -2, 1, 1], "period": 0}])"),
                "movers[0].period",
                [](const DrawLineLevelSpec& l) {
                  // The mover is kept, and its refused period of 0 becomes 4.
                  ASSERT_EQ(l.movers.size(), 1u);
                  EXPECT_FLOAT_EQ(l.movers[0].period, 4);
                }},
        BadFile{"typo", with(R"("finsh": [3, 0])"), "'finsh' is not part",
                [](const DrawLineLevelSpec& l) { EXPECT_FLOAT_EQ(l.finish.x, 12); }}),
    [](const auto& info) { return info.param.name; });

// The key "two" is not a number, and stroke 3 has text where a coordinate belongs. Both are
// dropped whole and logged by key, while stroke 1 keeps its two points.
TEST(DrawLineSolutionsFileTest, ABadStrokeIsLeftOutAndTheOthersRead) {
  engine::test_support::TempFolder folder;
  const auto file = folder.path() / "solutions.json";
  std::ofstream(file) << R"({"1": [[0, 1], [2, 1]], "two": [[0, 0]], "3": [[0, "x"]]})";
  engine::LogCapture log;
  const auto strokes = loadDrawLineSolutions(file);
  // Asserted before at(1), which would throw if that stroke were missing.
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes.at(1).size(), 2u);
  EXPECT_TRUE(log.contains("'two'"));
  EXPECT_TRUE(log.contains("'3'"));
}

}  // namespace
}  // namespace content
