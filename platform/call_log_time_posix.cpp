/*
 * Converts call times from UTC texts to FILETIME counts and from UTC to local time. Both
 * conversions shift by the same epoch difference, because the C library and days_from_civil count
 * from 1970 and the entries from 1601.
 */
#include "platform/call_log_source.h"

#include <time.h>

#include "platform/civil_days.h"

namespace teldora {

namespace {
constexpr int64_t kUnitsPerSecond = 10000000;
constexpr int64_t kEpochDifference = 11644473600LL;  // 1601-01-01 to 1970-01-01, seconds

bool digits(const std::string& s, size_t at, size_t count, int& out) {
  if (at + count > s.size()) return false;
  int v = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  out = v;
  return true;
}
}  // namespace

int64_t call_time_to_local(int64_t utc) {
  time_t seconds = time_t(utc / kUnitsPerSecond - kEpochDifference);
  struct tm local;
  // A time that localtime_r cannot convert comes back as UTC. Otherwise the offset is added to the
  // full value, so fractions of a second survive.
  if (localtime_r(&seconds, &local) == nullptr) return utc;
  return utc + int64_t(local.tm_gmtoff) * kUnitsPerSecond;
}

bool parse_iso8601_utc(const std::string& s, int64_t& out) {
  int year, month, day, hour, minute, second;
  // The length test comes before the fixed indexes, which reach up to 18.
  if (!digits(s, 0, 4, year) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, month) || s[7] != '-' ||
      !digits(s, 8, 2, day) || (s[10] != 'T' && s[10] != ' ') || !digits(s, 11, 2, hour) || s[13] != ':' ||
      !digits(s, 14, 2, minute) || s[16] != ':' || !digits(s, 17, 2, second)) {
    return false;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return false;
  size_t i = 19;
  int64_t fraction = 0;
  if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
    ++i;
    // Each digit is worth a tenth of the one before: .5 gives 5000000 units. Past the seventh
    // digit scale is 0 and nothing is added.
    int64_t scale = kUnitsPerSecond;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      scale /= 10;
      fraction += (s[i] - '0') * scale;
      ++i;
    }
  }
  int64_t offset = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    int oh = 0, om = 0;
    // The offset is subtracted below: 10:00+02:00 has offset 7200 and is 08:00 UTC.
    const int sign = s[i] == '-' ? -1 : 1;
    if (!digits(s, i + 1, 2, oh)) return false;
    size_t j = i + 3;
    if (j < s.size() && s[j] == ':') ++j;
    if (j < s.size()) digits(s, j, 2, om);
    offset = sign * (oh * 3600 + om * 60);
  }
  const int64_t unix_seconds = days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
  out = (unix_seconds + kEpochDifference) * kUnitsPerSecond + fraction;
  return true;
}

}  // namespace teldora
