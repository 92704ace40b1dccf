/*
 * Turns a parsed vCard into a Contact and writes an edited Contact back into the same text by
 * replacing byte ranges instead of printing the card anew. Reading is one walk over the properties
 * that gives values to field kinds and remembers which property supplied them. Updating starts
 * with that same reading, compares old and edited values step by step, and collects replacements
 * and new lines. These are applied to the original text in one pass at the end, so whatever no
 * step touches keeps its bytes. Photos bypass the Contact and are read and replaced directly in
 * the card.
 */
#include "model/vcard_mapping.h"

#include <algorithm>
#include <ctime>

#include "platform/ascii_case.h"
#include "platform/utf.h"

namespace teldora {

using enum FieldKind;

namespace {

// The size check keeps a text shorter than the prefix from matching; an empty prefix matches
// anything.
bool istarts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

// Works on a view and copies once at the end. For an all-blank text b runs up to e, so the result
// is empty.
std::u16string trim16(std::u16string_view text) {
  size_t b = 0;
  size_t e = text.size();
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return std::u16string(text.substr(b, e - b));
}

// The kinds a TEL property can take, best first; the reader takes the first
// that is still free. Typed numbers claim their kinds before untyped ones
// fill what is left, so a number without a type written first never hides
// the mobile number.
struct TelKinds {
  // Room for five kinds, the longest list tel_kinds returns. The constructor does not check the
  // length, so a longer list needs a larger array.
  FieldKind kinds[5] = {};
  size_t count = 0;
  bool typed = true;

