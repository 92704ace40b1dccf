/*
 * Builds what the model tests stand on: card text, timestamps, scratch files and a Document over
 * an in-memory folder and call log. SetUp makes the folder and log, and a test fills them through
 * the raw pointers before start() hands them to a Document and loads it. Store messages then wait
 * in a queue until pump() delivers them, so the test decides when a change in the folder reaches
 * the Document.
 */
#include "model_fixture.h"

#include <sstream>
#include <unistd.h>

namespace teldora::test {

std::string describe(const RefreshHint& h) {
  std::string text(refresh_kind_name(h.kind));
  switch (h.kind) {
    case RefreshKind::sort_change:
    case RefreshKind::load_done:
      return text;
    case RefreshKind::contact_change:
    case RefreshKind::contact_remove:
      return text + " id=" + std::to_string(h.contact_id);
    case RefreshKind::favorite_add:
    case RefreshKind::favorite_remove:
      return text + " " + std::to_string(h.index) + " id=" + std::to_string(h.contact_id);
    default:
      return text + " " + std::to_string(h.index);
  }
}

// Values go in unescaped, and extra must be whole lines ending in CRLF, since END:VCARD follows it
// directly.
std::string card(const std::string& uid, const std::string& first, const std::string& last,
                 const std::string& company, const std::string& extra) {
  std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + last + ";" + first + ";;;\r\n";
  if (!company.empty()) text += "ORG:" + company + "\r\n";
  return text + extra + "END:VCARD\r\n";
}

int64_t filetime(int year, int month, int day, int hour, int minute, double second) {
  // Days from 1601-01-01 to the date (proleptic Gregorian).
  auto days_from_civil = [](int64_t y, unsigned m, unsigned d) {
    // Counting years from March puts the leap day last: 2000-03-01 gives era 5 and doe 0, so 5 *
    // 146097 - 719468 = 11017 days.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;  // days since 1970-01-01
  };
  const int64_t unix_days = days_from_civil(year, unsigned(month), unsigned(day));
  const int64_t seconds = unix_days * 86400 + hour * 3600 + minute * 60;
  // Shifts the epoch from 1970 to 1601 and counts in 100 ns ticks; adding 0.5 rounds the fraction,
  // so 1.5 seconds adds 15000000.
  return (seconds + 11644473600LL) * 10000000LL + int64_t(second * 1e7 + 0.5);
}

// The process id keeps test processes running side by side off each other's files.
std::string temp_path(const std::string& name) {
  return ::testing::TempDir() + "/teldora-model-" + std::to_string(getpid()) + "-" + name;
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A missing file reads as "", just like an empty one.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void DocumentTest::SetUp() {
  set_settings_store(make_memory_settings_store());
  keyboard_file = temp_path("keyboard.txt");
  favorites_file = temp_path("favorites.dat");
  write_file(keyboard_file, "2=abcABC\n3=defDEF\n4=ghiGHI\n5=jklJKL\n6=mnoMNO\n7=pqrsPQRS\n8=tuvTUV\n9=wxyzWXYZ\n");
  std::remove(favorites_file.c_str());
  std::remove((favorites_file + ".keys").c_str());
  pending_folder = std::make_unique<MemoryContactFolder>();
  pending_calls = std::make_unique<MemoryCallLog>();
  folder = pending_folder.get();
  calls = pending_calls.get();
}

void DocumentTest::TearDown() {
  if (document) document->remove_listener(&recorder);
  document.reset();
  std::remove(keyboard_file.c_str());
  std::remove(favorites_file.c_str());
  std::remove((favorites_file + ".lock").c_str());
  std::remove((favorites_file + ".keys").c_str());
}

// Moves the pending folder and log out, so a second call needs fresh ones first; the raw pointers
// still point at the same objects.
void DocumentTest::make_document() {
  DocumentSetup setup;
  setup.folder = std::move(pending_folder);
  setup.call_log = std::move(pending_calls);
  setup.keyboard_path = from_utf8(keyboard_file);
  setup.favorites_path = from_utf8(favorites_file);
  document = std::make_unique<Document>(std::move(setup));
  document->add_listener(&recorder);
  document->store().logon([this](Message m) { queue.push_back(std::move(m)); });
}

void DocumentTest::start() {
  make_document();
  document->load();
  recorder.take();
}

void DocumentTest::pump() {
  while (!queue.empty()) {
    // Copied and erased before handling, because the handler may queue more and so invalidate a
    // reference; the loop delivers those too.
    Message m = queue.front();
    queue.erase(queue.begin());
    EXPECT_TRUE(document->handle_store_message(m));
  }
}

std::vector<std::string> DocumentTest::names_of(const std::vector<ContactEntry*>& list) const {
  std::vector<std::string> names;
  for (const ContactEntry* e : list) {
    names.push_back(to_utf8(e->contact.first_name) + " " + to_utf8(e->contact.last_name));
  }
  return names;
}

// The first match in sorted order wins; without one the test fails but runs on with 0.
uint32_t DocumentTest::id_of(const std::string& first) const {
  for (const ContactEntry* e : document->sorted()) {
    if (to_utf8(e->contact.first_name) == first) return e->contact.id;
  }
  ADD_FAILURE() << "no contact " << first;
  return 0;
}

}  // namespace teldora::test
