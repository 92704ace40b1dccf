/*
 * Reads the monotonic clock, which setting the system time does not move, and sleeps.
 */
#include "platform/clock.h"

#include <time.h>

namespace teldora {

uint64_t tick_count_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

uint32_t tick_count() { return static_cast<uint32_t>(tick_count_us() / 1000u); }

void sleep_ms(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // An interrupted sleep goes on with the remainder left in ts.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace teldora
