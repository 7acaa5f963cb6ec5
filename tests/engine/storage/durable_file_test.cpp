/*
 * Tests whole-file writes that go through a temporary file, and reads that tell a missing file
 * from a failed one. Each test works in its own temporary folder. Failures are provoked by placing
 * a directory where a file is expected, and the error text must name the path and the system's
 * reason.
 */
#include "engine/storage/durable_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/storage/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string readBack(const fs::path& path) {
  std::string bytes;
  EXPECT_EQ(readFileBytes(path, bytes), ReadStatus::Ok) << path;
  return bytes;
}

TEST(DurableFileTest, EachWriteReplacesTheWholeFileAndLeavesNoTempFile) {
  test_support::TempFolder folder;
  const fs::path file = folder.path() / "save.json";
  std::string binary(1 << 20, '\0');
  // The values wrap around in a char and, as 7 is odd, run through all 256 bytes, including zeros
  // and line ends that a text-mode or C-string write would damage.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7);
  // Short and empty contents follow longer ones, so leftovers of the previous version would show
  // up in the comparison.
  const std::string contents[] = {"a longer first version", "short", "", binary, "last"};
  for (const auto& bytes : contents) {
    SCOPED_TRACE(bytes.size());
    std::string error;
    ASSERT_TRUE(writeFileDurably(file, bytes, &error)) << error;
    EXPECT_EQ(readBack(file), bytes);
    EXPECT_FALSE(fs::exists(durableTempPath(file)));
  }
}

TEST(DurableFileTest, FailedWriteKeepsTheOldFileAndExplainsWhy) {
  test_support::TempFolder folder;
  const fs::path file = folder.path() / "save.json";
  ASSERT_TRUE(writeFileDurably(file, "old"));
  fs::create_directory(durableTempPath(file));  // open() of the temp file now fails

  std::string error;
  EXPECT_FALSE(writeFileDurably(file, "new", &error));
  EXPECT_NE(error.find(durableTempPath(file).string()), std::string::npos) << error;
  EXPECT_NE(error.find(std::generic_category().message(EISDIR)), std::string::npos) << error;
  // The failure comes before the real file is touched, so the old contents remain readable.
  EXPECT_EQ(readBack(file), "old");
  EXPECT_FALSE(writeFileDurably(file, "new"));  // no error string wanted: must not crash
}

TEST(DurableFileTest, ReadReportsMissingAndFailedFiles) {
  test_support::TempFolder folder;
  std::string bytes = "untouched";
  EXPECT_EQ(readFileBytes(folder.path() / "absent", bytes), ReadStatus::Missing);

  std::string error;
  // A directory exists but cannot be read as a file, so this must be Failed and not Missing.
  EXPECT_EQ(readFileBytes(folder.path(), bytes, &error), ReadStatus::Failed);
  EXPECT_NE(error.find(folder.path().string()), std::string::npos) << error;
  EXPECT_NE(error.find(std::generic_category().message(EISDIR)), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
