#pragma once
// The pseudo-random generator the C run-time library has always published (state × 214013
// + 2531011, 15-bit output), one per object that needs it, so that a sequence drawn from a
// given seed repeats exactly and no other part of the program draws from it.
#include <cstdint>

class CCrtRandom {
 public:
  static constexpr int kMax = 0x7FFF;

  explicit CCrtRandom(uint32_t seed = 1) : m_state(seed) {}
  void Seed(uint32_t seed) { m_state = seed; }
  // 0 to kMax.
  int Next() {
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & kMax);
  }
  // [0, 1).
  double NextUnit() { return Next() / double(kMax + 1); }

 private:
  uint32_t m_state;
};
