#pragma once
// One racer's standing in the race that its RaceManager runs: laps,
// checkpoints, place and times. The manager puts one on every car of its
// race (the player's too, unless it carries one already) and fills it every
// physics step. Disabling it (the game's "race statistics" switch) stops its
// car's checkpoints from being counted; the car keeps its place in the order.

#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace kits {

class RacerProgress : public engine::Behaviour<RacerProgress> {
 public:
  std::string racerName;  // shown in the results
  bool isPlayer = false;

  // --- Filled by the race manager ---
  int lapsCompleted = 0;
  int nextCheckpoint = 0;     // index, within the lap, of the checkpoint to pass next
  int checkpointsPassed = 0;  // in the whole race
  float distanceToNext = 0;   // metres on the ground plane to the next checkpoint
  int position = 0;           // 1 = leading; 0 before the race starts
  bool finished = false;
  double finishTime = 0;  // seconds of race time when it finished
  double lapStartTime = 0;
  double bestLapTime = 0;  // seconds; 0 until a lap is completed

  // Forgets the standing, ready for a new race.
  void Reset();

 private:
  friend class RaceManager;
  engine::Vec3 lastPosition_;
  bool hasLastPosition_ = false;
};

}  // namespace kits
