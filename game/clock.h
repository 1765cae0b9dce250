// Readings of the millisecond clock wrap from the largest positive count to
// negative counts after 24.9 days of uptime. Comparing readings by their wrapped
// difference keeps a game that runs across that moment playing as any other.
#pragma once

#include <cstdint>

// later - earlier, wrapped to 32 bits.
inline int32_t ClockDiff(int32_t later, int32_t earlier) {
  return int32_t(uint32_t(later) - uint32_t(earlier));
}

// reading + milliseconds, wrapped to 32 bits.
inline int32_t ClockAdd(int32_t reading, int32_t milliseconds) {
  return int32_t(uint32_t(reading) + uint32_t(milliseconds));
}
