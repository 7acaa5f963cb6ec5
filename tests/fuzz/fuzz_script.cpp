// A headless script (offroad --script FILE). Whatever it holds, parsing
// either accepts every line or names the first bad one; it never runs.

#include "app/script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::quietLog(), true);
  (void)quiet;
  const app::ParsedScript script = app::parseScript(fuzz::asText(data, size));
  fuzz::check(script.error.empty() || script.error.starts_with("line "),
              "a refused script names its line");
  return 0;
}
