// A draw-line level file (assets/drawline/levels/<N>.json). Whatever it
// holds, reading gives a level that can be built: ground to stand on, finite
// numbers, boxes with a size and polygons the physics takes.

#include <cmath>

#include "content/drawline/drawline_level_file.h"
#include "fuzz_support.h"

namespace {

bool finite(engine::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool usable(const content::Box2DSpec& box) {
  return finite(box.center) && box.size.x > 0 && box.size.y > 0 && std::isfinite(box.angle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (fuzz::quietLog(), true);
  (void)quiet;
  const content::DrawLineLevelSpec level =
      content::parseDrawLineLevel(fuzz::asText(data, size), "fuzz.json");
  fuzz::check(!level.ground.empty(), "a level always has ground");
  fuzz::check(finite(level.car) && finite(level.finish) && std::isfinite(level.killBelow),
              "the car, the flag and the floor are where numbers can say");
  for (const content::GroundPiece& piece : level.ground) {
    fuzz::check(piece.points.empty() ? usable(piece.box)
                                     : piece.points.size() >= 3 && piece.points.size() <= 8,
                "ground is a box with a size or a polygon of 3 to 8 corners");
  }
  for (const content::HazardSpec& hazard : level.hazards) {
    fuzz::check(usable(hazard.box), "hazards have a size");
  }
  for (const content::MoverSpec& mover : level.movers) {
    fuzz::check(usable(mover.box) && mover.period >= 0.5f && finite(mover.travel),
                "movers have a size, a period and a finite way");
  }
  return 0;
}
