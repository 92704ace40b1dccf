#pragma once
// Dates and times as the user's locale writes them, for the call history.
// Times are local wall-clock times in FILETIME units (100 ns since
// 1601-01-01), as the call log delivers them: no zone is applied here.
//
// The real backend is ICU with the locale of LC_ALL, LC_TIME or LANG (in
// that order; "de_DE.UTF-8" is ICU's "de_DE"); the headless one writes a
// fixed English day-first or month-first form, for tests that must not
// depend on a locale's data. Both may be given a fixed "now".

#include <cstdint>
#include <memory>
#include <string>

namespace teldora {

class DateFormat {
 public:
  virtual ~DateFormat() = default;
  // The local time now.
  virtual int64_t now() const = 0;
  // The date in the user's short date format ("22.11.00", "11/22/00").
  virtual std::u16string short_date(int64_t local) const = 0;
  // The two-digit day and the full month name, in that order or the month
  // first ("05 March", "März 05").
  virtual std::u16string day_and_month(int64_t local, bool month_first) const = 0;
  // Hours and minutes in the user's time format, without seconds
  // ("14:05", "2:05 PM").
  virtual std::u16string time_of_day(int64_t local) const = 0;
};

// ICU's formats for the locale (an ICU or POSIX locale name such as
// "de_DE" or "en_US.UTF-8"); empty takes the user's LC_TIME as above. A
// now_local of 0 follows the system clock.
std::unique_ptr<DateFormat> make_icu_date_format(const std::string& locale = {}, int64_t now_local = 0);

// Headless: English month names, the short date as dd.MM.yy (day_first)
// or MM/dd/yy, the time as HH:mm; now is fixed.
std::unique_ptr<DateFormat> make_fixed_date_format(int64_t now_local, bool day_first);

// The process's formats: ICU with the user's locale until set_date_format
// replaces them (tests give their own).
const DateFormat& date_format();
void set_date_format(std::unique_ptr<DateFormat> format);

// The local time now from the system clock, in FILETIME units.
int64_t local_time_now();

// FILETIME units of a civil date and time (no zone applied).
int64_t civil_time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

struct CivilDate {
  int year = 1601, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};
CivilDate civil_of(int64_t time);

}  // namespace teldora
