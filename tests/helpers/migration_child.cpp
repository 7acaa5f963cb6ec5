// Starts the game on a data folder that holds an older version's
// SavedGame.json, so that a test can kill it while the record moves into the
// preference store. Writes one byte to standard output just before the game
// starts, then starts it as the game does (InitializeGame) and waits to be
// killed.
//
// Usage: migration_child DATA_FOLDER
// Exit status: 2 bad usage, 5 standard output is closed.

#include <unistd.h>

#include <cstdio>

#include "engine/engine.h"
#include "state/save_load.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
    return 2;
  }
  engine::EngineOptions options;
  options.dataDir = argv[1];
  engine::Engine gameEngine(options);
  if (::write(STDOUT_FILENO, "r", 1) != 1) return 5;
  game::InitializeGame();
  for (;;) ::pause();
}
