// A level file (assets/levels/<mode>/<N>.json). Whatever it holds, reading
// gives a level that can be built: a bad field takes its default, a file that
// cannot be read the practice track.

#include "content/levels/level_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::quietLog(), true);
  (void)quiet;
  constexpr game::CurrentMode kModes[] = {
      game::CurrentMode::CarrerMode, game::CurrentMode::CargoMode, game::CurrentMode::ParkingMode};
  const game::CurrentMode mode = kModes[size % 3];
  const content::LevelSpec level =
      content::parseLevel(std::string(fuzz::asText(data, size)), "fuzz.json", mode, 1);
  fuzz::check(level.timeLimitSeconds() >= 0, "a level's time is never negative");
  return 0;
}
