#pragma once
// Key codes: the small numbers by which the element tree knows keys, their
// names (as skins write them in "bind_key" and scripts in "key"), and the
// translation from the window's virtual keys.

#include <cstdint>
#include <optional>
#include <string_view>

namespace teldora {

enum KeyCode : int {
  KeyNone = 0, KeyShift = 1, KeyCtrl = 2, KeyAlt = 3, KeyLeft = 4, KeyRight = 5, KeyUp = 6,
  KeyDown = 7, KeyEsc = 8, KeyEnter = 9, KeySpace = 10, KeyBackspace = 11, KeyDel = 12,
  KeyInsert = 13, KeyHome = 14, KeyEnd = 15, KeyPageDown = 16, KeyPageUp = 17, KeyTab = 18,
  KeyContextMenu = 19, KeyA = 20, KeyZ = 45, Key0 = 46, Key9 = 55, KeyStar = 56, KeyPound = 57,
  KeyCallMake = 58, KeyCallEnd = 59, KeySlide = 60, KeySoftLeft = 61, KeySoftRight = 62,
  KeyVolumeUp = 63, KeyVolumeDown = 64,
};

// The first key whose name is exactly text (letter case matters).
std::optional<int> parse_key_name(std::u16string_view text);
// The name of a code, or none.
std::optional<std::u16string_view> key_name(int code);
// The key code a virtual key produces; 0 (None) for keys not listed.
int key_code_from_virtual_key(uint32_t vk);
// A virtual key that produces the code, or 0 when no key does (Esc, SLIDE).
uint32_t virtual_key_for_code(int code);

}  // namespace teldora
