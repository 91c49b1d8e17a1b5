#pragma once
// Timing of a benchmark's rounds by the steady clock: milliseconds since a start, the
// median of the rounds' figures, and the machine's load they were taken under.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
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

// The machine's load average over 1, 5 and 15 minutes, as "1.20 0.90 0.70".
inline std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace kv::bench
