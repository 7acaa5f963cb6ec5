#pragma once
// What a race is run on, as plain data: the path the opponents drive, the
// starting grid and the checkpoints that count a lap. Scenes usually give
// them as three container objects whose children, in order, are the
// waypoints, the grid slots and the checkpoints (readRaceTrack); code and
// tests may fill a RaceTrack directly.
//
// Units: world metres. Distances on the ground plane (heights ignored), as
// the autopilot measures them.

#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/math.h"
#include "kits/vehicle/autopilot.h"

namespace kits {

// Where one car starts: position (on or just above the ground) and facing.
struct RaceGridSlot {
  engine::Vec3 position;
  engine::Quat rotation;
};

// A gate across the track. A car passes it when it comes within `radius`
// of `position`, or when it crosses the line through `position` across
// `forward` (the way the race goes through it) within `radius` of it.
struct RaceCheckpoint {
  engine::Vec3 position;
  engine::Vec3 forward{0, 0, 1};  // ground plane; zero: only the radius counts
  float radius = 12;              // metres
};

struct RaceTrack {
  // Waypoints in driving order from the grid to the finish. For a race of
  // several laps the path is a circuit: after its last point it goes on at
  // its first.
  std::vector<engine::Vec3> path;
  // Slot 0 is the front of the grid.
  std::vector<RaceGridSlot> grid;
  // In driving order; passing the last one ends a lap. Empty: every
  // waypoint of the path is a checkpoint (see withDefaultCheckpoints).
  std::vector<RaceCheckpoint> checkpoints;

  // Usable: at least one waypoint and one grid slot, every value finite.
  bool valid() const;
  // The checkpoints, or when there are none, one on every waypoint facing
  // the way the path arrives there, of `radius` metres.
  std::vector<RaceCheckpoint> withDefaultCheckpoints(float radius) const;
  // Metres the point lies to the right (+) or left (-) of the path's first
  // stretch, from the first waypoint back along it: the lane a car keeps.
  float laneOf(engine::Vec3 point) const;
};

// The path moved `offset` metres to the right (negative: left) at every
// waypoint, across the way the path turns there: a lane beside it. A race
// of several laps wraps round (`circuit`); otherwise the ends are squared.
std::vector<engine::Vec3> offsetPath(const std::vector<engine::Vec3>& path, float offset,
                                     bool circuit);

// Waypoints for the autopilot along `points` (speeds and radii left to it).
std::vector<Waypoint> toWaypoints(const std::vector<engine::Vec3>& points);

// Reads the children of the three containers in order (inactive ones
// included): a waypoint at each child of `path`, a grid slot at each child
// of `grid` (its position and rotation), a checkpoint at each child of
// `checkpoints` (its position and forward, `checkpointRadius` metres wide
// each side). A missing container gives an empty list; `where` names the
// race in the log lines for what is dropped (values that are not finite).
RaceTrack readRaceTrack(const engine::GameObject* path, const engine::GameObject* grid,
                        const engine::GameObject* checkpoints, float checkpointRadius,
                        const std::string& where);

// An oval circuit on flat ground at height 0: north up x = 0 from the start
// line at z = 0 for `straight` metres, round a half circle of `radius`
// metres to the west, south down x = -2 × radius and round again to the
// line; a waypoint every 10 m or so, `gridSlots` slots two by two behind the
// line (slot 0 in front, 8 m apart, 5 m between the columns) and five gates
// of 12 m either side: half way up, the top, half way down, the bottom and,
// last, the start line. For practice races, tests and benchmarks.
RaceTrack ovalCircuit(float straight = 150, float radius = 40, int gridSlots = 4);

}  // namespace kits
