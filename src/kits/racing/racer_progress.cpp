/*
 * Puts a racer's standing back to its pre-race values, keeping the name and player flag.
 */
#include "kits/racing/racer_progress.h"

namespace kits {

void RacerProgress::Reset() {
  lapsCompleted = 0;
  nextCheckpoint = 0;
  checkpointsPassed = 0;
  distanceToNext = 0;
  position = 0;
  finished = false;
  finishTime = 0;
  lapStartTime = 0;
  bestLapTime = 0;
  hasLastPosition_ = false;
}

}  // namespace kits
