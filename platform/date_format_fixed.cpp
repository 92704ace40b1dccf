/*
 * Writes dates and times with civil_of and snprintf, so the text follows from the arguments alone.
 * Each formatter splits the time into civil fields, prints them into a stack buffer and converts
 * that to UTF-16. The given now is returned as it is, even 0, which the ICU backend takes as the
 * system clock.
 */
#include "platform/date_format.h"

#include <cstdio>

#include "platform/utf.h"

namespace teldora {

namespace {

constexpr const char* kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

class FixedDateFormat : public DateFormat {
 public:
  FixedDateFormat(int64_t now, bool day_first) : m_now(now), m_day_first(day_first) {}

  int64_t now() const override { return m_now; }

  std::u16string short_date(int64_t local) const override {
    const CivilDate d = civil_of(local);
    char text[32];
    if (m_day_first) {
      // 5 March 2005 gives "05.03.05": the year keeps its last two digits.
      std::snprintf(text, sizeof text, "%02d.%02d.%02d", d.day, d.month, d.year % 100);
    } else {
      std::snprintf(text, sizeof text, "%02d/%02d/%02d", d.month, d.day, d.year % 100);
    }
    return from_utf8(text);
  }

  // The order comes from month_first alone; m_day_first governs only short_date.
  std::u16string day_and_month(int64_t local, bool month_first) const override {
    const CivilDate d = civil_of(local);
    char text[48];
    if (month_first) {
      // civil_of yields months 1 to 12, so the index stays within 0 to 11.
      std::snprintf(text, sizeof text, "%s %02d", kMonths[d.month - 1], d.day);
    } else {
      std::snprintf(text, sizeof text, "%02d %s", d.day, kMonths[d.month - 1]);
    }
    return from_utf8(text);
  }

  std::u16string time_of_day(int64_t local) const override {
    const CivilDate d = civil_of(local);
    char text[16];
    // Seconds are dropped, not rounded: 14:05:59 gives "14:05".
    std::snprintf(text, sizeof text, "%02d:%02d", d.hour, d.minute);
    return from_utf8(text);
  }

 private:
  int64_t m_now;
  bool m_day_first;
};

}  // namespace

std::unique_ptr<DateFormat> make_fixed_date_format(int64_t now_local, bool day_first) {
  return std::make_unique<FixedDateFormat>(now_local, day_first);
}

}  // namespace teldora
