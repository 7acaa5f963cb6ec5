#pragma once
// Slow tests (kill loops, long drives) repeat a round many times. The full
// count runs by default; OFFROAD_SLOW_TEST_SHARE, a percentage from 1 to 100,
// runs that share of the rounds instead (the sanitizer pass, whose builds run
// several times slower, sets it). The tests carry the CTest label "slow".

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string_view>

namespace test_support {

// The share of rounds to run, in percent: 100 unless the environment sets a
// valid one. A value that is not a number from 1 to 100 is refused with a
// line on the log and the full count runs.
inline int slowTestShare() {
  const char* text = std::getenv("OFFROAD_SLOW_TEST_SHARE");
  if (!text || !*text) return 100;
  const std::string_view value(text);
  int share = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), share);
  if (error != std::errc() || end != value.data() + value.size() || share < 1 || share > 100) {
    std::cerr << "OFFROAD_SLOW_TEST_SHARE='" << value
              << "' is not a percentage from 1 to 100; the full rounds run\n";
    return 100;
  }
  return share;
}

// `full` rounds scaled by the share, at least one.
inline int slowTestRounds(int full) {
  return std::max(1, full * slowTestShare() / 100);
}

}  // namespace test_support
