#pragma once
// One call of the phone's call history, as the recents show it.

#include <cstdint>
#include <string>
#include <string_view>

namespace teldora {

struct ContactEntry;

struct RecentCall {
  int index = 0;  // its position in the Document's recents
  std::u16string name;
  std::u16string number;
  std::u16string number_key;
  std::u16string label;  // kind name of the matched field ("Mobile"); empty when unlinked
  int direction = 0;     // 0 incoming, 1 missed, 2 outgoing
  int64_t time = 0;      // start, local time, FILETIME units
  int duration = 0;      // whole seconds
  const ContactEntry* contact = nullptr;  // the linked contact, or null
};

// The last seven decimal digits of a number, ignoring everything else; all
// its digits when it has fewer.
std::u16string number_key(std::u16string_view number);

}  // namespace teldora
