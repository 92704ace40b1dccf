#include "moving.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "model/card_file.h"
#include "model/contact_index.h"
#include "model/contact_store.h"
#include "model/document.h"
#include "model/vcard.h"
#include "model/vcard_mapping.h"
#include "platform/search_fold.h"
#include "platform/utf.h"
#include "printable.h"

namespace teldora {

namespace {

void warn(const std::string& message) {
  std::fprintf(stderr, "teldora-contacts: %s\n", printable_bytes(message).c_str());
}

std::u16string display_name(const Contact& c) {
  if (!c.first_name.empty()) return c.last_name.empty() ? c.first_name : c.first_name + u" " + c.last_name;
  return c.last_name.empty() ? c.company : c.last_name;
}

// A file's bytes, or standard input's for "-"; none when it cannot be read.
std::optional<std::string> read_input(const std::string& path) {
  if (path == "-") {
    std::ostringstream all;
    all << std::cin.rdbuf();
    if (std::cin.bad()) return std::nullopt;
    return all.str();
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// The name of a card file of the contacts folder when path is one (an
// export dropped into the folder); empty otherwise.
std::u16string card_in_folder(const std::string& path, const std::u16string& folder) {
  if (path == "-" || folder.empty()) return {};
  std::error_code error;
  const std::filesystem::path file = std::filesystem::canonical(path, error);
  if (error) return {};
  const std::filesystem::path home = std::filesystem::canonical(to_host_bytes(folder), error);
  if (error || file.parent_path() != home) return {};
  return from_host_bytes(file.filename().string());
}

}  // namespace

int import_command(Document& doc, const std::vector<std::string>& args) {
  bool replace = false;
  std::vector<std::string> files;
  for (const std::string& arg : args) {
    if (arg == "--replace") replace = true;
    else files.push_back(arg);
  }
  if (files.empty()) return fail("import needs a vCard file (- for standard input)");
  ContactStore& store = doc.store();
  ContactFolder& folder = store.folder();

  // Who is in the folder already, by UID: the first card of every card
  // file, read from the files themselves (two files may share a UID).
  std::vector<std::pair<std::string, std::u16string>> on_disk;
  std::set<std::u16string> names;
  for (std::u16string& name : folder.list()) {
    if (std::optional<std::string> bytes = folder.read(name, ContactStore::kMaxCardBytes)) {
      const std::string uid = read_vcard(parse_vcard(*bytes)).uid;
      if (!uid.empty()) on_disk.emplace_back(ContactIndex::uid_key(uid), name);
    }
    names.insert(std::move(name));
  }
  std::map<std::string, std::u16string> written;  // by this run
  // The file that holds a card with this key, other than excluded.
  auto holder = [&](const std::string& key, const std::u16string& excluded) -> std::optional<std::u16string> {
    if (auto it = written.find(key); it != written.end()) return it->second;
    for (const auto& [k, name] : on_disk) {
      if (k == key && name != excluded) return name;
    }
    return std::nullopt;
  };
  // Files of several cards: replacing one would lose the others.
  std::map<std::u16string, size_t> crowded;
  for (const ContactStore::MultiCardFile& file : store.multi_card_files()) crowded[file.name] = file.cards;

  bool failed = false;
  for (const std::string& path : files) {
    std::optional<std::string> bytes = read_input(path);
    if (!bytes) {
      warn("cannot read " + path);
      failed = true;
      continue;
    }
    const std::vector<std::string> cards = split_vcards(*bytes);
    if (cards.empty()) {
      warn(path + " holds no vCard");
      failed = true;
      continue;
    }
    // A file of the folder itself is split in place: its own first card is
    // not "already there", and the file goes to the trash once every card
    // of it is a file of its own (its name is never given to one of them).
    const std::u16string in_folder = card_in_folder(path, folder.path());
    bool file_failed = false;
    bool all_written = true;
    for (size_t i = 0; i < cards.size(); ++i) {
      PreparedCard card = prepare_card(cards[i], random_uid());
      const std::u16string who = display_name(read_vcard(parse_vcard(card.bytes)).contact);
      const std::string key = ContactIndex::uid_key(card.uid);
      const std::string where = path + ", card " + std::to_string(i + 1);
      const std::optional<std::u16string> present = holder(key, in_folder);
      if (present && !replace) {
        warn(where + ": its UID " + card.uid + " is already in the address book (" + to_host_bytes(*present) +
             "); skipped, --replace replaces it");
        print_record({u"skipped", *present, who});
        all_written = false;
        continue;
      }
      if (present && crowded.count(*present)) {
        warn(where + ": its UID " + card.uid + " is the first card of " + std::to_string(crowded[*present]) + " in " +
             to_host_bytes(*present) + "; not replaced (import that file to split it first)");
        print_record({u"skipped", *present, who});
        failed = file_failed = true;
        continue;
      }
      std::u16string name;
      if (present) {
        name = *present;
      } else {
        name = from_utf8(card_file_name_for_uid(card.uid));
        while (name.empty() || names.count(name)) name = from_utf8(random_uid()) + u".vcf";
      }
      if (!folder.write(name, card.bytes)) {
        const std::string reason = folder.last_error();
        warn(where + ": cannot write " + to_host_bytes(name) + (reason.empty() ? "" : ": " + reason));
        failed = file_failed = true;
        continue;
      }
      print_record({present ? u"replaced" : card.uid_added ? u"added, new UID" : u"added", name, who});
      names.insert(name);
      written[key] = name;
    }
    if (!in_folder.empty() && !all_written && !file_failed) {
      warn("kept " + to_host_bytes(in_folder) + ": not every card of it was imported");
    }
    if (!in_folder.empty() && all_written && !file_failed) {
      FolderOutcome trashed = folder.remove(in_folder);
      if (trashed) {
        warn("moved " + to_host_bytes(in_folder) + " to the trash: its cards are one a file now");
      } else {
        warn("cannot move " + to_host_bytes(in_folder) + " to the trash: " + trashed.error);
        failed = true;
      }
    }
  }
  return failed ? 1 : 0;
}

int export_command(Document& doc, const std::vector<std::string>& args) {
  ContactStore& store = doc.store();
  // Every identifier is checked before anything is written: no half stream.
  std::vector<uint32_t> ids;
  for (const std::string& arg : args) {
    uint32_t id = 0;
    if (!parse_id(arg, id) || doc.find_entry(id) == nullptr) return fail("unknown contact: " + arg);
    ids.push_back(id);
  }
  const bool everything = ids.empty();
  if (everything) {
    for (const ContactEntry* e : doc.sorted()) ids.push_back(e->contact.id);
  }
  std::string out;
  for (uint32_t id : ids) {
    const std::u16string name = store.file_of(id);
    std::optional<std::string> bytes = store.folder().read(name, ContactStore::kMaxCardBytes);
    if (!bytes) return fail("cannot read the card " + to_host_bytes(name));
    std::vector<std::string> cards = split_vcards(*bytes);
    // A contact is its file's first card; the whole book is every card.
    if (!everything && cards.size() > 1) cards.resize(1);
    for (std::string& card : cards) {
      if (!card.empty() && card.back() != '\n') card += card.find("\r\n") != std::string::npos ? "\r\n" : "\n";
      out += card;
    }
  }
  if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
    return fail("cannot write the cards to standard output");
  }
  return 0;
}

namespace {

// The words of a query, folded; blanks separate them.
std::vector<std::u16string> query_words(const std::string& text) {
  std::vector<std::u16string> words;
  std::u16string folded = search_fold(from_utf8(text));
  size_t pos = 0;
  while (pos < folded.size()) {
    size_t end = folded.find(u' ', pos);
    if (end == std::u16string::npos) end = folded.size();
    if (end > pos) words.push_back(folded.substr(pos, end - pos));
    pos = end + 1;
  }
  return words;
}

std::u16string digits_of(std::u16string_view text) {
  std::u16string digits;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') digits.push_back(c);
  }
  return digits;
}

// A word that is a phone number as people write it: digits with the usual
// punctuation, at least three digits.
bool is_number_word(std::u16string_view word) {
  size_t digits = 0;
  for (char16_t c : word) {
    if (c >= u'0' && c <= u'9') ++digits;
    else if (c != u'+' && c != u'-' && c != u'(' && c != u')' && c != u'.' && c != u'/') return false;
  }
  return digits >= 3;
}

struct Searchable {
  std::u16string what;   // "name", a field kind's name, or "Address"
  std::u16string value;  // as stored
  std::u16string folded;
  bool phone = false;
};

// The postal addresses of a card, components joined by ", ".
std::vector<std::u16string> postal_addresses(ContactStore& store, uint32_t id) {
  std::vector<std::u16string> out;
  std::optional<std::string> bytes = store.folder().read(store.file_of(id), ContactStore::kMaxCardBytes);
  if (!bytes) return out;
  const VCardText card = parse_vcard(*bytes);
  for (const VCardProperty& p : card.properties) {
    if (!p.valid || p.depth != 1 || p.name != "ADR") continue;
    std::u16string joined;
    for (const std::u16string& part : vcard_split(vcard_decode(card, p))) {
      const std::u16string text = vcard_unescape(part, card.v21);
      if (text.empty()) continue;
      if (!joined.empty()) joined += u", ";
      joined += text;
    }
    if (!joined.empty()) out.push_back(std::move(joined));
  }
  return out;
}

std::vector<Searchable> searchable(ContactStore& store, const Contact& c, bool with_postal) {
  std::vector<Searchable> all;
  auto add = [&](std::u16string what, const std::u16string& value, bool phone = false) {
    if (!value.empty()) all.push_back({std::move(what), value, search_fold(value), phone});
  };
  add(u"name", c.first_name + u" " + c.last_name);
  add(u"name", c.company);
  for (const ContactField& f : c.fields) add(std::u16string(field_kind_name(f.kind)), f.value, f.group() == FieldGroup::Phone);
  if (with_postal) {
    for (const std::u16string& address : postal_addresses(store, c.id)) add(u"Address", address);
  }
  return all;
}

// A number matches by its digits, whatever the blanks and dashes; a whole
// number also by its last seven digits, so the national form finds the
// international one (as calls find their contacts).
bool word_in(const std::u16string& word, const Searchable& s) {
  if (s.folded.find(word) != std::u16string::npos) return true;
  if (!s.phone || !is_number_word(word)) return false;
  const std::u16string wanted = digits_of(word);
  const std::u16string digits = digits_of(s.value);
  if (digits.find(wanted) != std::u16string::npos) return true;
  constexpr size_t kKeyDigits = 7;
  return wanted.size() >= kKeyDigits && digits.size() >= kKeyDigits &&
         wanted.compare(wanted.size() - kKeyDigits, kKeyDigits, digits, digits.size() - kKeyDigits, kKeyDigits) == 0;
}

// Whether every word is found in one of the texts; what matched is the
// first text (names come first) that holds the first word.
bool matches(const std::vector<std::u16string>& words, const std::vector<Searchable>& texts,
             const Searchable** shown) {
  *shown = nullptr;
  for (const std::u16string& word : words) {
    const Searchable* hit = nullptr;
    for (const Searchable& s : texts) {
      if (word_in(word, s)) {
        hit = &s;
        break;
      }
    }
    if (hit == nullptr) return false;
    if (*shown == nullptr) *shown = hit;
  }
  return true;
}

}  // namespace

int find_command(Document& doc, const std::vector<std::string>& args) {
  if (args.size() != 1) return fail("find needs one TEXT (quote a text of several words)");
  const std::vector<std::u16string> words = query_words(args[0]);
  if (words.empty()) return fail("find needs a TEXT that is not blank");
  int found = 0;
  for (const ContactEntry* e : doc.sorted()) {
    const Contact& c = e->contact;
    const std::vector<Searchable> texts = searchable(doc.store(), c, true);
    const Searchable* shown = nullptr;
    if (!matches(words, texts, &shown)) continue;
    ++found;
    print_record({from_utf8(std::to_string(c.id)), c.first_name, c.last_name, c.company, shown->what, shown->value});
  }
  return found > 0 ? 0 : 1;
}

int email_command(Document& doc, const std::vector<std::string>& args) {
  if (args.size() != 1) return fail("email needs one TEXT");
  const std::vector<std::u16string> words = query_words(args[0]);
  std::vector<std::string> lines;
  for (const ContactEntry* e : doc.sorted()) {
    const Contact& c = e->contact;
    // Found by a name or an e-mail address.
    std::vector<Searchable> texts = searchable(doc.store(), c, false);
    std::erase_if(texts, [](const Searchable& s) {
      const FieldKind kind = field_kind_from_name(s.what).value_or(FieldKind::Unknown);
      return s.what != u"name" && field_group(kind) != FieldGroup::Email;
    });
    const Searchable* shown = nullptr;
    if (!words.empty() && !matches(words, texts, &shown)) continue;
    for (const ContactField& f : c.fields) {
      if (f.group() != FieldGroup::Email || f.value.empty()) continue;
      // Several words in one address make no address: the field is left out.
      if (f.value.find_first_of(u" \t") != std::u16string::npos) continue;
      lines.push_back(printable(f.value) + "\t" + printable(display_name(c)) + "\t" + printable(c.company) + "\n");
    }
  }
  // The first line is for people; mail clients show it or skip it.
  std::printf("teldora-contacts: %zu address%s\n", lines.size(), lines.size() == 1 ? "" : "es");
  for (const std::string& line : lines) std::fwrite(line.data(), 1, line.size(), stdout);
  return lines.empty() ? 1 : 0;
}

}  // namespace teldora