  TelKinds() = default;
  TelKinds(std::initializer_list<FieldKind> list, bool is_typed = true) : typed(is_typed) {
    for (FieldKind kind : list) kinds[count++] = kind;
  }
  const FieldKind* begin() const { return kinds; }
  const FieldKind* end() const { return kinds + count; }
  bool empty() const { return count == 0; }
};

// Apple's grouped labels (item1.TEL with item1.X-ABLabel:_$!<Mobile>!$_)
// name the kind where its TYPE parameters do not.
TelKinds apple_label_kinds(std::string_view label) {
  // The prefix and suffix are four characters each, so a minimum of 8 keeps them from sharing
  // characters. "_$!<Mobile>!$_" has 14 characters, which leaves the 6 of "Mobile". Labels in
  // other forms give an empty list, and the caller goes on to the TYPE values.
  if (label.size() < 8 || !label.starts_with("_$!<") || !label.ends_with(">!$_")) return {};
  label = label.substr(4, label.size() - 8);
  if (iequals(label, "Mobile") || iequals(label, "iPhone")) return {Mobile};
  if (iequals(label, "Main")) return {CompanyMainTel};
  if (iequals(label, "Home")) return {HomeTel, Home2Tel};
  if (iequals(label, "Work")) return {BusinessTel, Business2Tel};
  if (iequals(label, "HomeFAX")) return {HomeFax};
  if (iequals(label, "WorkFAX")) return {BusinessFax};
  if (iequals(label, "Pager")) return {PagerNumber};
  return {};
}

// The TYPE values a TEL's kind depends on, as bits: each is looked for once
// among the parameters (as VCardProperty::has_type does) instead of once a
// question.
enum TelType : uint32_t {
  kWork = 1u << 0,
  kHome = 1u << 1,
  kFax = 1u << 2,
  kPager = 1u << 3,
  kCell = 1u << 4,
  kCar = 1u << 5,
  kRadio = 1u << 6,
  kAssistant = 1u << 7,
  kMain = 1u << 8,
};
struct TelTypeName {
  std::string_view name;
  uint32_t bit;
};
// Several spellings share one bit, so tel_kinds need not know them. Values without an entry, such
// as VOICE, set no bit: a number typed only VOICE counts as untyped.
constexpr TelTypeName kTelTypes[] = {
    {"WORK", kWork},           {"HOME", kHome},
    {"FAX", kFax},             {"PAGER", kPager},
    {"CELL", kCell},           {"MOBILE", kCell},
    {"IPHONE", kCell},         {"CAR", kCar},
    {"X-RADIO", kRadio},       {"X-EVOLUTION-RADIO", kRadio},
    {"RADIO", kRadio},         {"X-ASSISTANT", kAssistant},
    {"X-EVOLUTION-ASSISTANT", kAssistant}, {"ASSISTANT", kAssistant},
    {"MAIN", kMain},           {"X-COMPANY-MAIN", kMain},
    {"X-EVOLUTION-COMPANY", kMain},
};

// Gathers the bits over all TYPE parameters, so TYPE=WORK;TYPE=FAX and TYPE=WORK,FAX give the same
// result. Parameter names are compared exactly, the values without regard to case.
uint32_t tel_types(const VCardProperty& p) {
  uint32_t bits = 0;
  for (const VCardParam& param : p.params) {
    if (param.name != "TYPE") continue;
    std::string_view rest = param.value;
    while (true) {
      const size_t comma = rest.find(',');
      std::string_view one = rest.substr(0, comma);
      while (!one.empty() && (one.front() == ' ' || one.front() == '\t')) one.remove_prefix(1);
      while (!one.empty() && (one.back() == ' ' || one.back() == '\t')) one.remove_suffix(1);
      for (const TelTypeName& type : kTelTypes) {
        if (iequals(one, type.name)) bits |= type.bit;
      }
      if (comma == std::string_view::npos) break;
      // A trailing comma leaves an empty rest here; the next round matches it against no name and
      // then stops.
      rest = rest.substr(comma + 1);
    }
  }
  return bits;
}

// The order of the tests is the ranking: the special uses come before the place, so CELL,WORK is a
// Mobile and WORK,FAX a fax. WORK and HOME decide alone only when no other known bit is set.
TelKinds tel_kinds(const VCardProperty& p, std::string_view label) {
  if (TelKinds kinds = apple_label_kinds(label); !kinds.empty()) return kinds;
  const uint32_t types = tel_types(p);
  const bool work = types & kWork;
  const bool home = types & kHome;
  // A fax counts as the home one only when HOME stands without WORK; a bare FAX, or one with both,
  // becomes BusinessFax.
  if (types & kFax) return {home && !work ? HomeFax : BusinessFax};
  if (types & kPager) return {PagerNumber};
  if (types & kCell) return {Mobile};
  if (types & kCar) return {CarTel};
  if (types & kRadio) return {RadioTel};
  if (types & kAssistant) return {AssistantTel};
  if (types & kMain) return {CompanyMainTel};
  if (work) return {BusinessTel, Business2Tel};
  if (home) return {HomeTel, Home2Tel};
  // The false marks the list as untyped, which makes read_number put the number aside until the
  // whole card has been walked.
  return {{Mobile, HomeTel, Home2Tel, BusinessTel, Business2Tel}, false};
}

bool is_label(const VCardProperty& p) { return p.valid && !p.group.empty() && p.name == "X-ABLABEL"; }

// The label line of the property's group, trimmed, or empty.
std::string group_label(const VCardText& card, const VCardProperty& p) {
  if (p.group.empty()) return {};
  for (const VCardProperty& other : card.properties) {
    // The depth must match as well, so a label inside a nested card is not taken for a group of
    // the same name outside it.
    if (is_label(other) && other.depth == p.depth && iequals(other.group, p.group)) {
      std::string_view v = other.value;
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
      while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
      return std::string(v);
    }
  }
  return {};
}

bool is_assistant_name(const std::string& name) {
  return name == "X-ASSISTANT" || name == "X-EVOLUTION-ASSISTANT" ||
         name == "X-KADDRESSBOOK-X-ASSISTANTSNAME" || name == "X-MS-ASSISTANT";
}

// The number of a TEL value, without a "tel:" scheme.
std::u16string tel_value(std::u16string text) {
  if (text.size() >= 4 && (text[0] == u't' || text[0] == u'T') && (text[1] == u'e' || text[1] == u'E') &&
      (text[2] == u'l' || text[2] == u'L') && text[3] == u':') {
    text.erase(0, 4);
  }
  return text;
}

// One new property per kind, as written by Teldora.
struct KindProperty {
  const char* name;
  const char* types;  // comma list, upper case; empty for none
};
// Kinds that share a line form, such as BusinessTel and Business2Tel, are told apart only by their
// order in the card: the reader gives the first WORK number to BusinessTel and the second to
// Business2Tel.
KindProperty kind_property(FieldKind kind, const VCardText& card) {
  switch (kind) {
    case Mobile: return {"TEL", "CELL"};
    case BusinessTel: return {"TEL", "WORK,VOICE"};
    case Business2Tel: return {"TEL", "WORK,VOICE"};
    case HomeTel: return {"TEL", "HOME,VOICE"};
    case Home2Tel: return {"TEL", "HOME,VOICE"};
    case CarTel: return {"TEL", "CAR"};
    case RadioTel: return {"TEL", "X-RADIO"};
    case CompanyMainTel: return {"TEL", "MAIN"};
    case AssistantTel: return {"TEL", "X-ASSISTANT"};
    case Email1:
    case Email2:
    case Email3: return {"EMAIL", card.version == "4.0" ? "" : "INTERNET"};  // INTERNET is not a 4.0 type
    case WebPage: return {"URL", ""};
    case NickName: return {"NICKNAME", ""};
    case JobTitle: return {"TITLE", ""};
    case AssistantName: return {"X-ASSISTANT", ""};
    case BusinessFax: return {"TEL", "WORK,FAX"};
    case HomeFax: return {"TEL", "HOME,FAX"};
    case PagerNumber: return {"TEL", "PAGER"};
    // A null name tells write_field that there is no line to add for this kind.
    default: return {nullptr, nullptr};
  }
}

// Kinds with a property of their own; MiddleName, Suffix and Department live
// inside N and ORG, FileAs and Unknown are never written.
constexpr FieldKind kOwnPropertyKinds[] = {Mobile,      BusinessTel, Business2Tel,   HomeTel,
                                     Home2Tel,    CarTel,      RadioTel,       CompanyMainTel,
                                     AssistantTel, Email1,     Email2,         Email3,
                                     WebPage,     NickName,    JobTitle,       AssistantName,
                                     BusinessFax, HomeFax,     PagerNumber};

// Kinds whose value is free text and gets vCard escaping. The other kinds written by write_field
// are numbers and addresses, which go in with only their line breaks replaced.
bool is_text_kind(FieldKind kind) { return kind == NickName || kind == JobTitle || kind == AssistantName; }

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  }
  return text;
}

