#pragma once
// Time as the engine sees it: a millisecond tick count from a monotonic
// clock, and sleeping.

#include <cstdint>

namespace teldora {

// Milliseconds since an arbitrary start (monotonic; wraps after 49 days).
uint32_t tick_count();

// Microseconds since the same start, for timings finer than a tick.
uint64_t tick_count_us();

void sleep_ms(uint32_t ms);

}  // namespace teldora
