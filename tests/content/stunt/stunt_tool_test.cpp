// The stunt level tool: a level's pieces unpacked into a layout and recorded
// back, and the files it refuses.

#include "content/stunt/stunt_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content/stunt/stunt_levels.h"
#include "content/stunt/stunt_library.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/temp_folder.h"

namespace content {
namespace {

using engine::Vec3;

// Levels are found from the source tree path built in at compile time, so the working directory
// does not matter. The tests only read these files and write to copies.
std::filesystem::path shippedLevel(int number) {
  return stuntLevelFile(std::filesystem::path(OFFROAD_SOURCE_DIR) / "assets", number);
}

// Compares axis by axis within a thousandth, since values that pass through JSON text or a
// quaternion need not come back bit for bit.
void expectNear(Vec3 a, Vec3 b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// A level can hold several entries for one piece, so the positions of each matching entry are
// joined in entry order. Entries match by the address of the library's object, not by name. The
// order matters: the round trip compares the results index by index.
std::vector<Vec3> positionsOf(const game::LevelDataHandler& level, const std::string& piece) {
  std::vector<Vec3> positions;
  const engine::GameObject* wanted = StuntLibrary::instance().find(piece);
  for (const auto& entry : level.levelData) {
    if (entry.levelObject != wanted) continue;
    positions.insert(positions.end(), entry.levelObjectPositions.begin(),
                     entry.levelObjectPositions.end());
  }
  return positions;
}

// Each test gets a fresh fixture, and so its own copy of level 3 in a temporary folder that it can
// record into.
class StuntToolTest : public ::testing::Test {
 protected:
  StuntToolTest() {
    // The members below are already initialised when this body runs, so the level path is ready.
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    std::string text;
    EXPECT_EQ(engine::readFileBytes(shippedLevel(3), text, nullptr), engine::ReadStatus::Ok);
    EXPECT_TRUE(engine::writeFileDurably(level, text));
  }
  std::string contents(const std::filesystem::path& file) {
    std::string text;
    engine::readFileBytes(file, text, nullptr);
    return text;
  }

  // Must stay declared before the two paths: members are initialised in declaration order, and
  // both paths call folder.path().
  engine::test_support::TempFolder folder;
  std::filesystem::path level = folder.path() / "3.json";
  std::filesystem::path layoutFile = folder.path() / "layout.json";
  std::string error;
};

TEST_F(StuntToolTest, UnpackedPiecesRecordBackToTheSameLevel) {
  StuntLayout layout;
  ASSERT_TRUE(unpackStuntLayout(level, "Barrel", layout, &error)) << error;
  ASSERT_TRUE(writeStuntLayout(layoutFile, layout, &error)) << error;
  StuntLayout read;
  ASSERT_TRUE(readStuntLayout(layoutFile, read, &error)) << error;
  // Replacing swaps the level's barrels for the recorded ones. Adding instead would leave one
  // entry more, as the next test shows, and the size check below would fail.
  ASSERT_TRUE(recordStuntLayout(level, read, /*replace=*/true, &error)) << error;

  const auto before = loadStuntLevel(shippedLevel(3), 3);
  const auto after = loadStuntLevel(level, 3);
  EXPECT_EQ(after.levelData.size(), before.levelData.size());
  // Barrel is the piece that was recorded; Plank shows that a piece outside the layout is kept as
  // it was.
  for (const char* piece : {"Barrel", "Plank"}) {
    const auto expected = positionsOf(before, piece);
    const auto got = positionsOf(after, piece);
    ASSERT_EQ(got.size(), expected.size()) << piece;
    // Without this, two empty lists would match and the loop would check nothing.
    ASSERT_FALSE(got.empty()) << piece;
    for (std::size_t i = 0; i < got.size(); ++i) expectNear(got[i], expected[i], piece);
  }
}

TEST_F(StuntToolTest, RecordingWithoutReplaceAddsAnEntryWithTheLayoutsTurnsAndScales) {
  // Each object is position, rotation in degrees, then scale. The second leaves its rotation at
  // the default.
  const StuntLayout layout{"Cone",
                           {{{1, 0, 2}, {0, 90, 0}, {2, 2, 2}}, {{3, 0, 4}, {}, {1, 1, 1}}}};
  const auto before = loadStuntLevel(level, 3);
  ASSERT_TRUE(recordStuntLayout(level, layout, /*replace=*/false, &error)) << error;
  const auto after = loadStuntLevel(level, 3);
  ASSERT_EQ(after.levelData.size(), before.levelData.size() + 1);
  const game::LevelObjectEntry& added = after.levelData.back();
  EXPECT_EQ(added.levelObject, StuntLibrary::instance().find("Cone"));
  ASSERT_EQ(added.levelObjectPositions.size(), 2u);
  expectNear(added.levelObjectPositions[1], {3, 0, 4}, "position");
  // Turning forward (0, 0, 1) by 90 degrees about y gives x = sin 90 = 1 and z = cos 90 = 0.
  expectNear(added.levelObjectRotations[0] * Vec3{0, 0, 1}, {1, 0, 0}, "a quarter turn right");
  expectNear(added.levelObjectScales[0], {2, 2, 2}, "scale");
}

TEST_F(StuntToolTest, RefusesWhatItCannotUseAndLeavesTheLevelAlone) {
  const std::string original = contents(level);
  StuntLayout layout;
  EXPECT_FALSE(unpackStuntLayout(level, "Nope", layout, &error));
  EXPECT_NE(error.find("unknown piece 'Nope'"), std::string::npos) << error;
  EXPECT_FALSE(unpackStuntLayout(level, "Loop", layout, &error)) << "level 3 has no loop";
  EXPECT_NE(error.find("has no 'Loop'"), std::string::npos) << error;
  // No 9.json was put in the folder, so this fails on reading the level; the piece itself is a
  // known one.
  EXPECT_FALSE(recordStuntLayout(folder.path() / "9.json", {"Cone", {{}}}, false, &error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
  EXPECT_FALSE(recordStuntLayout(level, {"Nope", {{}}}, false, &error));
  EXPECT_EQ(contents(level), original);

  struct Row {
    const char* text;
    const char* member;
  };
  // Each row pairs a faulty layout with a fragment its error must contain. Objects count from 0,
  // so the last row's fault is in objects[1]; its first object, with only a position, is accepted.
  const std::vector<Row> rows = {
      {"[1, 2]", "not a JSON object"},
      {R"({"objects": []})", "member 'piece'"},
      {R"({"piece": "Cone"})", "member 'objects'"},
      {R"({"piece": "Cone", "objects": [{"rotation": [0, 0, 0]}]})",
       "objects[0]: member 'position'"},
      {R"({"piece": "Cone", "objects": [{"position": [0, 0]}]})", "member 'position'"},
      {R"({"piece": "Cone", "objects": [{"position": [0, 0, 0], "rotation": "up"}]})",
       "member 'rotation'"},
      {R"({"piece": "Cone", "objects": [{"position": [0, 0, 0]}, {"position": [0, 0, 0], "scale": [1]}]})",
       "objects[1]: member 'scale'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    ASSERT_TRUE(engine::writeFileDurably(layoutFile, row.text));
    EXPECT_FALSE(readStuntLayout(layoutFile, layout, &error));
    EXPECT_NE(error.find(row.member), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace content
