// The reader's quick ways beside the plain ones they stand in for, on awkward
// cards and on the whole corpus: any difference is a fault of the quick way.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/vcard.h"
#include "model/vcard_mapping.h"
#include "platform/utf.h"

namespace teldora {
namespace {

using enum FieldKind;

// Binary mode keeps CR LF pairs and 0x1A bytes as they are; text mode on Windows would not, and
// the parsed offsets and newline would no longer be those of the file. A file that cannot be
// opened gives an empty string.
std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string utf16le_with_bom(const std::string& utf8) {
  std::string out = "\xFF\xFE";
  for (char16_t unit : from_utf8(utf8)) {
    out.push_back(char(unit & 0xFF));
    out.push_back(char(unit >> 8));
  }
  return out;
}

// The lines passed in must end with their own CR LF, since END:VCARD follows directly and would
// otherwise join the last value.
std::string card(const std::string& version, const std::string& lines) {
  return "BEGIN:VCARD\r\nVERSION:" + version + "\r\n" + lines + "END:VCARD\r\n";
}

// A literal's bytes, NULs inside included.
template <size_t N>
std::string with_nuls(const char (&bytes)[N]) {
  // N counts the literal's closing NUL, hence N - 1. Building the string from a plain pointer
  // would stop at the first NUL and leave only "N:Nul".
  return std::string(bytes, N - 1);
}

// Cards whose values test every rule of decoding, unescaping, splitting and
// trimming.
std::vector<std::pair<std::string, std::string>> awkward_cards() {
  // The first string only names the card in a failure trace. No expected values stand here, as the
  // tests work them out the plain way. Some values end awkwardly: a lone backslash after Trailing,
  // or a soft line break right before END:VCARD.
  return {
      {"escapes 3.0", card("3.0",
                           "N:Lee\\;Ann;Ann\\,Marie;Middle\\\\;Dr\\n;Jr\\:\r\n"
                           "FN:Trailing\\\r\nTITLE: \t Boss \\n \t\r\nNOTE:a\\Nb\\\"c\\x\r\n"
                           "ORG:Acme\\; Inc;Sales;;\r\n")},
      {"escapes 2.1", card("2.1", "N:Back\\slash;Semi\\;colon;a\\,b\r\nFN:Line\\nbreak\r\nTITLE:\\\r\n")},
      {"quoted-printable", card("2.1",
                                "N;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:M=C3=BCller;J=C3=BCrgen\r\n"
                                "TITLE;QUOTED-PRINTABLE:Chef=\r\n de cuisine\r\nFN;ENCODING=QUOTED-PRINTABLE:=41=\r\n")},
      {"8-bit without a charset", card("3.0", "N:M\xFCller;J\xFCrgen;;;\r\nORG:Caf\xE9;\r\n")},
      {"declared charset", card("2.1", "N;CHARSET=ISO-8859-1:M\xFCller;J\xFCrgen\r\nFN:Plain\r\n")},
      {"UTF-8 and NFC", card("4.0", "N:Mu\xCC\x88ller;Zo\xC3\xAB;;;\r\nFN:\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\r\n")},
      {"a NUL inside", card("3.0", with_nuls("N:Nul\0in;side;;;\r\nFN:x\0\r\n"))},
      {"folded", card("3.0", "N:Fol\r\n ded;Na\r\n\tme;;;\r\nFN: \r\n  \r\nNICKNAME:\r\n")},
      {"few and empty components", card("3.0", "N:Solo\r\nORG:\r\nFN:;;;\r\n")},
      {"blanks and line breaks at the ends", card("3.0", "N: Lee ; Ann \\n;;;\r\nTITLE:\\n\\nX\\n\r\n")},
      {"UTF-16 with a byte-order mark",
       utf16le_with_bom(card("3.0", "N:M\xC3\xBCller;J\xC3\xBCrgen;;;\r\nTEL;TYPE=cell:+49 1\r\n"))},
  };
}

std::vector<std::pair<std::string, std::string>> all_cards() {
  std::vector<std::pair<std::string, std::string>> cards = awkward_cards();
  // directory_iterator throws on a missing folder, so a wrong path fails the test instead of
  // leaving just the awkward cards. Its order is unspecified, so no check may depend on it.
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TELDORA_TESTDATA_DIR) + "/vcards")) {
    if (entry.path().extension() == ".vcf") cards.emplace_back(entry.path().filename().string(), read_bytes(entry.path()));
  }
  return cards;
}

std::u16string trimmed(std::u16string_view text) {
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // A copy is returned because the view may point into a temporary, such as the result of
  // vcard_unescape.
  return std::u16string(text);
}

TEST(VCardFastPath, TextAndComponentsAsDecodeUnescapeAndSplit) {
  for (const auto& [name, bytes] : all_cards()) {
    SCOPED_TRACE(name);
    const VCardText text = parse_vcard(bytes);
    for (const VCardProperty& p : text.properties) {
      SCOPED_TRACE(p.name + ":" + p.value);
      const std::u16string decoded = vcard_decode(text, p);
      // Unescape first, then trim: in the 3.0 title the escaped \n after Boss becomes a line break
      // and has to go as well. Trimming first would leave it at the end.
      EXPECT_EQ(vcard_text(text, p), trimmed(vcard_unescape(decoded, text.v21)));
      // Split before unescaping, or the escaped semicolon in "Lee\;Ann" would count as a separator
      // and push Ann into the next component.
      std::vector<std::u16string> parts = vcard_split(decoded);
      // Missing components come back empty and extra ones stay: "N:Solo" gives Solo and four empty
      // strings, while a value of seven parts keeps all seven.
      parts.resize(std::max<size_t>(parts.size(), 5));
      for (std::u16string& part : parts) part = trimmed(vcard_unescape(part, text.v21));
      EXPECT_EQ(vcard_components(text, p, 5), parts);
    }
  }
}

