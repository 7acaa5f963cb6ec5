#pragma once
// The wall-clock date the game sees (daily rewards and the like). It follows
// the system clock until a test or script sets it; once set it stands still
// except when advanced explicitly.

#include <chrono>
#include <optional>

namespace engine {

class DateClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  TimePoint now() const { return fixed_ ? *fixed_ : std::chrono::system_clock::now(); }
  void set(TimePoint when) { fixed_ = when; }
  void advance(std::chrono::seconds by) { fixed_ = now() + by; }
  void followSystemClock() { fixed_.reset(); }
  bool isFixed() const { return fixed_.has_value(); }

 private:
  std::optional<TimePoint> fixed_;
};

}  // namespace engine
