/*
 * Decides at start-up, by asking the processor for AVX2, whether sixteen-lane loops run; the
 * override cannot enable them without it.
 */
#include "gfx/pixel_lanes.h"

namespace teldora {

namespace {

bool processor_has_wide_lanes() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

}  // namespace

bool detail::g_wide_lanes = processor_has_wide_lanes();

void allow_wide_lanes(bool allowed) { detail::g_wide_lanes = allowed && processor_has_wide_lanes(); }

}  // namespace teldora
