// teldora-contacts: the address book from the command line, over the same
// Document and contact store as the program. `teldora-contacts --help` lists
// the commands.
//
// Output is UTF-8, one record a line, fields separated by tabs; in every
// field, and in messages, control characters, tabs and line breaks are
// written as escapes (printable.h), so no card or caller can reach the
// terminal or break a record. Exit code 0 on success, 1 with a message on
// standard error otherwise. The tool never changes the user's settings (the
// sort order it is asked for included), and a command that only reads
// writes nothing at all.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/key_value_file.h"
#include "foundation/registry.h"
#include "model/call_log.h"
#include "model/contact_store.h"
#include "model/document.h"
#include "model/sorting.h"
#include "platform/call_log_source.h"
#include "platform/contact_folder.h"
#include "platform/date_format.h"
#include "platform/fs.h"
#include "platform/host.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "moving.h"
#include "printable.h"

#ifndef TELDORA_VERSION
#define TELDORA_VERSION "unknown"
#endif

namespace teldora {

// The message may quote a path or an argument: it is made printable too.
int fail(const std::string& message) {
  std::fprintf(stderr, "teldora-contacts: %s\n", printable_bytes(message).c_str());
  return 1;
}

bool parse_id(const std::string& text, uint32_t& id) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
  }
  if (v == 0 || v > UINT32_MAX) return false;
  id = uint32_t(v);
  return true;
}

namespace {

std::string kind_list() {
  std::string list = "first, last, company";
  for (int kind = 0; kind < kFieldKindCount; ++kind) {
    if (FieldKind(kind) == FieldKind::Unknown) continue;
    list += (kind % 6 == 3 ? ",\n    " : ", ") + to_utf8(field_kind_name(FieldKind(kind)));
  }
  return list;
}

std::string usage_text() {
  return "usage: teldora-contacts [--folder DIR] [--keyboard FILE] COMMAND\n"
         "       teldora-contacts --help | --version\n"
         "commands:\n"
         "  list [--sort first|last|company] [--filter TEXT]\n"
         "      TEXT is typed keys (5646) or letters (john); a blank separates words\n"
         "  show ID\n"
         "  add FIRST LAST COMPANY [KIND VALUE]...\n"
         "  set ID KIND VALUE            (an empty VALUE removes the field)\n"
         "  delete ID                    (moves the card to the desktop's trash)\n"
         "  favorites | favorite ID | unfavorite ID\n"
         "  recents [--calllog FILE]     (newest first)\n"
         "  import [--replace] FILE...   (vCard files, one card or many; - reads standard input)\n"
         "  export [ID...]               (the cards as one vCard stream)\n"
         "  find TEXT                    (names, numbers, e-mail, web and postal addresses)\n"
         "  email TEXT                   (addresses for a mail client's query command)\n"
         "kinds (any letter case):\n    " +
         kind_list() +
         "\n"
         "DIR must exist; without --folder the setting \"ContactsFolder\" names it,\n"
         "else the default folder is used (made by the first change).\n"
         "Output: one record a line, fields separated by tabs; control characters\n"
         "in a field print as \\xNN or \\u{NNNN}, a backslash as \\\\.\n";
}

int usage() {
  std::fputs(usage_text().c_str(), stderr);
  return 1;
}

std::u16string number_text(uint64_t value) { return from_utf8(std::to_string(value)); }

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  }
  return text;
}

// A field kind, or one of the three name parts.
enum class NamePart { First, Last, Company };
struct Target {
  std::optional<NamePart> part;
  FieldKind kind = FieldKind::Unknown;
};

bool parse_kind(const std::string& text, Target& target) {
  const std::string lower = lower_ascii(text);
  if (lower == "first") target.part = NamePart::First;
  else if (lower == "last") target.part = NamePart::Last;
  else if (lower == "company") target.part = NamePart::Company;
  if (target.part) return true;
  for (int kind = 0; kind < kFieldKindCount; ++kind) {
    if (FieldKind(kind) != FieldKind::Unknown && lower_ascii(to_utf8(field_kind_name(FieldKind(kind)))) == lower) {
      target.kind = FieldKind(kind);
      return true;
    }
  }
  return false;
}

void apply(Contact& c, const Target& target, std::u16string value) {
  if (target.part == NamePart::First) c.first_name = std::move(value);
  else if (target.part == NamePart::Last) c.last_name = std::move(value);
  else if (target.part == NamePart::Company) c.company = std::move(value);
  else c.set_value(target.kind, std::move(value));
}

