/*
 * Builds the plain data a race runs on, from the children of scene containers or as a generated
 * oval, and derives gates and lanes from it. Directions come from differences with the height
 * zeroed, while points keep their own heights. Reading can return a track with empty lists, so
 * valid() tells whether it is usable. laneOf() and offsetPath() share one sign, right being
 * positive, so a measured lane can be passed on as an offset.
 */
#include "kits/racing/race_track.h"

#include <cmath>
#include <numbers>

#include "engine/log.h"

namespace kits {

using engine::Vec3;

namespace {

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(engine::Quat q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// The right of a direction on the ground plane (forward +z, right +x).
Vec3 rightOf(Vec3 direction) { return Vec3{direction.z, 0, -direction.x}.normalized(); }

}  // namespace

// No checkpoints at all is fine, as is a zero forward, but a radius of zero or less fails the
// track.
bool RaceTrack::valid() const {
  if (path.empty() || grid.empty()) return false;
  for (const Vec3& point : path) {
    if (!finite(point)) return false;
  }
  for (const RaceGridSlot& slot : grid) {
    if (!finite(slot.position) || !finite(slot.rotation)) return false;
  }
  for (const RaceCheckpoint& checkpoint : checkpoints) {
    if (!finite(checkpoint.position) || !finite(checkpoint.forward) ||
        !std::isfinite(checkpoint.radius) || checkpoint.radius <= 0) {
      return false;
    }
  }
  return true;
}

std::vector<RaceCheckpoint> RaceTrack::withDefaultCheckpoints(float radius) const {
  if (!checkpoints.empty()) return checkpoints;
  std::vector<RaceCheckpoint> made;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // The first waypoint has no predecessor, so its gate faces along the way from the front grid
    // slot; without a grid the difference is zero.
    Vec3 from = i > 0 ? path[i - 1] : (grid.empty() ? path[i] : grid.front().position);
    made.push_back({path[i], flat(path[i] - from).normalized(), radius});
  }
  return made;
}

float RaceTrack::laneOf(Vec3 point) const {
  if (path.empty()) return 0;
  Vec3 direction;
  if (path.size() > 1) direction = flat(path[1] - path[0]).normalized();
  // A unit vector has length 1, so under 0.5 means no direction: a single waypoint, or two first
  // ones that coincide on the ground.
  if (direction.length() < 0.5f && !grid.empty()) {
    direction = flat(path[0] - grid.front().position).normalized();
  }
  if (direction.length() < 0.5f) return 0;
  // On a path heading +z from (0, 0, 10), right is +x, so a point at (2.5, 0, -8) gives 2.5.
  return Vec3::dot(flat(point - path[0]), rightOf(direction));
}

std::vector<Vec3> offsetPath(const std::vector<Vec3>& path, float offset, bool circuit) {
  const std::size_t count = path.size();
  if (count < 2 || offset == 0) return path;
  std::vector<Vec3> moved;
  moved.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const bool first = i == 0, last = i + 1 == count;
    // On an open path an end point is its own neighbour, so the one real stretch there decides
    // alone.
    const Vec3 previous = first ? (circuit ? path[count - 1] : path[i]) : path[i - 1];
    const Vec3 next = last ? (circuit ? path[0] : path[i]) : path[i + 1];
    const Vec3 in = flat(path[i] - previous).normalized();
    const Vec3 out = flat(next - path[i]).normalized();
    Vec3 across = rightOf(in + out);
    // In a full reversal in and out cancel, leaving no bisector to go by.
    if (across.length() < 0.5f) across = rightOf(in.length() > 0.5f ? in : out);
    // Keep the lane's width through a corner: a mitre, no wider than twice.
    const Vec3 side = rightOf(in.length() > 0.5f ? in : out);
    // Cosine of half the turn: a 90 degree corner gives 0.707 and a stretch of 1.41, so an offset
    // of 2 m moves the point 2.83 m and keeps it 2 m from both stretches.
    const float cosine = std::fabs(Vec3::dot(across, side));
    const float stretch = cosine > 0.5f ? 1 / cosine : 2;
    moved.push_back(path[i] + across * (offset * stretch));
  }
  return moved;
}

