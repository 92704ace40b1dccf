#include "model/vcard_mapping.h"

#include <algorithm>

#include "platform/utf.h"

namespace teldora {

// The kinds by their own names, as the mapping table reads them.
using enum FieldKind;

namespace {

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'a' && a[i] <= 'z' ? char(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? char(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

bool istarts_with(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && iequals(text.substr(0, prefix.size()), prefix);
}

std::u16string trim16(std::u16string_view text) {
  size_t b = 0;
  size_t e = text.size();
  auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
  while (b < e && blank(text[b])) ++b;
  while (e > b && blank(text[e - 1])) --e;
  return std::u16string(text.substr(b, e - b));
}

bool has_any_type(const VCardProperty& p, std::initializer_list<std::string_view> types) {
  for (std::string_view t : types) {
    if (p.has_type(t)) return true;
  }
  return false;
}

// The TEL kinds a property can take, best first. The reader takes the first
// that is still free.
std::vector<FieldKind> tel_kinds(const VCardProperty& p) {
  const bool work = p.has_type("WORK");
  const bool home = p.has_type("HOME");
  if (p.has_type("FAX")) return {home && !work ? HomeFax : BusinessFax};
  if (p.has_type("PAGER")) return {PagerNumber};
  if (has_any_type(p, {"CELL", "MOBILE", "IPHONE"})) return {Mobile};
  if (p.has_type("CAR")) return {CarTel};
  if (has_any_type(p, {"X-RADIO", "X-EVOLUTION-RADIO", "RADIO"})) return {RadioTel};
  if (has_any_type(p, {"X-ASSISTANT", "X-EVOLUTION-ASSISTANT", "ASSISTANT"})) return {AssistantTel};
  if (has_any_type(p, {"MAIN", "X-COMPANY-MAIN", "X-EVOLUTION-COMPANY"})) return {CompanyMainTel};
  if (work) return {BusinessTel, Business2Tel};
  if (home) return {HomeTel, Home2Tel};
  return {Mobile, HomeTel, Home2Tel, BusinessTel, Business2Tel};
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
KindProperty kind_property(FieldKind kind) {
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
    case Email3: return {"EMAIL", "INTERNET"};
    case WebPage: return {"URL", ""};
    case NickName: return {"NICKNAME", ""};
    case JobTitle: return {"TITLE", ""};
    case AssistantName: return {"X-ASSISTANT", ""};
    case BusinessFax: return {"TEL", "WORK,FAX"};
    case HomeFax: return {"TEL", "HOME,FAX"};
    case PagerNumber: return {"TEL", "PAGER"};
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

bool is_text_kind(FieldKind kind) { return kind == NickName || kind == JobTitle || kind == AssistantName; }

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  }
  return text;
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; });
}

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
  while (line.size() - pos > limit) {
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

struct Writer {
  const VCardText& card;

  // A property line with the given head (group, name and the parameters to
  // keep) and value (UTF-8, already escaped).
  std::string line(const std::string& group, const std::string& name,
                   const std::vector<VCardParam>& params, const std::string& value) const {
    std::string head = group.empty() ? name : group + "." + name;
    std::vector<VCardParam> kept;
    for (const VCardParam& p : params) {
      if (p.name == "ENCODING" || p.name == "CHARSET") continue;
      kept.push_back(p);
    }
    const bool qp = card.v21 && !is_ascii(value);
    if (qp) {
      kept.push_back({"CHARSET", "UTF-8"});
      kept.push_back({"ENCODING", "QUOTED-PRINTABLE"});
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

struct Edit {
  size_t begin;
  size_t end;
  std::string text;
};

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
  size_t insert_at = std::max(pos, card.card_end);
  out.append(card.text, pos, insert_at - pos);
  if (!additions.empty() || !card.has_end) {
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += card.newline;
    out += additions;
    if (!card.has_end) out += "END:VCARD" + card.newline;
  }
  out.append(card.text, insert_at, std::string::npos);
  return out;
}

}  // namespace

std::u16string vcard_display_name(const Contact& contact) {
  std::u16string name;
  for (const std::u16string& part :
       {contact.first_name, contact.value(MiddleName), contact.last_name, contact.value(Suffix)}) {
    if (part.empty()) continue;
    if (!name.empty()) name.push_back(u' ');
    name += part;
  }
  return name.empty() ? contact.company : name;
}

VCardReading read_vcard(const VCardText& card) {
  VCardReading r;
  std::u16string values[kFieldKindCount];
  std::u16string full_name;
  const bool v21 = card.v21;
  auto text_of = [v21](const VCardProperty& p) { return trim16(vcard_unescape(vcard_decode(p), v21)); };
  auto take = [&](int index, FieldKind kind, std::u16string value) {
    if (value.empty() || !values[to_int(kind)].empty()) return false;
    values[to_int(kind)] = std::move(value);
    r.kind_index[to_int(kind)] = index;
    return true;
  };

  for (size_t i = 0; i < card.properties.size(); ++i) {
    const VCardProperty& p = card.properties[i];
    if (!p.valid || p.depth != 1) continue;
    const int index = int(i);
    const std::string& name = p.name;
    if (name == "N") {
      if (r.n_index >= 0) continue;
      r.n_index = index;
      std::vector<std::u16string> parts = vcard_split(vcard_decode(p));
      parts.resize(std::max<size_t>(parts.size(), 5));
      r.contact.last_name = trim16(vcard_unescape(parts[0], v21));
      r.contact.first_name = trim16(vcard_unescape(parts[1], v21));
      values[to_int(MiddleName)] = trim16(vcard_unescape(parts[2], v21));
      r.name_prefix = trim16(vcard_unescape(parts[3], v21));
      values[to_int(Suffix)] = trim16(vcard_unescape(parts[4], v21));
      if (!values[to_int(MiddleName)].empty()) r.kind_index[to_int(MiddleName)] = index;
      if (!values[to_int(Suffix)].empty()) r.kind_index[to_int(Suffix)] = index;
    } else if (name == "FN") {
      if (r.fn_index >= 0) continue;
      r.fn_index = index;
      full_name = text_of(p);
    } else if (name == "ORG") {
      if (r.org_index >= 0) continue;
      r.org_index = index;
      std::vector<std::u16string> parts = vcard_split(vcard_decode(p));
      parts.resize(std::max<size_t>(parts.size(), 2));
      r.contact.company = trim16(vcard_unescape(parts[0], v21));
      values[to_int(Department)] = trim16(vcard_unescape(parts[1], v21));
      if (!values[to_int(Department)].empty()) r.kind_index[to_int(Department)] = index;
    } else if (name == "TITLE") {
      take(index, JobTitle, text_of(p));
    } else if (name == "NICKNAME") {
      take(index, NickName, text_of(p));
    } else if (is_assistant_name(name)) {
      take(index, AssistantName, text_of(p));
    } else if (name == "TEL") {
      std::u16string number = trim16(tel_value(text_of(p)));
      for (FieldKind kind : tel_kinds(p)) {
        if (take(index, kind, number)) break;
      }
    } else if (name == "EMAIL") {
      std::u16string address = text_of(p);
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
  if (r.contact.first_name.empty() && r.contact.last_name.empty() && !full_name.empty() &&
      full_name != r.contact.company) {
    // A card with only a display name (FN) shows it as the first name.
    r.contact.first_name = full_name;
  }
  for (int kind = 0; kind < kFieldKindCount; ++kind) {
    if (!values[kind].empty()) r.contact.fields.emplace_back(FieldKind(kind), values[kind]);
  }
  return r;
}

std::string update_vcard(const VCardText& card, const Contact& edited) {
  if (!card.has_card) {
    if (edited.same_content(Contact{})) return card.text;
    std::string out = card.text;
    if (!out.empty() && out.back() != '\n') out += card.newline;
    return out + new_vcard(edited, "");
  }
  const VCardReading r = read_vcard(card);
  const Contact& old = r.contact;
  const Writer writer{card};
  const bool v21 = card.v21;
  std::vector<Edit> edits;
  std::string additions;
  auto replace = [&](int index, std::string text) {
    const VCardProperty& p = card.properties[size_t(index)];
    edits.push_back({p.begin, p.end, std::move(text)});
  };
  auto rewrite = [&](int index, const std::string& value) {
    const VCardProperty& p = card.properties[size_t(index)];
    replace(index, writer.line(p.group, p.name, p.params, value));
  };

  const bool names_changed = old.first_name != edited.first_name ||
                             old.last_name != edited.last_name ||
                             old.value(MiddleName) != edited.value(MiddleName) ||
                             old.value(Suffix) != edited.value(Suffix);
  const bool org_changed =
      old.company != edited.company || old.value(Department) != edited.value(Department);

  if (names_changed) {
    // Keep the components Teldora does not edit (the prefix, extra ones) as
    // they were written.
    std::vector<std::string> parts;
    if (r.n_index >= 0) {
      for (const std::u16string& part : vcard_split(vcard_decode(card.properties[size_t(r.n_index)]))) {
        parts.push_back(to_utf8(part));
      }
    }
    parts.resize(std::max<size_t>(parts.size(), 5));
    const std::u16string new_parts[5] = {edited.last_name, edited.first_name, edited.value(MiddleName),
                                         u"", edited.value(Suffix)};
    const std::u16string old_parts[5] = {old.last_name, old.first_name, old.value(MiddleName), u"",
                                         old.value(Suffix)};
    for (int i : {0, 1, 2, 4}) {
      if (new_parts[i] != old_parts[i] || r.n_index < 0) parts[size_t(i)] = vcard_escape(new_parts[i], v21);
    }
    if (r.n_index >= 0) {
      rewrite(r.n_index, join_components(parts));
    } else {
      additions += writer.line("", "N", {}, join_components(parts));
    }
  }
  if (org_changed) {
    std::vector<std::string> parts;
    if (r.org_index >= 0) {
      for (const std::u16string& part : vcard_split(vcard_decode(card.properties[size_t(r.org_index)]))) {
        parts.push_back(to_utf8(part));
      }
    }
    parts.resize(std::max<size_t>(parts.size(), 2));
    parts[0] = vcard_escape(edited.company, v21);
    parts[1] = vcard_escape(edited.value(Department), v21);
    bool empty = std::all_of(parts.begin(), parts.end(), [](const std::string& s) { return s.empty(); });
    if (r.org_index >= 0) {
      if (empty) {
        replace(r.org_index, "");
      } else {
        rewrite(r.org_index, join_components(parts));
      }
    } else if (!empty) {
      while (parts.size() > 1 && parts.back().empty()) parts.pop_back();
      additions += writer.line("", "ORG", {}, join_components(parts));
    }
  }
  if (names_changed || org_changed) {
    std::u16string display = vcard_display_name(edited);
    if (vcard_display_name(old) != display || r.fn_index < 0) {
      if (r.fn_index >= 0) {
        rewrite(r.fn_index, vcard_escape(display, v21));
      } else {
        additions += writer.line("", "FN", {}, vcard_escape(display, v21));
      }
    }
  }

  for (FieldKind kind : kOwnPropertyKinds) {
    const std::u16string before = old.value(kind);
    const std::u16string after = edited.value(kind);
    if (before == after) continue;
    const int index = r.kind_index[to_int(kind)];
    if (after.empty()) {
      if (index >= 0) replace(index, "");
      continue;
    }
    std::string value;
    if (is_text_kind(kind)) {
      value = vcard_escape(after, v21);
    } else {
      std::u16string plain;
      for (char16_t c : after) plain.push_back(c == u'\r' || c == u'\n' ? u' ' : c);
      value = to_utf8(plain);
    }
    if (index >= 0) {
      const VCardProperty& p = card.properties[size_t(index)];
      if (kind <= AssistantTel || kind >= BusinessFax) {
        if (istarts_with(p.value, "tel:")) value = "tel:" + value;
      }
      rewrite(index, value);
    } else {
      KindProperty kp = kind_property(kind);
      if (kp.name == nullptr) continue;
      additions += writer.line("", kp.name, writer.type_params(kp.types), value);
    }
  }
  return apply_edits(card, std::move(edits), additions);
}

std::string new_vcard(const Contact& contact, std::string_view uid) {
  std::string skeleton = "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Teldora//Teldora//EN\r\n";
  if (!uid.empty()) skeleton += "UID:" + std::string(uid) + "\r\n";
  skeleton += "N:;;;;\r\nFN:\r\nEND:VCARD\r\n";
  return update_vcard(parse_vcard(skeleton), contact);
}

bool vcard_photo(const VCardText& card, std::string& image_bytes) {
  for (const VCardProperty& p : card.properties) {
    if (!p.valid || p.depth != 1 || p.name != "PHOTO") continue;
    std::string_view value = p.value;
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    if (istarts_with(value, "data:")) {
      size_t comma = value.find(',');
      if (comma == std::string_view::npos) continue;
      std::string_view meta = value.substr(5, comma - 5);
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
    edits.push_back({p.begin, p.end, placed ? std::string() : line});
    placed = true;
  }
  return apply_edits(card, std::move(edits), placed ? std::string() : line);
}

}  // namespace teldora