// "the store refused the change: Permission denied".
int refused(Document& doc, const std::string& what) {
  const std::string reason = doc.store().folder().last_error();
  return fail("the store refused " + what + (reason.empty() ? std::string() : ": " + reason));
}

// A local FILETIME as "YYYY-MM-DD HH:MM:SS".
std::string local_date_time(int64_t filetime) {
  const CivilDate c = civil_of(filetime);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return text;
}

const char* direction_word(int direction) {
  return direction == 0 ? "incoming" : direction == 1 ? "missed" : "outgoing";
}

// The name a recents row shows: the contact's, else the one the log
// recorded; a withheld number shows the language's text for it.
std::u16string caller_name(const RecentCall& call, const KeyValueFile& language) {
  if (call.contact != nullptr) {
    const Contact& c = call.contact->contact;
    if (!c.first_name.empty()) return c.last_name.empty() ? c.first_name : c.first_name + u" " + c.last_name;
    return c.last_name.empty() ? c.company : c.last_name;
  }
  if (!call.name.empty()) return call.name;
  return call.withheld() ? language.value(kUnknownCallerKey) : std::u16string();
}

int run(std::vector<std::string> args) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(usage_text().c_str(), stdout);
    return 0;
  }
  if (!args.empty() && args[0] == "--version") {
    std::printf("teldora-contacts %s\n", TELDORA_VERSION);
    return 0;
  }
  std::u16string folder;
  std::u16string keyboard = u"%app_path%/keyboard.txt";
  while (!args.empty() && args[0].rfind("--", 0) == 0) {
    if (args.size() < 2) return usage();
    // Paths keep their bytes, UTF-8 or not.
    if (args[0] == "--folder") folder = from_host_bytes(args[1]);
    else if (args[0] == "--keyboard") keyboard = from_host_bytes(args[1]);
    else return usage();
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return usage();
  const std::string command = args[0];
  args.erase(args.begin());

  std::u16string calllog;
  if (command == "recents" && args.size() == 2 && args[0] == "--calllog") {
    calllog = from_host_bytes(args[1]);
    args.clear();
    if (!fs::exists(calllog)) return fail("no such call log: " + to_host_bytes(calllog));
  }
  // A folder the user named must be there: creating it would hide a typing
  // error behind an empty address book. Only the default one is made, by the
  // first card written into it.
  if (folder.empty() && (!reg_read_string(kTeldoraKey, u"ContactsFolder", folder) || folder.empty())) {
    folder.clear();
  } else if (!fs::is_folder(folder)) {
    return fail("no such contacts folder: " + to_host_bytes(folder));
  }

  // The user's settings are read once; what the tool changes stays in memory.
  DocumentSetup setup = DocumentSetup::from_settings(folder, calllog);
  uint32_t sorting = 1;
  reg_read_dword(kTeldoraKey, u"Sorting", sorting);
  std::u16string language_name = u"english";
  reg_read_string(kTeldoraKey, u"Language", language_name);
  set_settings_store(make_memory_settings_store());
  reg_write_dword(kTeldoraKey, u"Sorting", sorting);
  setup.keyboard_path = keyboard;

  // No change messages: the tool writes and ends; the program sees its
  // writes through its own watch.
  Document doc(std::move(setup));
  doc.load();
  for (const ContactStore::SkippedCard& skipped : doc.store().skipped_cards()) {
    std::fprintf(stderr, "teldora-contacts: skipped the card %s: %s\n", printable(skipped.name).c_str(),
                 skipped.reason.c_str());
  }
  if (command != "import") {
    for (const ContactStore::MultiCardFile& file : doc.store().multi_card_files()) {
      std::fprintf(stderr,
                   "teldora-contacts: %s holds %zu cards; only the first is a contact "
                   "(teldora-contacts import %s makes one card a file)\n",
                   printable(file.name).c_str(), file.cards, printable(file.name).c_str());
    }
  }
  // Without the book's identifiers no ID printed or given means anything.
  if (!doc.store().index_error().empty()) return fail("cannot read the contact identifiers: " + doc.store().index_error());

  auto entry_of = [&](const std::string& text, ContactEntry*& out) {
    uint32_t id = 0;
    out = parse_id(text, id) ? doc.find_entry(id) : nullptr;
    return out != nullptr;
  };

  if (command == "list") {
    if (args.size() % 2) return usage();
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
      if (args[i] == "--sort") {
        int order = args[i + 1] == "first" ? 0 : args[i + 1] == "last" ? 1 : args[i + 1] == "company" ? 2 : -1;
        if (order < 0) return fail("unknown sort order: " + args[i + 1]);
        doc.set_sorting(order);
      } else if (args[i] == "--filter") {
        doc.set_filter_string(keypad_keys(doc.keyboard_map(), from_utf8(args[i + 1])));
      } else {
        return usage();
      }
    }
    for (const ContactEntry* e : doc.filtered()) {
      FilterHighlight h;
      doc.matches(*e, &h);
      const Contact& c = e->contact;
      print_record({number_text(c.id), c.first_name, c.last_name, c.company,
             from_utf8(std::to_string(h.first) + "," + std::to_string(h.last) + "," + std::to_string(h.company))});
    }
    return 0;
  }
  if (command == "show" && args.size() == 1) {
    ContactEntry* e = nullptr;
    if (!entry_of(args[0], e)) return fail("unknown contact: " + args[0]);
    print_record({u"first", e->contact.first_name});
    print_record({u"last", e->contact.last_name});
    print_record({u"company", e->contact.company});
    for (const ContactField& f : e->contact.fields) print_record({field_kind_name(f.kind), f.value});
    return 0;
  }
  if (command == "add" && args.size() >= 3 && (args.size() - 3) % 2 == 0) {
    Contact c;
    c.first_name = from_utf8(args[0]);
    c.last_name = from_utf8(args[1]);
    c.company = from_utf8(args[2]);
    for (size_t i = 3; i < args.size(); i += 2) {
      Target target;
      if (!parse_kind(args[i], target)) return fail("unknown kind: " + args[i]);
      apply(c, target, from_utf8(args[i + 1]));
    }
    if (!doc.store().create_contact(c)) return refused(doc, "the new contact");
    std::printf("%u\n", c.id);
    return 0;
  }
  if (command == "set" && args.size() == 3) {
    ContactEntry* e = nullptr;
    if (!entry_of(args[0], e)) return fail("unknown contact: " + args[0]);
    Target target;
    if (!parse_kind(args[1], target)) return fail("unknown kind: " + args[1]);
    Contact c = e->contact;
    apply(c, target, from_utf8(args[2]));
    // Only this one part is written, onto the card as it is now.
    FolderOutcome updated = doc.store().update_contact(e->contact, c);
    if (updated.gone) return fail("contact " + args[0] + " is gone: " + updated.error);
    if (!updated) return fail("the store refused the change: " + updated.error);
    return 0;
  }
  if (command == "delete" && args.size() == 1) {
    ContactEntry* e = nullptr;
    if (!entry_of(args[0], e)) return fail("unknown contact: " + args[0]);
    // The card goes to the trash; the program hears of it through its watch.
    FolderOutcome removed = doc.store().delete_contact(e->contact.id);
    if (!removed) return fail("the contact was not deleted: " + removed.error);
    return 0;
  }
  if (command == "favorites" && args.empty()) {
    for (const ContactEntry* e : doc.favorites()) {
      print_record({number_text(e->contact.id), e->contact.first_name, e->contact.last_name, e->contact.company});
    }
    return 0;
  }
  if ((command == "favorite" || command == "unfavorite") && args.size() == 1) {
    ContactEntry* e = nullptr;
    if (!entry_of(args[0], e)) return fail("unknown contact: " + args[0]);
    if (command == "favorite") doc.add_favorite(e->contact.id);
    else doc.remove_favorite(e->contact.id);
    return 0;
  }
  if (command == "import") return import_command(doc, args);
  if (command == "export") return export_command(doc, args);
  if (command == "find") return find_command(doc, args);
  if (command == "email") return email_command(doc, args);
  if (command == "recents" && args.empty()) {
    // index, local start, direction, number, name, label, contact, seconds.
    KeyValueFile language;
    language.load(u"%app_path%/" + language_name + u".lng");
    const std::vector<RecentCall>& recents = doc.recents();
    for (auto it = recents.rbegin(); it != recents.rend(); ++it) {
      const RecentCall& call = *it;
      const uint32_t contact = call.contact ? call.contact->contact.id : 0;
      print_record({number_text(uint64_t(call.index)), from_utf8(local_date_time(call.time)),
             from_utf8(direction_word(call.direction)), call.number, caller_name(call, language), call.label,
             number_text(contact), from_utf8(std::to_string(call.duration))});
    }
    return 0;
  }
  return usage();
}

}  // namespace
}  // namespace teldora

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return teldora::run(std::move(args));
}
