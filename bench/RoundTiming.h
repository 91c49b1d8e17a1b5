#pragma once
// Timing of a benchmark's rounds by the steady clock: milliseconds since a start, and the
// median of the rounds' figures.
#include <algorithm>
#include <chrono>
#include <vector>

namespace kv::bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point started) {
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

// -1 for no rounds.
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace kv::bench
