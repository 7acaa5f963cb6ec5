#pragma once
// One run of a level as an explicit phase, so that the timer, the ads and the
// outcome ask it instead of each other's flags:
//
//   Loading    the level and the vehicle are being made
//   Briefing   the loading screen, the objective or the tutorial is up
//   Countdown  the mode's start animation counts down (stunt levels)
//   Driving    the player drives; the only phase in which the level time counts
//   Outcome    the run is won or lost; the outcome sequence plays
//   Panels     an offer or the completion or failure panel is up
//
// Phases only move forward, with one way back: a revive returns a lost run
// from its panels to Driving. A pause is held beside the phase, so resuming
// returns to the phase it interrupted. A run has at most one outcome at a
// time, and its completion or failure panel opens at most once.

#include <string_view>

namespace game {

enum class RunPhase { Loading, Briefing, Countdown, Driving, Outcome, Panels };
enum class RunOutcome { None, Completed, Failed };
// Why a run was lost; Unknown when the loss came without one.
enum class LossCause { Unknown, TimeOut, LoadLost, FellOff, Crashed };

std::string_view toString(RunPhase phase);

class LevelRun {
 public:
  RunPhase phase() const { return phase_; }
  RunOutcome outcome() const { return outcome_; }
  LossCause lossCause() const { return cause_; }
  bool paused() const { return paused_; }

  // Moves on to `next` when it lies ahead; otherwise nothing changes.
  // Returns whether the phase changed.
  bool advance(RunPhase next);
  // The player can drive and the level time counts.
  bool clockRuns() const { return phase_ == RunPhase::Driving && !paused_; }
  // The run has its outcome (won or lost, and not revived).
  bool decided() const { return outcome_ != RunOutcome::None; }

  // Gives the run its outcome and enters Outcome; false, and nothing
  // changes, when it already has one.
  bool decide(RunOutcome outcome, LossCause cause = LossCause::Unknown);
  // The completion or failure panel may open: true once per outcome.
  bool openResult();
  // A lost run drives on: no outcome, Driving again. False, and nothing
  // changes, unless the run is lost.
  bool revive();

  // A pause is only taken before the outcome; false when it is refused.
  bool pause();
  void resume() { paused_ = false; }

 private:
  RunPhase phase_ = RunPhase::Loading;
  RunOutcome outcome_ = RunOutcome::None;
  LossCause cause_ = LossCause::Unknown;
  bool paused_ = false;
  bool resultOpened_ = false;
};

}  // namespace game
