#pragma once
// The key=value text table behind language files, keyboard.txt and
// favorites.dat.
//
// File format: UTF-16LE after an FF FE mark (even size of at least two
// bytes), otherwise one byte per character. Lines end at CR, LF or both.
// White space before the key is skipped; the key runs to the first white
// space or '='. A '=' right after the key starts the value; white space after
// the key is skipped and the value starts at the next character (so a blank
// may stand for the '=', and "key = v" has the value "= v"). The value runs
// to the end of the line, trailing blanks included. Empty keys are ignored;
// a later line replaces an earlier one with the same key.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace teldora {

class KeyValueFile {
 public:
  using Map = std::map<std::u16string, std::u16string, std::less<>>;

  // Reads the file at path (macros allowed). True when it could be opened;
  // then entries and path are replaced. On false nothing changes.
  bool load(const std::u16string& path);

  // Replaces the entries with those of text (already decoded); path stays.
  void parse(std::u16string_view text);

  // The value of key, or the key itself when there is none.
  std::u16string value(std::u16string_view key) const;
  // The value of key, or fallback.
  std::u16string value_or(std::u16string_view key, std::u16string_view fallback) const;
  bool contains(std::u16string_view key) const;

  const Map& entries() const { return m_entries; }
  // The path text of the last successful load, exactly as it was passed.
  const std::u16string& path() const { return m_path; }

  // The entries of text, by the line rules above.
  static Map parse_text(std::u16string_view text);
  // Bytes of a file as text, by the encoding rule above.
  static std::u16string decode(std::string_view bytes);

  // The integer value of key (0 when missing), read with parse_int.
  int32_t int_value(std::u16string_view key) const;
  // An integer as these files write them: white space skipped, an optional
  // sign, decimal digits; anything else ends the number; no digits gives 0.
  // Wraps like a 32-bit signed integer, so 4294967295 reads as -1.
  static int32_t parse_int(std::u16string_view text);

 private:
  Map m_entries;
  std::u16string m_path;
};

}  // namespace teldora
