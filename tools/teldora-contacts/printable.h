#pragma once
// What teldora-contacts writes to a terminal. A card's fields, a caller's
// number and a file's name come from other people: left raw, an escape
// sequence in them would drive the terminal, a NUL would cut the line short,
// and a tab or line break would break the tool's records apart.

#include <initializer_list>
#include <string>
#include <string_view>

namespace teldora {

// The text as UTF-8 with nothing in it that a terminal acts on and no tab or
// line break: the C0 controls and DEL become \xNN, the C1 controls, the
// line and paragraph separators and the bidirectional controls (U+061C,
// U+200E, U+200F, U+202A..U+202E, U+2066..U+2069) become \u{NNNN}, '\' becomes
// "\\", and a byte of a file name that is not UTF-8 (platform/utf.h's
// from_host_bytes) becomes \xNN. Everything else is kept.
std::string printable(std::u16string_view text);

// The same for bytes that are UTF-8 mostly (a message that quotes a path).
std::string printable_bytes(std::string_view bytes);

// One record on standard output: the fields made printable, separated by
// tabs, closed by a line break.
void print_record(std::initializer_list<std::u16string_view> fields);

}  // namespace teldora
