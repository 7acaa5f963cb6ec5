// The player's bindings.json. Whatever it holds, reading gives bindings, and
// the bindings the game would save read back the same.

#include <filesystem>

#include "desktop/input_bindings.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path file = [] {
    fuzz::quietLog();
    return fuzz::scratchFolder("bindings") / "bindings.json";
  }();
  fuzz::writeInput(file, data, size);
  const desktop::Bindings bindings = desktop::loadBindings(file);
  const std::string text = desktop::bindingsJson(bindings);
  fuzz::writeInput(file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  fuzz::check(desktop::loadBindings(file) == bindings, "saved bindings read back the same");
  return 0;
}
