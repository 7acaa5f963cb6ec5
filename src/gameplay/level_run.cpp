/*
 * Keeps the phase, outcome and pause of one run consistent. Changes are requests that return false
 * when refused, so callers can act only on a change that took place.
 */
#include "gameplay/level_run.h"

namespace game {

std::string_view toString(RunPhase phase) {
  switch (phase) {
    case RunPhase::Loading:
      return "Loading";
    case RunPhase::Briefing:
      return "Briefing";
    case RunPhase::Countdown:
      return "Countdown";
    case RunPhase::Driving:
      return "Driving";
    case RunPhase::Outcome:
      return "Outcome";
    case RunPhase::Panels:
      return "Panels";
  }
  return "?";
}

// Relies on the declaration order of RunPhase: from Driving, a request for Countdown or for
// Driving itself is refused.
bool LevelRun::advance(RunPhase next) {
  if (next <= phase_) return false;
  phase_ = next;
  return true;
}

bool LevelRun::decide(RunOutcome outcome, LossCause cause) {
  if (decided() || outcome == RunOutcome::None) return false;
  outcome_ = outcome;
  cause_ = outcome == RunOutcome::Failed ? cause : LossCause::Unknown;
  resultOpened_ = false;
  paused_ = false;
  // Does nothing when the run is already in Panels; the outcome is still recorded.
  advance(RunPhase::Outcome);
  return true;
}

bool LevelRun::openResult() {
  if (!decided() || resultOpened_) return false;
  resultOpened_ = true;
  advance(RunPhase::Panels);
  return true;
}

bool LevelRun::revive() {
  if (outcome_ != RunOutcome::Failed) return false;
  outcome_ = RunOutcome::None;
  cause_ = LossCause::Unknown;
  resultOpened_ = false;
  // Assigned directly because advance refuses to go back.
  phase_ = RunPhase::Driving;
  return true;
}

bool LevelRun::pause() {
  if (decided()) return false;
  paused_ = true;
  return true;
}

}  // namespace game
