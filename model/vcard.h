#pragma once
// The text of one vCard file, read without losing anything: every property
// keeps the exact bytes it was written with, so that a card can be updated
// property by property and everything Teldora does not model stays as it was.
//
// vCard 2.1, 3.0 and 4.0 are read: lines unfolded (a line break followed by a
// blank or tab), parameters (2.1's bare "TEL;CELL:" becomes TYPE=CELL, quoted
// values of 3.0/4.0), groups ("item1.TEL"), 2.1's quoted-printable soft line
// breaks and its base64 blocks that end with a blank line. A file with more
// than one card is read as its first card; what follows stays as it is.
// Nothing here reads beyond the text it is given; a malformed line becomes a
// property that is not valid and is kept byte for byte.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace teldora {

struct VCardParam {
  std::string name;   // upper case; a bare 2.1 parameter is named TYPE
  std::string value;  // as written, without surrounding quotes
};

struct VCardProperty {
  size_t begin = 0;  // byte range of its physical lines in VCardText::text,
  size_t end = 0;    // line ends included
  std::string group;  // as written, without the '.'
  std::string name;   // upper case
  std::vector<VCardParam> params;
  std::string value;  // unfolded, still escaped and encoded
  int depth = 1;      // 1 for the card's own lines, more inside a nested card
  bool valid = true;  // false for a line that is not a property (kept as is)

  // The first value of the parameter, or empty.
  std::string param(std::string_view name) const;
  bool has_param(std::string_view name) const;
  // Whether one of the TYPE values (comma lists and repeats included, letter
  // case ignored) is type.
  bool has_type(std::string_view type) const;
  bool is_quoted_printable() const;
  bool is_base64() const;
};

struct VCardText {
  std::string text;  // the file as UTF-8 (UTF-16 files, with or without a BOM, are converted)
  bool has_card = false;  // a BEGIN:VCARD line was found
  bool has_end = false;   // and its END:VCARD line
  size_t card_end = 0;    // where END:VCARD starts (insertion point), or the text's end
  std::string version;    // "2.1", "3.0", "4.0", or empty when the card names none
  std::string newline;    // the line end the file uses ("\r\n" unless it uses "\n")
  std::vector<VCardProperty> properties;  // between BEGIN and END, in file order

  // 2.1 rules apply: VERSION:2.1, or no VERSION and 2.1 syntax (bare
  // parameters, quoted-printable).
  bool v21 = false;

  // For 8-bit text without a CHARSET parameter: the first charset another
  // property of the card names (empty when none does), and the one the
  // card's other 8-bit text that is not UTF-8 most likely is in (empty when
  // there is no such text).
  std::string declared_charset;
  std::string detected_charset;
};

VCardText parse_vcard(std::string_view bytes);
// The same for a file's bytes that the caller hands over: an 8-bit file
// becomes the card's text without a copy.
VCardText parse_vcard_file(std::string&& bytes);

// Decodes a property of the card to wide text: quoted-printable, then the
// charset, then NFC. Escapes are left in place. The charset is the
// property's CHARSET; without one, the card's declared charset, else UTF-8
// when the bytes are UTF-8, else the detected one (4.0 cards, UTF-8 by
// definition, try UTF-8 first).
std::u16string vcard_decode(const VCardText& card, const VCardProperty& property);
// Removes the escapes of a text value. 2.1 escapes only ';'; 3.0 and 4.0
// escape '\\', ',', ';' and line breaks (\n, \N), and ':' is tolerated.
std::u16string vcard_unescape(std::u16string_view text, bool v21);
// A text value as a contact shows it: decoded, unescaped, and without the
// blanks, tabs and line breaks at either end.
std::u16string vcard_text(const VCardText& card, const VCardProperty& property);
// A structured value's components (N, ORG) as vcard_text makes them: split
// at the ';' that are not escaped, each unescaped and trimmed; at least
// count of them (the missing ones empty).
std::vector<std::u16string> vcard_components(const VCardText& card, const VCardProperty& property, size_t count);
// Splits a structured value (N, ORG) at the ';' that are not escaped; the
// components keep their escapes.
std::vector<std::u16string> vcard_split(std::u16string_view text);
// Escapes text for a 3.0/4.0 text value (or a 2.1 one: only ';').
std::string vcard_escape(std::u16string_view text, bool v21);
// Base64 decoding that skips white space and stops at the first character
// that is not base64; false when nothing could be decoded.
bool base64_decode(std::string_view text, std::string& out);

}  // namespace teldora
