/*
 * Turns each frame's real duration into scaled game time and a number of fixed physics steps,
 * carrying the time short of a whole step over to the next frame.
 */
#include "engine/time.h"

#include <algorithm>
#include <string>

#include "engine/log.h"

namespace engine {

namespace {
// Fixed steps compare accumulated sums of 0.02; allow for rounding so that
// 50 frames of 0.02 s run exactly 50 steps.
constexpr double kStepEpsilon = 1e-9;
}  // namespace

FrameTiming Clock::advance(double realSeconds) {
  double real = std::max(realSeconds, 0.0);
  FrameTiming timing;
  timing.unscaledDeltaTime = real;
  timing.deltaTime = std::min(real, kMaximumDeltaTime) * timeScale_;

  accumulator_ += timing.deltaTime;
  while (accumulator_ + kStepEpsilon >= kFixedDeltaTime && timing.fixedSteps < kMaxFixedSteps) {
    accumulator_ -= kFixedDeltaTime;
    ++timing.fixedSteps;
  }
  // At the cap the backlog is cut to one step: at scale 6 a 1 s frame gives 2 s, 50 steps use 1 s,
  // and the other 1 s shrinks to 0.02.
  if (timing.fixedSteps == kMaxFixedSteps) accumulator_ = std::min(accumulator_, kFixedDeltaTime);
  accumulator_ = std::max(accumulator_, 0.0);

  time_ += timing.deltaTime;
  unscaledTime_ += real;
  ++frameCount_;
  frame_ = timing;
  return timing;
}

void Clock::setTimeScale(double scale) {
  // Negated so that NaN is refused too.
  if (!(scale >= 0)) {
    log::warning("time scale " + std::to_string(scale) + " refused; using 0");
    scale = 0;
  }
  timeScale_ = scale;
}

}  // namespace engine
