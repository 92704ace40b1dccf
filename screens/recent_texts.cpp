/*
 * Turns a call's plain values into display strings and keeps no state. call_time_text compares the
 * local_day of the call with that of the format's clock to choose between date and time, and asks
 * month_before_day for the order of the date's parts.
 */
#include "screens/recent_texts.h"

#include "foundation/text.h"
#include "model/contact.h"
#include "platform/date_format.h"

namespace teldora {

namespace {

constexpr int64_t kUnitsPerDay = 86400LL * 10000000LL;

// Keeps only the last two digits, so 7 gives "07" and 100 would give "00"; the callers here pass
// values below 60.
void two_digits(std::u16string& out, int value) {
  out.push_back(char16_t(u'0' + value / 10 % 10));
  out.push_back(char16_t(u'0' + value % 10));
}

}  // namespace

std::u16string duration_text(int seconds) {
  if (seconds < 0) seconds = 0;
  const int h = seconds / 3600;
  const int m = seconds / 60 % 60;
  const int s = seconds % 60;
  std::u16string out;
  if (h > 0) out = format_int(int64_t(h)) + u":";
  two_digits(out, m);
  out.push_back(u':');
  two_digits(out, s);
  return out;
}

bool month_before_day(const DateFormat& format) {
  const std::u16string sample = format.short_date(civil_time(2000, 11, 22));
  // npos is the largest position: a missing text lies after everything.
  return sample.find(u"11") < sample.find(u"22");
}

int64_t local_day(int64_t local_time) {
  // Rounds down on both sides of zero: -1 lands on day -1, where plain division would put it on
  // day 0.
  return local_time >= 0 ? local_time / kUnitsPerDay : -((-local_time + kUnitsPerDay - 1) / kUnitsPerDay);
}

std::u16string call_time_text(const DateFormat& format, int64_t local_time) {
  // A call dated later than today also falls through to the time.
  if (local_day(local_time) < local_day(format.now()))
    return format.day_and_month(local_time, month_before_day(format));
  return format.time_of_day(local_time);
}

std::u16string recents_name(const Contact& contact) {
  if (!contact.first_name.empty()) {
    if (contact.last_name.empty()) return contact.first_name;
    return contact.first_name + u" " + contact.last_name;
  }
  if (!contact.last_name.empty()) return contact.last_name;
  return contact.company;
}

}  // namespace teldora
