#pragma once
// The small test circuit of the racing kit's tests: the kit's oval on the
// flat test road (see kits::ovalCircuit for where its gates lie).

#include "kits/racing/race_manager.h"
#include "kits/racing/race_track.h"
#include "kits/vehicle/autopilot_course.h"

namespace kits::test {

struct Stadium {
  float straight = 150;  // metres of each straight
  float radius = 40;     // metres of each half circle
};

inline RaceTrack stadiumTrack(Stadium s = {}) { return ovalCircuit(s.straight, s.radius, 4); }

}  // namespace kits::test
