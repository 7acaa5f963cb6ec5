// How many levels of a mode are designed: its files from 1.json on, counted
// up to the first one missing.

#include "content/levels/designed_levels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/game_content.h"
#include "engine/storage/temp_folder.h"

namespace content {
namespace {

using game::CurrentMode;

// Makes the parent folders first, because an ofstream does not create them and would fail
// silently. The content is an empty JSON object, which is enough for the file to count.
void touch(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "{}";
}

// A last below 1 gives an empty list; oneTo(3) gives 1, 2, 3.
std::vector<int> oneTo(int last) {
  std::vector<int> numbers;
  for (int n = 1; n <= last; ++n) numbers.push_back(n);
  return numbers;
}

TEST(DesignedLevelsTest, CountsTheFilesFromOneToTheFirstGap) {
  const struct {
    const char* name;
    std::vector<int> files;
    int count;
  } cases[] = {
      {"none", {}, 0},
      {"no first level", {2, 3}, 0},
      {"one to six", oneTo(6), 6},
      {"a gap after three", {1, 2, 3, 5, 6}, 3},
      {"thirty and one more than a mode holds", oneTo(31), 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, so files of one case cannot fill a gap in the next.
    engine::test_support::TempFolder assets;
    for (const char* folder : {"career", "cargo", "parking", "stunt"}) {
      for (int n : c.files)
        touch(assets.path() / "levels" / folder / (std::to_string(n) + ".json"));
    }
    const LevelCounts expected{c.count, c.count, c.count, c.count};
    EXPECT_EQ(designedLevelCounts(assets.path()), expected);
    // The open world is asked for with the same files in place and still counts no levels.
    EXPECT_EQ(designedLevelCount(assets.path(), CurrentMode::OpenWorld), 0);
  }
}

TEST(DesignedLevelsTest, EachModeCountsItsOwnFolderAndAFolderIsNoLevel) {
  engine::test_support::TempFolder assets;
  for (int n : oneTo(4)) touch(assets.path() / "levels" / "cargo" / (std::to_string(n) + ".json"));
  touch(assets.path() / "levels" / "stunt" / "1.json");
  std::filesystem::create_directories(assets.path() / "levels" / "parking" / "1.json");
  // The order is career, cargo, parking, stunt. Cargo has files 1 to 4 and stunt has one;
  // parking's 1.json is a folder and career has no folder at all, so both give 0.
  const LevelCounts expected{0, 4, 0, 1};
  EXPECT_EQ(designedLevelCounts(assets.path()), expected);
}

TEST(DesignedLevelsTest, TheShippedModesHaveTheirLevels) {
  const LevelCounts shipped = designedLevelCounts(assetsDir());
  EXPECT_EQ(shipped[static_cast<int>(CurrentMode::ParkingMode)], 30);
  EXPECT_EQ(shipped[static_cast<int>(CurrentMode::Stunt)], 30);
  // A lower bound, so career and cargo can gain files without a change here, while a gap among
  // their first six still fails.
  EXPECT_GE(shipped[static_cast<int>(CurrentMode::CarrerMode)], 6);
  EXPECT_GE(shipped[static_cast<int>(CurrentMode::CargoMode)], 6);
}

}  // namespace
}  // namespace content
