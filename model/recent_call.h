#pragma once
// One call of the phone's call history, as the recents show it.

#include <cstdint>
#include <string>
#include <string_view>

namespace teldora {

struct Contact;
struct ContactEntry;
struct ContactField;

struct RecentCall {
  int index = 0;  // its position in the Document's recents
  std::u16string name;
  std::u16string number;      // empty when the caller withheld it
  std::u16string number_key;  // empty for a number without digits: never linked
  std::u16string label;  // kind name of the matched field ("Mobile"); empty when unlinked
  int direction = 0;     // 0 incoming, 1 missed, 2 outgoing
  int64_t time = 0;      // start, local time, FILETIME units
  int duration = 0;      // whole seconds
  const ContactEntry* contact = nullptr;  // the linked contact, or null

  bool withheld() const { return number.empty(); }
};

// The language key of the name shown for a call whose number was withheld.
inline constexpr char16_t kUnknownCallerKey[] = u"UnknownCaller";

// The last seven decimal digits of a number, ignoring everything else; all
// its digits when it has fewer.
std::u16string number_key(std::u16string_view number);

// The contact's phone field that a call with that number key is linked
// through: the last phone field with the key, whose kind names the call's
// label. Null when there is none, and always for an empty key (a withheld
// number, or an address without digits).
const ContactField* matching_phone_field(const Contact& contact, std::u16string_view key);

}  // namespace teldora