std::vector<Waypoint> toWaypoints(const std::vector<Vec3>& points) {
  std::vector<Waypoint> route;
  route.reserve(points.size());
  for (const Vec3& point : points) route.push_back({point});
  return route;
}

RaceTrack readRaceTrack(const engine::GameObject* path, const engine::GameObject* grid,
                        const engine::GameObject* checkpoints, float checkpointRadius,
                        const std::string& where) {
  RaceTrack track;
  // The index is the child's place in its container; entries after a dropped one move up in the
  // list.
  auto dropped = [&](const char* list, int index) {
    engine::log::error(where + ": " + list + " " + std::to_string(index) +
                       " is not a finite point; dropping it");
  };
  if (path) {
    for (int i = 0; i < path->childCount(); ++i) {
      const Vec3 point = path->child(i).transform().position();
      if (finite(point)) {
        track.path.push_back(point);
      } else {
        dropped("waypoint", i);
      }
    }
  }
  if (grid) {
    for (int i = 0; i < grid->childCount(); ++i) {
      const engine::Transform& t = grid->child(i).transform();
      const RaceGridSlot slot{t.position(), t.rotation()};
      if (finite(slot.position) && finite(slot.rotation)) {
        track.grid.push_back(slot);
      } else {
        dropped("grid slot", i);
      }
    }
  }
  if (checkpoints) {
    for (int i = 0; i < checkpoints->childCount(); ++i) {
      const engine::Transform& t = checkpoints->child(i).transform();
      const RaceCheckpoint checkpoint{t.position(), flat(t.forward()).normalized(),
                                      checkpointRadius};
      if (finite(checkpoint.position) && finite(checkpoint.forward)) {
        track.checkpoints.push_back(checkpoint);
      } else {
        dropped("checkpoint", i);
      }
    }
  }
  return track;
}

RaceTrack ovalCircuit(float straight, float radius, int gridSlots) {
  RaceTrack track;
  const float pi = std::numbers::pi_v<float>;
  const float r = radius;
  constexpr int kArcPoints = 12;
  // Starts at 10 because the start line's own point is added last, closing the lap.
  for (float z = 10; z <= straight; z += 10) track.path.push_back({0, 0, z});
  // Skips both ends of the half circle, where the straights meet it; i = 6 is the top, (-r, 0,
  // straight + r).
  for (int i = 1; i < kArcPoints; ++i) {
    const float a = pi * static_cast<float>(i) / kArcPoints;
    track.path.push_back({-r + r * std::cos(a), 0, straight + r * std::sin(a)});
  }
  for (float z = straight; z >= 0; z -= 10) track.path.push_back({-2 * r, 0, z});
  for (int i = 1; i < kArcPoints; ++i) {
    const float a = pi * static_cast<float>(i) / kArcPoints;
    track.path.push_back({-r - r * std::cos(a), 0, -r * std::sin(a)});
  }
  track.path.push_back({0, 0, 0});
  for (int i = 0; i < gridSlots; ++i) {
    // Slots alternate sides: slot 0 at x -2.5, z -8, slot 1 at x 2.5, z -16.
    const float x = i % 2 == 0 ? -2.5f : 2.5f;
    const float z = -8 - 8 * static_cast<float>(i);
    track.grid.push_back({{x, 0.8f, z}, engine::Quat::identity()});
  }
  constexpr float kGate = 12;
  track.checkpoints = {
      {{0, 0, straight / 2}, {0, 0, 1}, kGate},
      {{-r, 0, straight + r}, {-1, 0, 0}, kGate},
      {{-2 * r, 0, straight / 2}, {0, 0, -1}, kGate},
      {{-r, 0, -r}, {1, 0, 0}, kGate},
      {{0, 0, 0}, {0, 0, 1}, kGate},
  };
  return track;
}

}  // namespace kits
