#pragma once
// The texts of a recent-calls row: the duration, the date or time of the
// call in the user's formats, and the name of the linked contact.

#include <cstdint>
#include <string>

namespace teldora {

class DateFormat;
struct Contact;

// Hours only when there are any: 5 s "00:05", 75 s "01:15", 3605 s
// "1:00:05". A negative duration counts as none.
std::u16string duration_text(int seconds);

// Whether the user's dates name the month before the day: 22 November 2000
// in the short date format, read for the first "11" and the first "22" (one
// that is missing counts as lying after everything). A date without "11"
// is day first; one with "11" but without "22" is month first.
bool month_before_day(const DateFormat& format);

// A call of today (local time, from midnight on, by the format's clock)
// shows its time without seconds; an earlier one its day and full month
// name, in the order the user's dates take ("05 March", "March 05").
std::u16string call_time_text(const DateFormat& format, int64_t local_time);

// The local calendar day of a local time, for comparing days.
int64_t local_day(int64_t local_time);

// How a call names its contact: the first name, a space and the last name
// when the first name is not empty; else the last name; else the company.
// Empty for a contact without any of them.
std::u16string recents_name(const Contact& contact);

}  // namespace teldora
