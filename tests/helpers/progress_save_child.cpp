// Saves the progress record without pause so that a test can kill it at any
// moment of a save. Starts the game on DATA_FOLDER as the game does
// (InitializeGame), checks that the record it loaded is the one of counter
// START - 1 (a fresh record when START is 1), then for START, START + 1, ...
// turns the record into the one of that counter and saves it. Once the first
// save is on disk it writes one byte to standard output; it runs until killed.
//
// Every field the loop touches is a function of the counter alone, so a test
// that finds a record on disk can tell from its Coins what every other field
// must hold; the names, array lengths and flags change from one counter to the
// next, so consecutive records differ in size and almost everywhere in content.
//
// Usage: progress_save_child DATA_FOLDER START
// Exit status (before the byte is written): 2 bad usage, 3 the loaded record is
// not the expected one, 4 the first save did not reach the disk, 5 standard
// output is closed.

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "engine/storage/durable_file.h"
#include "engine/storage/prefs.h"
#include "state/progress_counter.h"
#include "state/save_data.h"
#include "state/save_load.h"

namespace {

bool parseCounter(const char* text, int& out) {
  const char* end = text + std::strlen(text);
  const auto [ptr, ec] = std::from_chars(text, end, out);
  return ec == std::errc() && ptr == end && out >= 1;
}

}  // namespace

int main(int argc, char** argv) {
  int start = 0;
  if (argc != 3 || !parseCounter(argv[2], start)) {
    std::fprintf(stderr, "usage: %s DATA_FOLDER START (START >= 1)\n", argv[0]);
    return 2;
  }

  engine::EngineOptions options;
  options.dataDir = argv[1];
  engine::Engine gameEngine(options);
  game::InitializeGame();

  game::SaveData expected;
  if (start > 1) progress_test::applyProgressCounter(expected, start - 1);
  expected.hashOfSaveData = game::SaveData::Instance->hashOfSaveData;
  if (engine::toJsonText(*game::SaveData::Instance) != engine::toJsonText(expected)) {
    std::fprintf(stderr,
                 "progress_save_child: loaded record (Coins %d) is not that of counter %d\n",
                 game::SaveData::Instance->Coins, start - 1);
    return 3;
  }

  for (int n = start;; ++n) {
    progress_test::applyProgressCounter(*game::SaveData::Instance, n);
    game::VKT_SaveLoad::SaveProgress();
    if (n == start) {
      gameEngine.prefs().waitIdle();
      std::string onDisk;
      if (engine::readFileBytes(gameEngine.prefs().filePath(), onDisk) != engine::ReadStatus::Ok ||
          onDisk != gameEngine.prefs().toJsonText()) {
        std::fprintf(stderr, "progress_save_child: the first save is not on disk\n");
        return 4;
      }
      if (::write(STDOUT_FILENO, "r", 1) != 1) return 5;
    }
  }
}
