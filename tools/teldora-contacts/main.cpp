// teldora-contacts [--folder DIR] [--keyboard FILE] COMMAND
//
//   list [--sort first|last|company] [--filter TEXT]
//   show ID
//   add FIRST LAST COMPANY [KIND VALUE]...
//   set ID KIND VALUE            (an empty VALUE removes the field)
//   delete ID
//   favorites | favorite ID | unfavorite ID
//   recents [--calllog DB]
//
// Output is UTF-8, one record a line, fields separated by tabs. Exit code 0
// on success, 1 with a message on standard error otherwise. The tool never
// changes the user's settings (the sort order it is asked for included).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/registry.h"
#include "model/call_log.h"
#include "model/contact_store.h"
#include "model/document.h"
#include "platform/call_log_source.h"
#include "platform/contact_folder.h"
#include "platform/host.h"
#include "platform/settings_store.h"
#include "platform/utf.h"

namespace teldora {
namespace {

int fail(const std::string& message) {
  std::fprintf(stderr, "teldora-contacts: %s\n", message.c_str());
  return 1;
}

int usage() {
  return fail(
      "usage: teldora-contacts [--folder DIR] [--keyboard FILE] COMMAND\n"
      "  list [--sort first|last|company] [--filter TEXT]\n  show ID\n  add FIRST LAST COMPANY [KIND VALUE]...\n"
      "  set ID KIND VALUE\n  delete ID\n  favorites | favorite ID | unfavorite ID\n  recents [--calllog DB]");
}

void print(const std::u16string& line) { std::printf("%s\n", to_utf8(line).c_str()); }

std::u16string tab_safe(std::u16string text) {
  for (char16_t& c : text) {
    if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
  }
  return text;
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

// The three name parts count as kinds too.
enum NamePart { kFirst = -2, kLast = -3, kCompany = -4 };
bool parse_kind(const std::string& text, int& kind) {
  if (text == "first") kind = kFirst;
  else if (text == "last") kind = kLast;
  else if (text == "company") kind = kCompany;
  else kind = to_int(field_kind_from_name(from_utf8(text)).value_or(FieldKind::Unknown));
  return kind != to_int(FieldKind::Unknown);
}

void apply(Contact& c, int kind, std::u16string value) {
  if (kind == kFirst) c.first_name = std::move(value);
  else if (kind == kLast) c.last_name = std::move(value);
  else if (kind == kCompany) c.company = std::move(value);
  else c.set_value(FieldKind(kind), std::move(value));
}

int run(std::vector<std::string> args) {
  std::u16string folder;
  std::u16string keyboard = u"%app_path%/keyboard.txt";
  while (!args.empty() && args[0].rfind("--", 0) == 0) {
    if (args.size() < 2) return usage();
    if (args[0] == "--folder") folder = from_utf8(args[1]);
    else if (args[0] == "--keyboard") keyboard = from_utf8(args[1]);
    else return usage();
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return usage();
  const std::string command = args[0];
  args.erase(args.begin());

  std::u16string calllog;
  if (command == "recents" && args.size() == 2 && args[0] == "--calllog") {
    calllog = from_utf8(args[1]);
    args.clear();
  }
  // The user's settings are read once; what the tool changes stays in memory.
  DocumentSetup setup = DocumentSetup::from_settings(folder, calllog);
  uint32_t sorting = 1;
  reg_read_dword(kTeldoraKey, u"Sorting", sorting);
  set_settings_store(make_memory_settings_store());
  reg_write_dword(kTeldoraKey, u"Sorting", sorting);
  setup.keyboard_path = keyboard;

  // No change messages: the tool writes and ends; the program sees its
  // writes through its own watch.
  Document doc(std::move(setup));
  doc.load();

  auto entry_of = [&](const std::string& text, ContactEntry*& out) {
    uint32_t id = 0;
    out = parse_id(text, id) ? doc.find_entry(id) : nullptr;
    return out != nullptr;
  };

  if (command == "list") {
    for (size_t i = 0; i + 1 < args.size(); i += 2) {
      if (args[i] == "--sort") {
        int order = args[i + 1] == "first" ? 0 : args[i + 1] == "last" ? 1 : args[i + 1] == "company" ? 2 : -1;
        if (order < 0) return fail("unknown sort order: " + args[i + 1]);
        doc.set_sorting(order);
      } else if (args[i] == "--filter") {
        doc.set_filter_string(from_utf8(args[i + 1]));
      } else {
        return usage();
      }
    }
    if (args.size() % 2) return usage();
    for (const ContactEntry* e : doc.filtered()) {
      FilterHighlight h;
      doc.matches(*e, &h);
      const Contact& c = e->contact;
      print(from_utf8(std::to_string(c.id)) + u"\t" + tab_safe(c.first_name) + u"\t" + tab_safe(c.last_name) +
            u"\t" + tab_safe(c.company) + u"\t" +
            from_utf8(std::to_string(h.first) + "," + std::to_string(h.last) + "," + std::to_string(h.company)));
    }
    return 0;
  }
  if (command == "show" && args.size() == 1) {
    ContactEntry* e = nullptr;
    if (!entry_of(args[0], e)) return fail("unknown contact: " + args[0]);
    print(u"first\t" + tab_safe(e->contact.first_name));
    print(u"last\t" + tab_safe(e->contact.last_name));
    print(u"company\t" + tab_safe(e->contact.company));
    for (const ContactField& f : e->contact.fields) {
      print(std::u16string(field_kind_name(f.kind)) + u"\t" + tab_safe(f.value));
    }
    return 0;
  }
  if (command == "add" && args.size() >= 3 && (args.size() - 3) % 2 == 0) {
    Contact c;
    c.first_name = from_utf8(args[0]);
    c.last_name = from_utf8(args[1]);
    c.company = from_utf8(args[2]);
    for (size_t i = 3; i < args.size(); i += 2) {
      int kind = 0;
      if (!parse_kind(args[i], kind)) return fail("unknown kind: " + args[i]);
      apply(c, kind, from_utf8(args[i + 1]));
    }
    if (!doc.store().create_contact(c)) return fail("the store refused the new contact");
    std::printf("%u\n", c.id);
    return 0;
  }
  if (command == "set" && args.size() == 3) {
    ContactEntry* e = nullptr;
    if (!entry_of(args[0], e)) return fail("unknown contact: " + args[0]);
    int kind = 0;
    if (!parse_kind(args[1], kind)) return fail("unknown kind: " + args[1]);
    Contact c = e->contact;
    apply(c, kind, from_utf8(args[2]));
    if (!doc.store().update_contact(c)) return fail("the store refused the change");
    return 0;
  }
  if (command == "delete" && args.size() == 1) {
    ContactEntry* e = nullptr;
    if (!entry_of(args[0], e)) return fail("unknown contact: " + args[0]);
    if (!doc.delete_contact(e->contact.id)) return fail("the store refused the deletion");
    return 0;
  }
  if (command == "favorites" && args.empty()) {
    for (const ContactEntry* e : doc.favorites()) {
      print(from_utf8(std::to_string(e->contact.id)) + u"\t" + tab_safe(e->contact.first_name) + u"\t" +
            tab_safe(e->contact.last_name) + u"\t" + tab_safe(e->contact.company));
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
  if (command == "recents" && args.empty()) {
    for (const RecentCall& call : doc.recents()) {
      const uint32_t contact = call.contact ? call.contact->contact.id : 0;
      print(from_utf8(std::to_string(call.index) + "\t" + std::to_string(call.direction) + "\t") +
            tab_safe(call.number) + u"\t" + call.label + u"\t" +
            from_utf8(std::to_string(contact) + "\t" + std::to_string(call.duration)));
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
