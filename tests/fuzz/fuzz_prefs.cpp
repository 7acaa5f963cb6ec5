// prefs.json as the game reads it at start-up. Whatever the file holds, the
// store starts (moving the file aside when it must), and what it would write
// reads back to the same text.

#include <filesystem>

#include "engine/storage/prefs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path folder = [] {
    fuzz::quietLog();
    return fuzz::scratchFolder("prefs");
  }();
  const std::filesystem::path file = folder / "prefs.json";
  fuzz::writeInput(file, data, size);
  std::string text;
  {
    engine::PreferenceStore store(folder);
    text = store.toJsonText();
  }
  fuzz::writeInput(file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  engine::PreferenceStore again(folder);
  fuzz::check(again.toJsonText() == text, "the store's own file reads back the same");
  return 0;
}
