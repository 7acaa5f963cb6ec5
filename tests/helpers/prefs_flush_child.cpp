// Saves preferences without pause so that a test can kill it mid-save: sets
// the key "Big" to 60000 'a's, waits for that first save, writes one byte to
// standard output, then alternates "Big" between 'b's and 'a's, flushing after
// every change, until killed.
//
// Usage: prefs_flush_child DATA_FOLDER

#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/storage/prefs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string valueA(60000, 'a');  // near the store's largest value
  const std::string valueB(60000, 'b');
  engine::PreferenceStore store(argv[1]);
  store.setString("Big", valueA);
  store.flush();
  store.waitIdle();
  if (::write(STDOUT_FILENO, "r", 1) != 1) return 1;
  for (long round = 1;; ++round) {
    store.setString("Big", round % 2 ? valueB : valueA);
    store.flush();
  }
}
