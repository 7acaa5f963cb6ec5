#pragma once
// The draw-line levels as data: assets/drawline/levels/<N>.json, one file a
// level, numbered from 1 (the format is in assets/drawline/README.md), and
// the stored solution strokes in assets/drawline/solutions.json.
//
// Units are world units (metres) in the x/y plane, y up; angles in degrees,
// times in seconds of game time. A box is [centre x, centre y, width, height].
//
// Files are checked as they are read: a bad field is logged with the file
// and the field and takes a safe value, a bad entry of a list is left out,
// and a file that cannot be read gives a flat practice course, so every
// level can be loaded and finished.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace content {

inline constexpr int kDrawLineLevelCount = 30;

enum class GroundStyle { Grass, Dirt, Rock, Wood, Ice };
enum class HazardKind { Spikes, Water };

struct Box2DSpec {
  engine::Vec2 center;
  engine::Vec2 size{1, 1};
  float angle = 0;  // degrees, counter-clockwise
};

struct GroundPiece {
  // A box, or a convex polygon of 3 to 8 corners when `points` is set.
  Box2DSpec box;
  std::vector<engine::Vec2> points;
  GroundStyle style = GroundStyle::Grass;
};

struct HazardSpec {
  HazardKind kind = HazardKind::Spikes;
  Box2DSpec box;
};

// A block that slides back and forth between its place and `box.center` +
// `travel`, taking `period` seconds for the way there and back.
struct MoverSpec {
  Box2DSpec box;
  engine::Vec2 travel{0, 2};
  float period = 4;
  float phase = 0;     // 0..1 of a period at the start
  bool deadly = false;  // spiked: touching it fails the level
};

// A block held in place until a car first touches it (or drives under it,
// when `dropAtX` is set and a car passes that x); `delay` seconds later it
// falls. Deadly ones are spiked.
struct FallerSpec {
  Box2DSpec box;
  float delay = 0.3f;
  bool hasDropX = false;
  float dropAtX = 0;
  bool deadly = false;
  bool round = false;  // a boulder (a circle of the box's width) instead of a block
};

struct DrawLineLevelSpec {
  std::string file;  // where it came from, for log lines
  std::string title;
  engine::Vec2 car{0, 0.7f};
  bool hasSecondCar = false;
  engine::Vec2 secondCar;
  engine::Vec2 finish{14, 0};  // the foot of the flag
  std::vector<GroundPiece> ground;
  std::vector<HazardSpec> hazards;
  std::vector<Box2DSpec> noDraw;
  std::vector<MoverSpec> movers;
  std::vector<FallerSpec> fallers;
  std::vector<Box2DSpec> crates;  // loose blocks the car may push
  std::vector<Box2DSpec> mud;     // churning mud strips drawn on the ground
  float killBelow = -12;          // a fall below this fails the level
};

// The level in `file`, checked; the practice course when it cannot be read.
DrawLineLevelSpec loadDrawLineLevel(const std::filesystem::path& file);
// The same from the text of a level file; `file` names it in log lines.
DrawLineLevelSpec parseDrawLineLevel(std::string_view text, const std::string& file);
// A flat course with the flag ahead: what a broken file gives.
DrawLineLevelSpec practiceDrawLineLevel();
// Levels 1..kDrawLineLevelCount from `folder`.
std::vector<DrawLineLevelSpec> loadDrawLineLevels(const std::filesystem::path& folder);

// Level number → its solution stroke (world points, in drawing order).
std::map<int, std::vector<engine::Vec2>> loadDrawLineSolutions(const std::filesystem::path& file);

}  // namespace content