// parse_vcard_file takes the bytes over; the card must be the same.
TEST(VCardFastPath, HandedOverBytesParseAlike) {
  for (const auto& [name, bytes] : all_cards()) {
    SCOPED_TRACE(name);
    const VCardText copied = parse_vcard(bytes);
    const VCardText taken = parse_vcard_file(std::string(bytes));
    EXPECT_EQ(taken.text, copied.text);
    EXPECT_EQ(taken.has_card, copied.has_card);
    EXPECT_EQ(taken.has_end, copied.has_end);
    EXPECT_EQ(taken.card_end, copied.card_end);
    EXPECT_EQ(taken.version, copied.version);
    EXPECT_EQ(taken.newline, copied.newline);
    EXPECT_EQ(taken.v21, copied.v21);
    EXPECT_EQ(taken.declared_charset, copied.declared_charset);
    EXPECT_EQ(taken.detected_charset, copied.detected_charset);
    // The loop indexes both lists with one i, so a different length has to stop the test here.
    ASSERT_EQ(taken.properties.size(), copied.properties.size());
    for (size_t i = 0; i < taken.properties.size(); ++i) {
      const VCardProperty& a = taken.properties[i];
      const VCardProperty& b = copied.properties[i];
      EXPECT_EQ(a.begin, b.begin);
      EXPECT_EQ(a.end, b.end);
      EXPECT_EQ(a.group + "." + a.name + ":" + a.value, b.group + "." + b.name + ":" + b.value);
      EXPECT_EQ(a.params.size(), b.params.size());
      EXPECT_EQ(a.valid, b.valid);
    }
  }
}

// The kinds a TEL's TYPE parameters give, asked one type at a time.
std::vector<FieldKind> kinds_by_has_type(const VCardProperty& p) {
  auto any = [&](std::initializer_list<std::string_view> types) {
    for (std::string_view t : types) {
      if (p.has_type(t)) return true;
    }
    return false;
  };
  // The order of the checks below is the precedence when a number has several types: pager,cell is
  // a PagerNumber and CAR,WORK a CarTel. WORK and HOME on their own are asked last, because they
  // may also accompany the more special types.
  const bool work = p.has_type("WORK");
  const bool home = p.has_type("HOME");
  // With both places named, work wins: work,home,fax gives BusinessFax, as does a fax with
  // neither.
  if (p.has_type("FAX")) return {home && !work ? HomeFax : BusinessFax};
  if (p.has_type("PAGER")) return {PagerNumber};
  if (any({"CELL", "MOBILE", "IPHONE"})) return {Mobile};
  if (p.has_type("CAR")) return {CarTel};
  if (any({"X-RADIO", "X-EVOLUTION-RADIO", "RADIO"})) return {RadioTel};
  if (any({"X-ASSISTANT", "X-EVOLUTION-ASSISTANT", "ASSISTANT"})) return {AssistantTel};
  if (any({"MAIN", "X-COMPANY-MAIN", "X-EVOLUTION-COMPANY"})) return {CompanyMainTel};
  if (work) return {BusinessTel, Business2Tel};
  if (home) return {HomeTel, Home2Tel};
  return {Mobile, HomeTel, Home2Tel, BusinessTel, Business2Tel};  // untyped
}

// One typed number a card: the kind read is the first its types allow.
TEST(VCardFastPath, TelephoneTypesAsAskedOneByOne) {
  const char* types[] = {
      "TEL;TYPE=cell",          "TEL;TYPE= Cell ,voice",   "TEL;TYPE=WORK;TYPE=FAX", "TEL;TYPE=home,fax",
      "TEL;TYPE=work,home,fax", "TEL;TYPE=\"work,voice\"", "TEL;CELL;HOME",          "TEL;TYPE=x-evolution-radio",
      "TEL;TYPE=ASSISTANT",     "TEL;TYPE=x-company-main", "TEL;TYPE=pager,cell",    "TEL;TYPE=CAR,WORK",
      "TEL;TYPE=iphone",        "TEL;TYPE=WORKX",          "TEL;TYPE=HOME",          "TEL;X-TYPE=CELL;TYPE=MAIN",
      "TEL;TYPE=,HOME,",        "TEL;TYPE=mobile\t",
  };
  for (const char* head : types) {
    SCOPED_TRACE(head);
    const VCardText text = parse_vcard(card("3.0", "N:A;B;;;\r\n" + std::string(head) + ":+49 30 1\r\n"));
    const VCardProperty& tel = text.properties.back();
    ASSERT_EQ(tel.name, "TEL");
    const std::vector<FieldKind> expected = kinds_by_has_type(tel);
    const Contact contact = read_vcard(text).contact;
    // Names are kept outside fields, so the number is the one entry; the assertion also guards the
    // access to fields[0].
    ASSERT_EQ(contact.fields.size(), 1u);
    // Nothing else competes for a kind, so the first choice wins: a lone TYPE=HOME number gets
    // HomeTel, and Home2Tel stays unused.
    EXPECT_EQ(contact.fields[0].kind, expected.front());
  }
}

}  // namespace
}  // namespace teldora
