// The open world's map file (assets/openworld/). Whatever it holds, reading
// gives a world the game can build: a bad field takes its default, a file
// that cannot be read an empty meadow.

#include "content/openworld/open_world_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::quietLog(), true);
  (void)quiet;
  content::parseOpenWorld(std::string(fuzz::asText(data, size)), "fuzz.json");
  return 0;
}
