#pragma once
// A small test circuit for the racing kit: a stadium of two straights joined
// by half circles on the flat test road, with a four-slot grid behind the
// start line and checkpoints round it, the start line last.

#include <cmath>
#include <numbers>
#include <vector>

#include "kits/vehicle/autopilot_course.h"
#include "kits/racing/race_manager.h"

namespace kits::test {

struct Stadium {
  float straight = 150;  // metres of each straight
  float radius = 40;     // metres of each half circle
};

// Driving north up x = 0 from the start line at z = 0, round the top half
// circle, south down x = -2r, round the bottom one and back to the line.
inline RaceTrack stadiumTrack(Stadium s = {}) {
  RaceTrack track;
  const float pi = std::numbers::pi_v<float>;
  const float r = s.radius;
  for (float z = 10; z <= s.straight; z += 10) track.path.push_back({0, 0, z});
  for (int i = 1; i < 12; ++i) {
    const float a = pi * static_cast<float>(i) / 12;
    track.path.push_back({-r + r * std::cos(a), 0, s.straight + r * std::sin(a)});
  }
  for (float z = s.straight; z >= 0; z -= 10) track.path.push_back({-2 * r, 0, z});
  for (int i = 1; i < 12; ++i) {
    const float a = pi * static_cast<float>(i) / 12;
    track.path.push_back({-r - r * std::cos(a), 0, -r * std::sin(a)});
  }
  track.path.push_back({0, 0, 0});
  // Two by two behind the line, slot 0 in front.
  for (int i = 0; i < 4; ++i) {
    const float x = i % 2 == 0 ? -2.5f : 2.5f;
    const float z = -8 - 8 * static_cast<float>(i);
    track.grid.push_back({{x, 0.8f, z}, engine::Quat::identity()});
  }
  const float w = 12;  // metres each side of a gate's centre
  track.checkpoints = {
      {{0, 0, s.straight / 2}, {0, 0, 1}, w},
      {{-r, 0, s.straight + r}, {-1, 0, 0}, w},
      {{-2 * r, 0, s.straight / 2}, {0, 0, -1}, w},
      {{-r, 0, -r}, {1, 0, 0}, w},
      {{0, 0, 0}, {0, 0, 1}, w},  // the start line
  };
  return track;
}

}  // namespace kits::test
