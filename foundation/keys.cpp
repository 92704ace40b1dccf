/*
 * Translates between key codes, key names and virtual keys by scanning one constant table from the
 * front. Nothing here changes at run time, so the functions need no locking and no order of calls.
 * Codes, names and non-zero virtual keys are unique in the table; only the virtual key 0 repeats,
 * for None, Esc and SLIDE.
 */
#include "foundation/keys.h"

#include <array>

namespace teldora {

namespace {

// The code is stored, not taken from the row's position: 58 and 59 stand before 56, so indexing
// the table by code would give wrong rows.
struct KeyEntry {
  int code;
  std::u16string_view name;
  uint32_t vk;  // the virtual key that produces it, 0 for none
};

// In the table's order, except that CALL_MAKE and CALL_END follow "9".
constexpr std::array<KeyEntry, 65> kKeys = {{
    {0, u"None", 0},        {1, u"Shift", 0x10},    {2, u"Ctrl", 0x11},
    {3, u"Alt", 0x12},      {4, u"Left", 0x25},     {5, u"Right", 0x27},
    {6, u"Up", 0x26},       {7, u"Down", 0x28},     {8, u"Esc", 0},
    {9, u"Enter", 0x0D},    {10, u"Space", 0x20},   {11, u"Backspace", 0x08},
    {12, u"Del", 0x2E},     {13, u"Insert", 0x2D},  {14, u"Home", 0x24},
    {15, u"End", 0x23},     {16, u"PageDown", 0x22},{17, u"PageUp", 0x21},
    {18, u"Tab", 0x09},     {19, u"ContextMenu", 0x5D},
    {20, u"A", 'A'}, {21, u"B", 'B'}, {22, u"C", 'C'}, {23, u"D", 'D'}, {24, u"E", 'E'},
    {25, u"F", 'F'}, {26, u"G", 'G'}, {27, u"H", 'H'}, {28, u"I", 'I'}, {29, u"J", 'J'},
    {30, u"K", 'K'}, {31, u"L", 'L'}, {32, u"M", 'M'}, {33, u"N", 'N'}, {34, u"O", 'O'},
    {35, u"P", 'P'}, {36, u"Q", 'Q'}, {37, u"R", 'R'}, {38, u"S", 'S'}, {39, u"T", 'T'},
    {40, u"U", 'U'}, {41, u"V", 'V'}, {42, u"W", 'W'}, {43, u"X", 'X'}, {44, u"Y", 'Y'},
    {45, u"Z", 'Z'},
    {46, u"0", '0'}, {47, u"1", '1'}, {48, u"2", '2'}, {49, u"3", '3'}, {50, u"4", '4'},
    {51, u"5", '5'}, {52, u"6", '6'}, {53, u"7", '7'}, {54, u"8", '8'}, {55, u"9", '9'},
    {58, u"CALL_MAKE", 0x72}, {59, u"CALL_END", 0x73},
    {56, u"*", 0x77},       {57, u"#", 0x78},       {60, u"SLIDE", 0},
    {61, u"SOFT_LEFT", 0x70}, {62, u"SOFT_RIGHT", 0x71},
    {63, u"VOLUME_UP", 0x75}, {64, u"VOLUME_DOWN", 0x76},
}};

}  // namespace

// Digits are names here, so "5" gives code 51 and not 5. "None" gives 0, which is not the empty
// result of an unknown name.
std::optional<int> parse_key_name(std::u16string_view text) {
  for (const auto& k : kKeys)
    if (k.name == text) return k.code;
  return std::nullopt;
}

std::optional<std::u16string_view> key_name(int code) {
  for (const auto& k : kKeys)
    if (k.code == code) return k.name;
  return std::nullopt;
}

int key_code_from_virtual_key(uint32_t vk) {
  // 0x1B is in no row, so without this test it would end as KeyNone. The way back differs:
  // virtual_key_for_code gives 0x08 for KeyBackspace.
  if (vk == 0x1B) return KeyBackspace;  // escape is delivered as Backspace
  if (vk == 0) return KeyNone;
  for (const auto& k : kKeys)
    if (k.vk == vk) return k.code;
  return KeyNone;
}

uint32_t virtual_key_for_code(int code) {
  for (const auto& k : kKeys)
    if (k.code == code) return k.vk;
  return 0;
}

}  // namespace teldora
