/*
 * Converts between civil dates and 100 ns counts from 1601 by integer arithmetic, and holds the
 * process's DateFormat behind one mutex. The mutex guards the pointer only: a reference from
 * date_format ends when set_date_format replaces the object.
 */
#include "platform/date_format.h"

#include <time.h>

#include <mutex>

#include "platform/call_log_source.h"
#include "platform/civil_days.h"

namespace teldora {

namespace {

constexpr int64_t kUnitsPerSecond = 10000000;
constexpr int64_t kUnixEpochSeconds = 11644473600LL;  // 1601-01-01 to 1970-01-01
// 1601-01-01 as days since 1970-01-01.
constexpr int64_t kFiletimeEpochDays = -134774;

std::mutex g_mutex;
std::unique_ptr<DateFormat> g_format;

// Rounds down where C++ division truncates: floor_div(-1, 86400) is -1, not 0, so a time before
// 1601 falls on the day before.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int64_t civil_time(int year, int month, int day, int hour, int minute, int second) {
  const int64_t days = days_from_civil(year, month, day) - kFiletimeEpochDays;
  return ((days * 24 + hour) * 60 + minute) * 60 * kUnitsPerSecond + int64_t(second) * kUnitsPerSecond;
}

CivilDate civil_of(int64_t time) {
  const int64_t seconds = floor_div(time, kUnitsPerSecond);
  int64_t days = floor_div(seconds, 86400) + kFiletimeEpochDays;
  const int64_t rest = seconds - floor_div(seconds, 86400) * 86400;
  // Years are counted from March here, which puts the leap day last. Time 0 gives days 584694, era
  // 4, doe 306, yoe 0, doy 306 and mp 10: day 1, month 1 and, with the carry for January, year
  // 1601.
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  CivilDate out;
  out.day = int(doy - (153 * mp + 2) / 5 + 1);
  out.month = int(mp < 10 ? mp + 3 : mp - 9);
  out.year = int(yoe + era * 400 + (out.month <= 2));
  out.hour = int(rest / 3600);
  out.minute = int(rest / 60 % 60);
  out.second = int(rest % 60);
  return out;
}

int64_t local_time_now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const int64_t utc = (int64_t(ts.tv_sec) + kUnixEpochSeconds) * kUnitsPerSecond + ts.tv_nsec / 100;
  return call_time_to_local(utc);
}

const DateFormat& date_format() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Also runs after set_date_format(nullptr), which thus brings the ICU default back.
  if (!g_format) g_format = make_icu_date_format();
  return *g_format;
}

void set_date_format(std::unique_ptr<DateFormat> format) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_format = std::move(format);
}

}  // namespace teldora
