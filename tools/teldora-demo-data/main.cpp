// teldora-demo-data FOLDER [--contacts N] [--database FILE [--calls M]]
//                   [--seed S] [--replace]
//
// Writes N made-up contacts as vCard files into FOLDER (a vdir) and, only
// when --database names a file, M calls into a new database in GNOME Calls'
// schema. The names are international (accents, Cyrillic, Greek, some CJK),
// numbers come in several formats, and the cards carry properties Teldora
// does not show (ADR, BDAY, NOTE, X- properties). The calls use the
// contacts' numbers written differently, as a phone would.
//
// A demo never mixes into real data: FOLDER must hold no cards and the
// database must not exist. --replace renews a demo this program made
// itself (every card carries X-TELDORA-DEMO, the database a marker table);
// anything else is refused before a single file is written or removed.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "model/contact.h"
#include "model/vcard.h"
#include "model/vcard_mapping.h"
#include "platform/call_log_source.h"
#include "platform/contact_folder.h"
#include "platform/fs.h"
#include "platform/utf.h"
#include "platform/window.h"

#include <memory>

namespace teldora {
namespace {

const char* kFirst[] = {"Anna", "John", "Élodie", "Jürgen", "Sofía", "Łukasz", "Zoë", "Ömer", "Björn", "Chloé",
                        "Иван", "Ольга", "Дмитрий", "Νίκος", "Ελένη", "Mei", "Noah", "Farah", "Gábor", "Aoife",
                        "Søren", "Ines", "Mateus", "Keiko", "Rahul"};
const char* kLast[] = {"Smith", "Klein", "Dubois", "Müller", "García", "Nowak", "Yılmaz", "Larsson", "Lefèvre",
                       "Kovács", "Петров", "Смирнова", "Иванов", "Παπαδόπουλος", "Brown", "Martin", "Haddad",
                       "Ó Briain", "Jørgensen", "Silva", "Santos", "Sato", "Sharma", "Rossi", "Novák"};
const char* kCjk[][2] = {{"伟", "王"}, {"秀英", "李"}, {"太郎", "山田"}, {"花子", "佐藤"}, {"민준", "김"}};
const char* kCompany[] = {"Acme GmbH", "Globex", "Initech", "Müller & Söhne", "Café Lumière", "ООО Ромашка",
                          "Nordlys AS", "Stark Industries", "東京商事"};
const char* kTitle[] = {"Engineer", "Sales Manager", "Designer", "Chef de projet", "Buchhalterin", "CEO"};
const char* kCity[] = {"Berlin", "Paris", "Madrid", "Warszawa", "Москва", "Αθήνα", "Dublin", "Lisboa", "Tokyo"};

std::string pick(std::mt19937& rng, const char* const* list, size_t count) { return list[rng() % count]; }

struct Number {
  std::string digits;  // national significant number, 10 digits
  std::string country = "49";
};

// A number in one of the ways people and phones write it.
std::string format_number(const Number& n, int style) {
  const std::string& d = n.digits;
  switch (style % 5) {
    case 0: return "+" + n.country + " " + d.substr(0, 3) + " " + d.substr(3);
    case 1: return "0" + d.substr(0, 3) + "-" + d.substr(3, 3) + "-" + d.substr(6);
    case 2: return "(0" + d.substr(0, 3) + ") " + d.substr(3, 3) + " " + d.substr(6);
    case 3: return "+" + n.country + d;
    default: return "00" + n.country + " " + d.substr(0, 3) + "/" + d.substr(3);
  }
}

std::string avatar_png(std::mt19937& rng, const std::string& scratch) {
  // A small gradient picture, as PNG, through the platform's PNG writer.
  const int size = 64;
  std::vector<uint16_t> pixels(size * size);
  const int hue = int(rng() % 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      int r = hue == 0 ? 31 : x / 2, g = hue == 1 ? 63 : y, b = hue == 2 ? 31 : (x + y) / 4;
      pixels[size_t(y * size + x)] = uint16_t((r << 11) | (g << 5) | b);
    }
  }
  std::string bytes;
  if (write_png_565(scratch, pixels.data(), size * 2, size, size)) {
    fs::NativeFile file(from_utf8(scratch), fs::OpenMode::Read);
    bytes.resize(size_t(file.size()));
    bytes.resize(file.read(bytes.data(), bytes.size()));
  }
  fs::remove_file(from_utf8(scratch));
  return bytes;
}

std::string unmodelled(std::mt19937& rng, int i) {
  std::string text;
  text += "ADR;TYPE=HOME:;;" + std::to_string(1 + rng() % 200) + " Main Street;" + pick(rng, kCity, 9) +
          ";;" + std::to_string(10000 + rng() % 89999) + ";\r\n";
  if (i % 3 == 0) {
    text += "BDAY:" + std::to_string(1950 + rng() % 55) + "-0" + std::to_string(1 + rng() % 9) + "-1" +
            std::to_string(rng() % 10) + "\r\n";
  }
  if (i % 4 == 0) text += "NOTE:Met at the conference\\, bring the slides.\\nCall after 6.\r\n";
  if (i % 5 == 0) text += "X-JABBER;TYPE=HOME:user" + std::to_string(i) + "@jabber.example\r\n";
  if (i % 7 == 0) text += "item1.X-ABRELATEDNAMES:Sam\r\nitem1.X-ABLabel:_$!<Friend>!$_\r\n";
  text += "CATEGORIES:demo\r\n";
  return text;
}

int usage() {
  std::fprintf(stderr,
               "usage: teldora-demo-data FOLDER [--contacts N] [--database FILE [--calls M]] [--seed S] "
               "[--replace]\n");
  return 2;
}

int refuse(const std::string& why) {
  std::fprintf(stderr, "teldora-demo-data: %s\n", why.c_str());
  return 1;
}

constexpr std::string_view kDemoMark = "X-TELDORA-DEMO:1\r\n";

// The cards in the folder that this program did not write, as far as the
// first one; empty when every card is a demo card. Unreadable cards count as
// foreign.
std::u16string first_foreign_card(ContactFolder& folder, const std::vector<std::u16string>& cards) {
  for (const std::u16string& name : cards) {
    std::optional<std::string> bytes = folder.read(name, size_t(64) << 20);
    if (!bytes || bytes->find(kDemoMark) == std::string::npos) return name;
  }
  return {};
}

int run(int argc, char** argv) {
  // The folder comes first; anything that looks like an option there (say
  // --help) is not taken for a folder name.
  if (argc < 2 || argv[1][0] == '-') return usage();
  std::string folder = argv[1];
  int contacts = 200;
  int calls = -1;
  unsigned seed = 7;
  bool replace = false;
  std::string database;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--replace") {
      replace = true;
      continue;
    }
    if (i + 1 >= argc) return usage();
    if (a == "--contacts") contacts = std::atoi(argv[++i]);
    else if (a == "--calls") calls = std::atoi(argv[++i]);
    else if (a == "--database") database = argv[++i];
    else if (a == "--seed") seed = unsigned(std::atoi(argv[++i]));
    else return usage();
  }
  if (calls >= 0 && database.empty()) return refuse("--calls needs --database FILE: calls are written only where told");
  if (calls < 0) calls = database.empty() ? 0 : 60;
  if (contacts < 0) return usage();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();

  // Everything is checked before anything is written or removed.
  const std::u16string db = from_utf8(database);
  if (!database.empty() && fs::exists(db)) {
    if (!replace) return refuse(database + " exists; it may be a real call history (--replace renews only a demo)");
    if (!is_demo_calls_database(db)) return refuse(database + " is not a demo database; it is left alone");
  }
  if (fs::exists(from_utf8(folder)) && !fs::is_folder(from_utf8(folder))) {
    return refuse(folder + " is not a folder");
  }
  std::unique_ptr<ContactFolder> vdir = make_posix_contact_folder(from_utf8(folder), {});  // writes cards only: no book
  const std::vector<std::u16string> existing = vdir->list();
  if (!existing.empty()) {
    if (!replace) {
      return refuse(folder + " holds " + std::to_string(existing.size()) +
                    " cards; a demo is written only into an empty folder (--replace renews only a demo)");
    }
    const std::u16string foreign = first_foreign_card(*vdir, existing);
    if (!foreign.empty()) {
      return refuse(folder + "/" + to_utf8(foreign) + " is not a demo card; the folder is left alone");
    }
  }
  // Old demo cards are deleted outright: the desktop's trash is for what
  // a person deleted.
  for (const std::u16string& name : existing) {
    if (!fs::remove_file(from_utf8(folder) + u"/" + name, fs::LetterCase::Exact)) {
      return refuse("cannot remove the old demo card " + to_utf8(name));
    }
  }
  if (!database.empty() && fs::exists(db) && !fs::remove_file(db)) {
    return refuse("cannot remove the old demo database " + database);
  }
  std::mt19937 rng(seed);
  std::vector<Number> numbers;
  for (int i = 0; i < contacts; ++i) {
    Contact c;
    if (i % 23 == 11) {
      c.first_name = from_utf8(kCjk[i % 5][0]);
      c.last_name = from_utf8(kCjk[i % 5][1]);
    } else if (i % 17 == 5) {
      c.company = from_utf8(pick(rng, kCompany, 9));  // a company card
    } else {
      c.first_name = from_utf8(pick(rng, kFirst, 25));
      c.last_name = from_utf8(pick(rng, kLast, 25));
      if (rng() % 3 == 0) c.company = from_utf8(pick(rng, kCompany, 9));
    }
    Number mobile{"17" + std::to_string(10000000 + rng() % 89999999)};
    c.set_value(FieldKind::Mobile, from_utf8(format_number(mobile, int(rng()))));
    numbers.push_back(mobile);
    if (rng() % 2) {
      Number home{"30" + std::to_string(10000000 + rng() % 89999999)};
      c.set_value(FieldKind::HomeTel, from_utf8(format_number(home, int(rng()))));
      numbers.push_back(home);
    }
    if (rng() % 3 == 0) {
      Number work{"89" + std::to_string(10000000 + rng() % 89999999)};
      c.set_value(FieldKind::BusinessTel, from_utf8(format_number(work, int(rng()))));
      numbers.push_back(work);
    }
    const std::string user = "person" + std::to_string(i);
    c.set_value(FieldKind::Email1, from_utf8(user + "@example.org"));
    if (rng() % 4 == 0) c.set_value(FieldKind::Email2, from_utf8(user + "@mail.example.com"));
    if (rng() % 5 == 0) c.set_value(FieldKind::WebPage, from_utf8("https://www.example.net/~" + user));
    if (!c.company.empty() && rng() % 2) c.set_value(FieldKind::JobTitle, from_utf8(pick(rng, kTitle, 6)));
    char uid[64];
    std::snprintf(uid, sizeof uid, "demo-%08x-%04d", unsigned(rng()), i);
    std::string card = new_vcard(c, uid);
    // Properties Teldora does not model, before END:VCARD.
    card.insert(card.rfind("END:VCARD"), unmodelled(rng, i) + std::string(kDemoMark));
    if (i % 9 == 0) {
      std::string png = avatar_png(rng, folder + "/.demo-avatar.png");
      if (!png.empty()) card = set_vcard_photo(parse_vcard(card), png);
    }
    if (!vdir->write(from_utf8(std::string(uid) + ".vcf"), card)) {
      std::fprintf(stderr, "teldora-demo-data: cannot write into %s\n", folder.c_str());
      return 1;
    }
  }
  std::vector<CallLogEntry> entries;
  // Calls over the last 30 days, a few from unknown numbers.
  int64_t now = (int64_t(1797500000) + 11644473600LL) * 10000000LL;
  for (int i = 0; i < calls; ++i) {
    CallLogEntry e;
    e.has_number = true;
    if (!numbers.empty() && rng() % 6 != 0) {
      e.number = from_utf8(format_number(numbers[rng() % numbers.size()], int(rng())));
    } else {
      e.number = from_utf8("+1 555 01" + std::to_string(10 + rng() % 89));
    }
    e.start = now - int64_t(rng() % (30 * 86400)) * 10000000LL;
    e.kind = int(rng() % 3);
    e.end = e.start + (e.kind == 0 ? 0 : int64_t(rng() % 900) * 10000000LL + int64_t(rng() % 10000000));
    entries.push_back(e);
  }
  if (database.empty()) {
    std::printf("%d contacts in %s\n", contacts, folder.c_str());
    return 0;
  }
  size_t slash = db.rfind(u'/');
  if (slash != std::u16string::npos && slash > 0) fs::make_folders(db.substr(0, slash), 0700);
  if (!write_calls_database(db, entries)) return refuse("cannot write " + database);
  std::printf("%d contacts in %s, %d calls in %s\n", contacts, folder.c_str(), calls, database.c_str());
  return 0;
}

}  // namespace
}  // namespace teldora

int main(int argc, char** argv) { return teldora::run(argc, argv); }
