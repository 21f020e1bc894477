#include <windows.h>

#include "tarnpal.h"

// Ticks are milliseconds: in the Linux build they follow the simulated machine's clock, so
// traced durations are reproducible.
extern "C" uint64_t tarnpal_GetHiResTickCount(const uint64_t* start, double* elapsed_milliseconds) {
  uint64_t now = GetTickCount64();
  if (start != nullptr && elapsed_milliseconds != nullptr) {
    *elapsed_milliseconds = now >= *start ? static_cast<double>(now - *start) : 0.0;
  }
  return now;
}
