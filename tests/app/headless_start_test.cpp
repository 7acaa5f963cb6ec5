// A headless run loads none of the window's libraries: the desktop (SDL,
// OpenGL, sound) is a module the program loads only when a window opens.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/storage/temp_folder.h"
#include "support/run_offroad.h"

namespace {

TEST(HeadlessStartTest, LoadsNoDisplayOrSoundLibrary) {
  engine::test_support::TempFolder folder;
  std::ofstream(folder.path() / "one_frame.txt") << "frames 1\n";
  // The dynamic loader names every library it opens.
  const test_support::ProcessResult run = test_support::runOffroad(
      folder.path(), "--headless --data-dir data --script one_frame.txt", "env LD_DEBUG=files");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_NE(run.err.find("libstdc++"), std::string::npos) << "the loader listed nothing";
  for (const char* library : {"libSDL2", "libepoxy", "libGL", "libX11", "libasound", "libpulse",
                              "offroad-window"}) {
    EXPECT_EQ(run.err.find(library), std::string::npos) << library << " was loaded";
  }
}

}  // namespace
