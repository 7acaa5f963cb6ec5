#pragma once
// The drive a fair driver takes through a level, kept in the level's scene
// so that a test, a benchmark or a script can hand it to the autopilot.
// The game itself never reads it.

#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "kits/vehicle/autopilot.h"

namespace content {

class LevelRoute : public engine::Behaviour<LevelRoute> {
 public:
  // World metres, on the surface; speeds in km/h (0: cruiseSpeed).
  std::vector<kits::Waypoint> waypoints;
  float cruiseSpeed = 45;  // km/h

  // The route of the loaded level, or nullptr when no level scene is loaded.
  static LevelRoute* find(const engine::Engine& engine);

  // Puts an autopilot on `vehicle` (or takes the one it has) and sets it to
  // drive this route from where the vehicle stands.
  kits::Autopilot& drive(engine::GameObject& vehicle) const;
};

// Hands the running level's vehicle to the autopilot on the level's route
// (true), or back to the player (false): what a script's "autopilot" does.
// Returns what went wrong, empty on success.
// In the open world the route is the running mission's (none outside one).
std::string setLevelAutopilot(engine::Engine& engine, bool on);

// The autopilot drives the running level's vehicle in straight stretches
// through `points` (x, z pairs in metres, on the surface), from where it
// stands, and stops at the last: what a script's "drive-route" does.
std::string driveRoute(engine::Engine& engine, const std::vector<double>& points);

// Opens level `level` of `mode` ("career", "cargo", "parking", "stunt",
// "drawline", or "openworld", which has no levels) the way level
// selection does: what a script's "play-level" does. Returns what went
// wrong, empty on success.
std::string playLevel(engine::Engine& engine, std::string_view mode, int level);

// The vehicle index (0-11) of the vehicle in play, or -1 when no vehicle is
// in play (none spawned yet, or a swap under way): what a script's
// "expect-vehicle" reads.
int vehicleInPlay();

}  // namespace content
