#pragma once
// Day counts of the proleptic Gregorian calendar, shared by the call log's
// time stamps and the date formats.

#include <cstdint>

namespace teldora {

// The days from 1970-01-01 to the civil date y-m-d (negative before it).
constexpr int64_t days_from_civil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace teldora