bool is_ascii(std::string_view text) {
  // The cast matters where char is signed: a byte from 0x80 up would be negative there and pass as
  // ASCII.
  return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; });
}

// Printable ASCII stays as it is, except "=", which starts an escape. Other bytes become "=" and
// two upper-case hex digits, so the UTF-8 bytes C3 A9 turn into =C3=A9.
std::string qp_encode(std::string_view bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (char ch : bytes) {
    uint8_t c = uint8_t(ch);
    if (c >= 0x20 && c < 0x7F && c != '=') {
      out.push_back(char(c));
    } else {
      out.push_back('=');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

// Folds a logical line at 75 bytes without splitting a UTF-8 sequence.
std::string fold(std::string_view line, const std::string& newline) {
  std::string out;
  size_t pos = 0;
  size_t limit = 75;
  // An ASCII line of 160 bytes is cut into 75, 74 and 11. The later pieces hold one byte less
  // because the blank that marks a continuation counts towards the 75.
  while (line.size() - pos > limit) {
    // Starts with a full piece and steps back while the byte at the cut is a UTF-8 continuation
    // byte (10xxxxxx). A two-byte character at 74 and 75 moves the cut from 75 to 74 and goes
    // whole to the next line.
    size_t cut = pos + limit;
    while (cut > pos + 1 && (uint8_t(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line.substr(pos, cut - pos));
    out.append(newline);
    out.push_back(' ');
    pos = cut;
    limit = 74;
  }
  out.append(line.substr(pos));
  out.append(newline);
  return out;
}

// Builds property lines in the dialect of one card: its version, charset situation and newline. It
// holds the card by reference, so the card must outlive it.
struct Writer {
  const VCardText& card;

  bool has_legacy_charset() const {
    const std::string& declared = card.declared_charset;
    return !card.detected_charset.empty() ||
           (!declared.empty() && !iequals(declared, "UTF-8") && !iequals(declared, "UTF8"));
  }

  // A property line with the given head (group, name and the parameters to
  // keep) and value (UTF-8, already escaped).
  std::string line(const std::string& group, const std::string& name,
                   const std::vector<VCardParam>& params, const std::string& value) const {
    std::string head = group.empty() ? name : group + "." + name;
    std::vector<VCardParam> kept;
    for (const VCardParam& p : params) {
      // These two described the old bytes of the value. The new value is UTF-8 and is encoded
      // afresh below, so keeping them would make a reader decode it wrongly.
      if (p.name == "ENCODING" || p.name == "CHARSET") continue;
      kept.push_back(p);
    }
    // In a 2.1 card non-ASCII values are written as quoted-printable with their charset named;
    // ASCII values stay plain.
    const bool qp = card.v21 && !is_ascii(value);
    if (qp) {
      kept.push_back({"CHARSET", "UTF-8"});
      kept.push_back({"ENCODING", "QUOTED-PRINTABLE"});
    } else if (!is_ascii(value) && card.version != "4.0" && has_legacy_charset()) {
      // Other text of this card is in another charset, which a reader
      // (Teldora included) would otherwise take for this line too.
      kept.push_back({"CHARSET", "UTF-8"});
    }
    for (const VCardParam& p : kept) {
      if (card.v21 && p.name == "TYPE") {
        // 2.1 writes its types bare: TEL;WORK;VOICE.
        std::string_view rest = p.value;
        while (!rest.empty()) {
          size_t comma = rest.find(',');
          std::string_view one = rest.substr(0, comma);
          if (!one.empty()) head += ";" + std::string(one);
          if (comma == std::string_view::npos) break;
          rest = rest.substr(comma + 1);
        }
        continue;
      }
      head += ";" + p.name + "=";
      // A colon would end the head of the line and a semicolon the parameter, so such values are
      // quoted. A comma alone is left unquoted, because it separates the values of a list like
      // WORK,VOICE.
      bool quote = !card.v21 && p.value.find_first_of(":;") != std::string::npos;
      head += quote ? "\"" + p.value + "\"" : p.value;
    }
    std::string full = head + ":" + (qp ? qp_encode(value) : value);
    // Quoted-printable lines are not folded: their soft breaks would change
    // the value for readers that unfold first.
    return qp ? full + card.newline : fold(full, card.newline);
  }

  std::vector<VCardParam> type_params(const char* types) const {
    if (types == nullptr || *types == 0) return {};
    std::string value = card.version == "4.0" ? lower_ascii(types) : std::string(types);
    return {{"TYPE", value}};
  }
};

// Replaces the bytes from begin up to, not including, end in the card's text. The new text brings
// its own line break, and an empty one deletes the range.
struct Edit {
  size_t begin;
  size_t end;
  std::string text;
};

// Adds only the separators; the parts must already be escaped, or a semicolon inside one would
// read as another component.
std::string join_components(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out.push_back(';');
    out += parts[i];
  }
  return out;
}

std::string base64_encode(std::string_view bytes) {
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Four characters for each group of three bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                 uint8_t(bytes[i + 2]);
    out.push_back(table[v >> 18]);
    out.push_back(table[(v >> 12) & 63]);
    out.push_back(table[(v >> 6) & 63]);
    out.push_back(table[v & 63]);
  }
  // One or two bytes are left over. One byte gives two characters and "==", two give three
  // characters and "=".
  if (i < bytes.size()) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out.push_back(table[v >> 18]);
    out.push_back(table[(v >> 12) & 63]);
    out.push_back(i + 1 < bytes.size() ? table[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

std::string apply_edits(const VCardText& card, std::vector<Edit> edits, const std::string& additions) {
  // Nothing to change: the file stays exactly as it is, even a broken one.
  if (edits.empty() && additions.empty()) return card.text;
  // The steps record edits in the order they run, not by position, while the copy below moves
  // through the text only forwards.
  std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
  std::string out;
  out.reserve(card.text.size() + additions.size() + 64);
  size_t pos = 0;
  for (const Edit& e : edits) {
    if (e.begin < pos) continue;  // never overlaps; guards the invariant
    out.append(card.text, pos, e.begin - pos);
    out += e.text;
    pos = e.end;
  }
  // New lines go in at the end of the card, or after the last edit should that reach further, so
  // no text is copied twice.
  size_t insert_at = std::max(pos, card.card_end);
  out.append(card.text, pos, insert_at - pos);
  // A card without an END line gets one as soon as anything is changed. The line break comes first
  // because the text may stop in the middle of a line.
  if (!additions.empty() || !card.has_end) {
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += card.newline;
    out += additions;
    if (!card.has_end) out += "END:VCARD" + card.newline;
  }
  out.append(card.text, insert_at, std::string::npos);
  return out;
}

// N's list components (several middle names, several prefixes) are written
// with commas; a display name separates them with blanks.
std::u16string list_as_words(std::u16string_view list) {
  std::u16string words;
  size_t start = 0;
  // The <= gives an empty list, or one ending in a comma, a last empty word, which is dropped.
  // "Anna, Maria" becomes "Anna Maria".
  while (start <= list.size()) {
    size_t comma = list.find(u',', start);
    if (comma == std::u16string_view::npos) comma = list.size();
    std::u16string word = trim16(list.substr(start, comma - start));
    if (!word.empty()) {
      if (!words.empty()) words.push_back(u' ');
      words += word;
    }
    start = comma + 1;
  }
  return words;
}

// RFC 3966: a tel: URI carries no blanks, and its visual separators are
// optional; without them every reader compares numbers alike.
std::string tel_uri(std::u16string_view number) {
  std::u16string digits;
  for (char16_t c : number) {
    // "+49 (30) 12-34" becomes "tel:+49301234". Characters not named here, such as the plus sign,
    // are kept.
    if (c == u' ' || c == u'\t' || c == u'-' || c == u'.' || c == u'(' || c == u')') continue;
    digits.push_back(c);
  }
  return "tel:" + to_utf8(digits);
}

// The first property of that name in the card itself, or -1.
int find_property(const VCardText& card, std::string_view name) {
  for (size_t i = 0; i < card.properties.size(); ++i) {
    const VCardProperty& p = card.properties[i];
    // Depth 1 is the card itself; properties of cards nested in it lie deeper and are passed over.
    if (p.valid && p.depth == 1 && p.name == name) return int(i);
  }
  return -1;
}

// Writing an edited contact into its card, one named step at a time. Each
// step compares the edited contact with what the card says now and records
// in-place edits of the properties it owns, or new lines for the end of the
// card.
class CardUpdate {
 public:
  CardUpdate(const VCardText& card, const Contact& edited)
      : m_card(card), m_reading(read_vcard(card)), m_old(m_reading.contact), m_edited(edited), m_writer{card} {}

  void write_name() {
    if (!names_changed()) return;
    // Keep the components Teldora does not edit (the prefix, extra ones) as
    // they were decoded.
    std::vector<std::string> parts = components(m_reading.n_index);
    // Fills a short N up to its five components, so the indexes below exist; a longer one keeps
    // its extra components.
    parts.resize(std::max<size_t>(parts.size(), 5));
    const std::u16string new_parts[5] = {m_edited.last_name, m_edited.first_name, m_edited.value(MiddleName), u"",
                                         m_edited.value(Suffix)};
    const std::u16string old_parts[5] = {m_old.last_name, m_old.first_name, m_old.value(MiddleName), u"",
                                         m_old.value(Suffix)};
    // Index 3 is the prefix. It is left out because the Contact does not carry it, so what the
    // card had stays in place.
    for (int i : {0, 1, 2, 4}) {
      // Only changed parts are escaped again; the others keep the escaping they had. Without an N
      // in the card there is nothing to keep, and all four are filled in.
      if (new_parts[i] != old_parts[i] || m_reading.n_index < 0) {
        parts[size_t(i)] = vcard_escape(new_parts[i], m_card.v21);
      }
    }
    if (m_reading.n_index >= 0) {
      rewrite(m_reading.n_index, join_components(parts));
    } else {
      m_additions += m_writer.line("", "N", {}, join_components(parts));
    }
  }

  void write_organisation() {
    if (!organisation_changed()) return;
    std::vector<std::string> parts = components(m_reading.org_index);
    parts.resize(std::max<size_t>(parts.size(), 2));
    parts[0] = vcard_escape(m_edited.company, m_card.v21);
    parts[1] = vcard_escape(m_edited.value(Department), m_card.v21);
    // Looks at the further ORG components too: clearing company and department removes the line
    // only if no other unit remains in it.
    const bool empty = std::all_of(parts.begin(), parts.end(), [](const std::string& s) { return s.empty(); });
    if (m_reading.org_index >= 0) {
      if (empty) {
        remove(m_reading.org_index);
      } else {
        rewrite(m_reading.org_index, join_components(parts));
      }
    } else if (!empty) {
      while (parts.size() > 1 && parts.back().empty()) parts.pop_back();
      m_additions += m_writer.line("", "ORG", {}, join_components(parts));
    }
  }

  // FN follows the names: rebuilt when they change, with N's prefix.
  void write_display_name() {
    if (!names_changed() && !organisation_changed()) return;
    const std::u16string display = vcard_display_name(m_edited, m_reading.name_prefix);
    // A change need not show in the name: a new company for a contact with a first name gives the
    // same display name, and FN keeps its bytes. A card without an FN still gets one.
    if (vcard_display_name(m_old, m_reading.name_prefix) == display && m_reading.fn_index >= 0) return;
    if (m_reading.fn_index >= 0) {
      rewrite(m_reading.fn_index, vcard_escape(display, m_card.v21));
    } else {
      m_additions += m_writer.line("", "FN", {}, vcard_escape(display, m_card.v21));
    }
  }

  void write_fields() {
    for (FieldKind kind : kOwnPropertyKinds) write_field(kind);
  }

  // REV and UID say that the card changed; they are written only with a
  // change.
  void stamp(const VCardEdit& edit) {
    // Must run after the write steps, since their recorded edits are what tells whether the card
    // changed.
    if (m_edits.empty() && m_additions.empty()) return;
    if (!edit.revision.empty()) set_property("REV", edit.revision);
    // Tests the value read, not whether the property is there, so an empty UID line is filled by
    // set_property instead of getting a second one beside it.
    if (!edit.uid.empty() && m_reading.uid.empty()) set_property("UID", edit.uid);
  }

  std::string result() {
    // Runs last because only now is it known which properties of a group were removed. The edits
    // are moved out afterwards, so result can be called only once.
    drop_orphan_labels();
    return apply_edits(m_card, std::move(m_edits), m_additions);
  }

 private:
  bool names_changed() const {
    return m_old.first_name != m_edited.first_name || m_old.last_name != m_edited.last_name ||
           m_old.value(MiddleName) != m_edited.value(MiddleName) || m_old.value(Suffix) != m_edited.value(Suffix);
  }
  bool organisation_changed() const {
    return m_old.company != m_edited.company || m_old.value(Department) != m_edited.value(Department);
  }

  // A structured property's components as UTF-8, still escaped.
  std::vector<std::string> components(int index) const {
    std::vector<std::string> parts;
    if (index < 0) return parts;
    for (const std::u16string& part : vcard_split(vcard_decode(m_card, m_card.properties[size_t(index)]))) {
      parts.push_back(to_utf8(part));
    }
    return parts;
  }

  void write_field(FieldKind kind) {
    const std::u16string after = m_edited.value(kind);
    if (m_old.value(kind) == after) return;
    const int index = m_reading.kind_index[to_int(kind)];
    // Clearing a field deletes the property it was read from; without one there is nothing to do.
    if (after.empty()) {
      if (index >= 0) remove(index);
      return;
    }
    std::string value;
    if (is_text_kind(kind)) {
      value = vcard_escape(after, m_card.v21);
    } else {
      std::u16string plain;
      // A raw line break would end the property line early, and these kinds get no escaping that
      // could carry it.
      for (char16_t c : after) plain.push_back(c == u'\r' || c == u'\n' ? u' ' : c);
      value = to_utf8(plain);
    }
    if (index >= 0) {
      const VCardProperty& p = m_card.properties[size_t(index)];
      // The property may hold a URI, shown by its value or by VALUE=uri. The reader has taken the
      // scheme off, so it is put back here to keep the value matching its parameters.
      if (p.name == "TEL" && (istarts_with(p.value, "tel:") || iequals(p.param("VALUE"), "uri"))) {
        value = tel_uri(from_utf8(value));
      }
      rewrite(index, value);
      return;
    }
    const KindProperty kp = kind_property(kind, m_card);
    if (kp.name != nullptr) m_additions += m_writer.line("", kp.name, m_writer.type_params(kp.types), value);
  }

  // The value goes in as given, without escaping.
  void set_property(const char* name, const std::string& value) {
    const int index = find_property(m_card, name);
    if (index >= 0) {
      rewrite(index, value);
    } else {
      m_additions += m_writer.line("", name, {}, value);
    }
  }

  void rewrite(int index, const std::string& value) {
    const VCardProperty& p = m_card.properties[size_t(index)];
    // Group, name and parameters are carried over, so a changed number keeps its types and its
    // link to a group label.
    m_edits.push_back({p.begin, p.end, m_writer.line(p.group, p.name, p.params, value)});
  }
  void remove(int index) {
    const VCardProperty& p = m_card.properties[size_t(index)];
    m_edits.push_back({p.begin, p.end, std::string()});
    // Noted beside the edit so that drop_orphan_labels can tell removed properties from rewritten
    // ones, which still count as present.
    m_removed.push_back(index);
  }

  // A removed grouped property takes its group's label line (Apple's
  // item1.X-ABLabel) with it, unless another property of the group stays.
  void drop_orphan_labels() {
    // A copy, because remove below appends to m_removed, which could move its elements during the
    // loop.
    const std::vector<int> removed = m_removed;
    for (int index : removed) {
      const VCardProperty& gone = m_card.properties[size_t(index)];
      if (gone.group.empty()) continue;
      bool group_stays = false;
      std::vector<int> labels;
      for (size_t i = 0; i < m_card.properties.size(); ++i) {
        const VCardProperty& p = m_card.properties[i];
        if (!p.valid || p.depth != gone.depth || !iequals(p.group, gone.group)) continue;
        if (is_label(p)) {
          labels.push_back(int(i));
        } else if (std::find(m_removed.begin(), m_removed.end(), int(i)) == m_removed.end()) {
          group_stays = true;
        }
      }
      if (group_stays) continue;
      for (int label : labels) {
        // When two properties of one group were removed, the second round finds the label already
        // gone and does not delete it again.
        if (std::find(m_removed.begin(), m_removed.end(), label) == m_removed.end()) remove(label);
      }
    }
  }

  const VCardText& m_card;
  // Must be declared before m_old, which refers to the contact inside it. A copy of this object
  // would still refer to the original's reading, so it is meant to stay in one place.
  const VCardReading m_reading;
  const Contact& m_old;
  const Contact& m_edited;
  const Writer m_writer;
  std::vector<Edit> m_edits;
  std::vector<int> m_removed;
  std::string m_additions;
};

// What read_vcard collects while it walks the card's properties.
class CardReader {
 public:
  explicit CardReader(const VCardText& card) : m_card(card) {}

  // Moves the collected values out at the end, so a reader serves for one call.
  VCardReading read() {
    for (size_t i = 0; i < m_card.properties.size(); ++i) {
      const VCardProperty& p = m_card.properties[i];
      if (p.valid && p.depth == 1) read_property(int(i), p);
    }
    // Numbers without a type take what the typed ones left, in file order.
    for (const auto& [index, number] : m_untyped_numbers) {
      // With an untyped 111 before a CELL 222, the first walk makes 222 the Mobile and 111 then
      // gets HomeTel. A number that finds no free kind is not in the Contact, but its line stays
      // in the card.
      for (FieldKind kind : tel_kinds(m_card.properties[size_t(index)], {})) {
        if (take(index, kind, number)) break;
      }
    }
    Contact& c = m_reading.contact;
    // An FN equal to the company is left out: vcard_display_name writes the company there when a
    // contact has no name, and reading it back would otherwise invent a first name.
    if (c.first_name.empty() && c.last_name.empty() && !m_full_name.empty() && m_full_name != c.company) {
      // A card with only a display name (FN) shows it as the first name.
      c.first_name = m_full_name;
    }
    // Sized to fit: a book keeps every contact's fields for the whole run.
    c.fields.reserve(size_t(std::count_if(std::begin(m_values), std::end(m_values),
                                          [](const std::u16string& v) { return !v.empty(); })));
    for (int k = 0; k < kFieldKindCount; ++k) {
      if (!m_values[k].empty()) c.fields.emplace_back(field_kind_from_int(k), std::move(m_values[k]));
    }
    return std::move(m_reading);
  }

 private:
  std::u16string text_of(const VCardProperty& p) const { return vcard_text(m_card, p); }
  // The components of a structured property, unescaped, at least count.
  std::vector<std::u16string> components(const VCardProperty& p, size_t count) const {
    return vcard_components(m_card, p, count);
  }
  // Gives the value to the kind only if it is still free, and records the property behind it.
  // False, for an empty value or a filled kind, lets the caller try its next kind.
  bool take(int index, FieldKind kind, std::u16string value) {
    if (value.empty() || !m_values[to_int(kind)].empty()) return false;
    m_values[to_int(kind)] = std::move(value);
    m_reading.kind_index[to_int(kind)] = index;
    return true;
  }
  // Unlike take, it overwrites; the callers run it only for the first N or ORG, so there is
  // nothing to lose. The index is set only for a part with text.
  void take_part(int index, FieldKind kind, std::u16string value) {
    m_values[to_int(kind)] = std::move(value);
    if (!m_values[to_int(kind)].empty()) m_reading.kind_index[to_int(kind)] = index;
  }

  void read_property(int index, const VCardProperty& p) {
    const std::string_view name = p.name;
    VCardReading& r = m_reading;
    if (name == "N") {
      // The first N counts, even an empty one. Its index is kept, so an edit fills that line
      // instead of adding another; FN and ORG follow the same rule.
      if (r.n_index >= 0) return;
      r.n_index = index;
      std::vector<std::u16string> parts = components(p, 5);
      r.contact.last_name = parts[0];
      r.contact.first_name = parts[1];
      take_part(index, MiddleName, parts[2]);
      r.name_prefix = parts[3];
      take_part(index, Suffix, parts[4]);
    } else if (name == "FN") {
      if (r.fn_index >= 0) return;
      r.fn_index = index;
      m_full_name = text_of(p);
    } else if (name == "ORG") {
      if (r.org_index >= 0) return;
      r.org_index = index;
      std::vector<std::u16string> parts = components(p, 2);
      r.contact.company = parts[0];
      take_part(index, Department, parts[1]);
    } else if (name == "TITLE") {
      take(index, JobTitle, text_of(p));
    } else if (name == "NICKNAME") {
      take(index, NickName, text_of(p));
    } else if (is_assistant_name(p.name)) {
      take(index, AssistantName, text_of(p));
    } else if (name == "TEL") {
      read_number(index, p);
    } else if (name == "EMAIL") {
      std::u16string address = text_of(p);
      // The addresses fill the three kinds in file order. A fourth stays in the card but does not
      // reach the Contact.
      for (FieldKind kind : {Email1, Email2, Email3}) {
        if (take(index, kind, address)) break;
      }
    } else if (name == "URL") {
      take(index, WebPage, text_of(p));
    } else if (name == "UID") {
      if (r.uid.empty()) r.uid = to_utf8(text_of(p));
    } else if (name == "PHOTO") {
      if (r.photo_index < 0) r.photo_index = index;
    }
  }

  void read_number(int index, const VCardProperty& p) {
    std::u16string number = trim16(tel_value(text_of(p)));
    // The group's label goes in along with the property, because a label that is recognised
    // outranks the TYPE values.
    TelKinds kinds = tel_kinds(p, group_label(m_card, p));
    if (!kinds.typed) {
      m_untyped_numbers.emplace_back(index, std::move(number));
      return;
    }
    for (FieldKind kind : kinds) {
      if (take(index, kind, number)) break;
    }
  }

  const VCardText& m_card;
  VCardReading m_reading;
  std::u16string m_values[kFieldKindCount];
  std::u16string m_full_name;
  std::vector<std::pair<int, std::u16string>> m_untyped_numbers;
};

}  // namespace

std::u16string vcard_display_name(const Contact& contact, std::u16string_view prefix) {
  std::u16string name;
  for (const std::u16string& part : {list_as_words(prefix), contact.first_name, list_as_words(contact.value(MiddleName)),
                                     contact.last_name, contact.value(Suffix)}) {
    if (part.empty()) continue;
    if (!name.empty()) name.push_back(u' ');
    name += part;
  }
  // A prefix "Dr." with no names would otherwise give "Dr."; clearing it lets the company take its
  // place.
  if (name == list_as_words(prefix)) name.clear();  // a title alone is no name
  return name.empty() ? contact.company : name;
}

std::string vcard_timestamp(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  std::tm utc{};
  // Fills the caller's own struct, where gmtime would use a buffer shared with other callers.
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

VCardReading read_vcard(const VCardText& card) { return CardReader(card).read(); }

std::string update_vcard(const VCardText& card, const Contact& edited, const VCardEdit& edit) {
  if (!card.has_card) {
    // An empty contact adds nothing to a text without a card; any other gets a new card after the
    // existing text.
    if (edited.same_content(Contact{})) return card.text;
    std::string out = card.text;
    if (!out.empty() && out.back() != '\n') out += card.newline;
    return out + new_vcard(edited, edit.uid, edit.revision);
  }
  CardUpdate update(card, edited);
  update.write_name();
  update.write_organisation();
  update.write_display_name();
  update.write_fields();
  // Comes after the four write steps, which it checks for changes, and before result, which uses
  // up the edits.
  update.stamp(edit);
  return update.result();
}

std::string new_vcard(const Contact& contact, std::string_view uid, std::string_view revision) {
  std::string skeleton = "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Teldora//Teldora//EN\r\n";
  if (!uid.empty()) skeleton += "UID:" + std::string(uid) + "\r\n";
  if (!revision.empty()) skeleton += "REV:" + std::string(revision) + "\r\n";
  // N and FN stand there empty so that the update fills them in place, ahead of the lines it adds
  // before END. For a contact with only a company, N stays empty and FN gets the company.
  skeleton += "N:;;;;\r\nFN:\r\nEND:VCARD\r\n";
  // Goes back through update_vcard, which does not return here because the skeleton has a card. No
  // VCardEdit is passed, as UID and REV are already in the skeleton.
  return update_vcard(parse_vcard(skeleton), contact);
}

// Tries the PHOTO properties in order until one decodes, so an unusable or remote one does not
// hide a later inline one.
bool vcard_photo(const VCardText& card, std::string& image_bytes) {
  for (const VCardProperty& p : card.properties) {
    if (!p.valid || p.depth != 1 || p.name != "PHOTO") continue;
    std::string_view value = p.value;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    // Tested before the VALUE parameter, since a data: URI may also carry VALUE=uri and would then
    // be skipped as remote.
    if (istarts_with(value, "data:")) {
      size_t comma = value.find(',');
      if (comma == std::string_view::npos) continue;
      std::string_view meta = value.substr(5, comma - 5);
      // Only base64 data is read. In "data:image/png;base64,..." the comma is at 21, which makes
      // meta 16 characters long, and its last 7 are compared.
      if (meta.size() < 7 || !iequals(meta.substr(meta.size() - 7), ";base64")) continue;
      if (base64_decode(value.substr(comma + 1), image_bytes)) return true;
      continue;
    }
    if (iequals(p.param("VALUE"), "URI") || iequals(p.param("VALUE"), "URL") ||
        value.find("://") != std::string_view::npos) {
      continue;  // a remote photo: never fetched
    }
    if (base64_decode(value, image_bytes) && image_bytes.size() >= 8) return true;
  }
  // Leaves the caller with no bytes from a value that was tried and turned down.
  image_bytes.clear();
  return false;
}

std::string set_vcard_photo(const VCardText& card, std::string_view image_bytes) {
  if (!card.has_card) return card.text;
  std::vector<Edit> edits;
  std::string line;
  if (!image_bytes.empty()) {
    const char* type = nullptr;
    const char* mime = nullptr;
    // The type comes from the image's first bytes. An unknown format is still stored: without a
    // type in 2.1 and 3.0, as application/octet-stream in 4.0.
    if (image_bytes.size() >= 3 && uint8_t(image_bytes[0]) == 0xFF && uint8_t(image_bytes[1]) == 0xD8) {
      type = "JPEG";
      mime = "image/jpeg";
    } else if (image_bytes.size() >= 8 && image_bytes.substr(1, 3) == "PNG") {
      type = "PNG";
      mime = "image/png";
    } else if (image_bytes.size() >= 6 && image_bytes.substr(0, 3) == "GIF") {
      type = "GIF";
      mime = "image/gif";
    }
    const std::string data = base64_encode(image_bytes);
    if (card.version == "4.0") {
      line = fold("PHOTO:data:" + std::string(mime ? mime : "application/octet-stream") + ";base64," + data,
                  card.newline);
    } else {
      std::string head = card.v21 ? "PHOTO;ENCODING=BASE64" : "PHOTO;ENCODING=b";
      if (type) head += card.v21 ? std::string(";") + type : std::string(";TYPE=") + type;
      line = fold(head + ":" + data, card.newline);
      // 2.1 ends a base64 block with a blank line.
      if (card.v21) line += card.newline;
    }
  }
  bool placed = false;
  for (const VCardProperty& p : card.properties) {
    if (!p.valid || p.depth != 1 || p.name != "PHOTO") continue;
    // The first PHOTO is replaced where it stands and later ones are deleted. Without image bytes
    // line is empty, so the first is deleted too.
    edits.push_back({p.begin, p.end, placed ? std::string() : line});
    placed = true;
  }
  // The line is added at the end only if there was no PHOTO to replace. Removing a photo from a
  // card without one leaves both arguments empty, and the text comes back unchanged.
  return apply_edits(card, std::move(edits), placed ? std::string() : line);
}

}  // namespace teldora
