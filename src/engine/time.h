#pragma once
// The one clock of the game. Real time advances by whatever the caller says a
// frame lasted; game time advances by real time times the time scale; physics
// runs in fixed steps of game time. Nothing here reads the wall clock, so a
// headless run or a test replays exactly.

#include <cstdint>

namespace engine {

// What one call to Clock::advance decided for the coming frame.
struct FrameTiming {
  double deltaTime = 0;          // seconds of game time this frame
  double unscaledDeltaTime = 0;  // seconds of real time this frame
  int fixedSteps = 0;            // physics steps to run this frame
};

class Clock {
 public:
  // Length of one physics step, seconds of game time.
  static constexpr double kFixedDeltaTime = 0.02;
  // Longest frame that game time honours, seconds of real time; a longer
  // frame (a stall) is clamped so physics does not spiral.
  static constexpr double kMaximumDeltaTime = 1.0 / 3.0;
  // Most physics steps one frame may run; leftover time is dropped.
  static constexpr int kMaxFixedSteps = 50;

  // Advances all clocks by one frame of `realSeconds` (negative counts as 0).
  FrameTiming advance(double realSeconds);

  // Scale of game time against real time; 0 freezes game time (and physics),
  // 1 is normal. Negative values are refused and read as 0.
  void setTimeScale(double scale);
  double timeScale() const { return timeScale_; }

  double time() const { return time_; }                  // game seconds since start
  double unscaledTime() const { return unscaledTime_; }  // real seconds since start
  double deltaTime() const { return frame_.deltaTime; }
  double unscaledDeltaTime() const { return frame_.unscaledDeltaTime; }
  double fixedTime() const { return fixedTime_; }  // game seconds simulated by physics
  std::int64_t frameCount() const { return frameCount_; }
  const FrameTiming& frame() const { return frame_; }

  // Called by the frame loop after each physics step.
  void completeFixedStep() { fixedTime_ += kFixedDeltaTime; }

 private:
  double timeScale_ = 1;
  double time_ = 0;
  double unscaledTime_ = 0;
  double fixedTime_ = 0;
  double accumulator_ = 0;
  std::int64_t frameCount_ = 0;
  FrameTiming frame_;
};

}  // namespace engine
