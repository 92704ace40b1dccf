#include "model/call_log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <ctime>

#include "foundation/log.h"
#include "model/call_log_listener.h"
#include "model_fixture.h"
#include "platform/call_log_source.h"

namespace teldora::test {
namespace {

// A history database in GNOME Calls' schema.
class CallsDatabase {
 public:
  explicit CallsDatabase(const std::string& path) : m_path(path) {
    std::remove(path.c_str());
    EXPECT_EQ(sqlite3_open(path.c_str(), &m_db), SQLITE_OK);
    exec("CREATE TABLE 'calls' ('id' INTEGER PRIMARY KEY AUTOINCREMENT, 'target' TEXT, 'inbound' INTEGER, "
         "'start' BLOB, 'answered' BLOB, 'end' BLOB, 'protocol' TEXT);");
  }
  ~CallsDatabase() {
    sqlite3_close(m_db);
    std::remove(m_path.c_str());
  }
  void exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
  }
  // answered/end may be "NULL".
  void add(const std::string& target, int inbound, const std::string& start, const std::string& answered,
           const std::string& end) {
    auto quote = [](const std::string& s) { return s == "NULL" ? s : "'" + s + "'"; };
    exec("INSERT INTO calls (target, inbound, start, answered, end, protocol) VALUES (" + quote(target) + ", " +
         std::to_string(inbound) + ", " + quote(start) + ", " + quote(answered) + ", " + quote(end) + ", 'tel');");
  }

 private:
  std::string m_path;
  sqlite3* m_db = nullptr;
};

struct Collector : CallLogListener {
  void on_call(const RecentCall& call) override { calls.push_back(call); }
  std::vector<RecentCall> calls;
};

TEST(CallLogSqlite, DirectionsDurationsAndOrder) {
  const std::string path = temp_path("records.db");
  CallsDatabase db(path);
  db.add("+49 170 1234567", 1, "2026-12-18T08:00:00.000000Z", "2026-12-18T08:00:05.000000Z",
         "2026-12-18T08:00:59.900000Z");
  db.add("555", 1, "2026-12-18T09:00:00Z", "NULL", "2026-12-18T09:00:20Z");  // missed
  db.add("0170-1234567", 0, "2026-12-18T10:00:00.5Z", "2026-12-18T10:00:01Z", "2026-12-18T10:02:00.4Z");
  db.add("", 1, "2026-12-18T11:00:00Z", "NULL", "NULL");  // withheld

  Collector out;
  CallLog log(make_sqlite_call_log(from_utf8(path)), out);
  log.run();
  ASSERT_EQ(out.calls.size(), 4u);
  EXPECT_EQ(out.calls[0].number, u"+49 170 1234567");  // oldest first
  EXPECT_EQ(out.calls[0].direction, 0);
  EXPECT_EQ(out.calls[0].duration, 59);  // 59.9 s
  EXPECT_EQ(out.calls[0].number_key, u"1234567");
  EXPECT_EQ(out.calls[1].direction, 1);
  EXPECT_EQ(out.calls[1].number_key, u"555");
  EXPECT_EQ(out.calls[2].direction, 2);
  EXPECT_EQ(out.calls[2].duration, 119);
  EXPECT_EQ(out.calls[2].number_key, out.calls[0].number_key);
  EXPECT_EQ(out.calls[3].number, u"");
  EXPECT_EQ(out.calls[3].number_key, u"");
  EXPECT_EQ(out.calls[3].direction, 1);

  // A second run delivers only what is new.
  log.run();
  EXPECT_EQ(out.calls.size(), 4u);
  db.add("777", 0, "2026-12-18T12:00:00Z", "2026-12-18T12:00:00Z", "2026-12-18T12:00:10Z");
  log.run();
  ASSERT_EQ(out.calls.size(), 5u);
  EXPECT_EQ(out.calls[4].number, u"777");

  // Missed calls: counted until they are marked as seen.
  set_settings_store(make_memory_settings_store());
  EXPECT_EQ(log.missed_call_count(), 2u);
  log.reset_missed_call_count();
  EXPECT_EQ(log.missed_call_count(), 0u);
  db.add("888", 1, "2026-12-18T13:00:00Z", "NULL", "NULL");
  EXPECT_EQ(log.missed_call_count(), 1u);
}

// What another program removes from the history changes nothing already
// listed, and what it adds afterwards comes once: deleting the newest entry
// must not make the next read deliver the whole log again.
TEST(CallLogSqlite, DeletedEntriesDoNotBringTheLogBack) {
  const std::string path = temp_path("deleted.db");
  CallsDatabase db(path);
  db.add("111", 0, "2026-12-18T08:00:00Z", "2026-12-18T08:00:00Z", "2026-12-18T08:01:00Z");
  db.add("222", 0, "2026-12-18T09:00:00Z", "2026-12-18T09:00:00Z", "2026-12-18T09:01:00Z");
  db.add("333", 0, "2026-12-18T10:00:00Z", "2026-12-18T10:00:00Z", "2026-12-18T10:01:00Z");
  Collector out;
  CallLog log(make_sqlite_call_log(from_utf8(path)), out);
  log.run();
  ASSERT_EQ(out.calls.size(), 3u);

  struct Step {
    const char* name;
    const char* sql;
    std::vector<std::u16string> delivered;  // by this run, in order
  };
  const Step steps[] = {
      {"the newest deleted", "DELETE FROM calls WHERE target = '333';", {}},
      {"one added", "INSERT INTO calls (target, inbound, start, answered, end, protocol) VALUES ('444', 1, "
                    "'2026-12-18T11:00:00Z', NULL, '2026-12-18T11:00:30Z', 'tel');",
       {u"444"}},
      {"everything cleared", "DELETE FROM calls;", {}},
      {"two added, the later one first", "INSERT INTO calls (target, inbound, start, answered, end, protocol) "
                                          "VALUES ('666', 0, '2026-12-18T13:00:00Z', NULL, NULL, 'tel'), "
                                          "('555', 0, '2026-12-18T12:00:00Z', NULL, NULL, 'tel');",
       {u"555", u"666"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    db.exec(step.sql);
    const size_t before = out.calls.size();
    log.run();
    std::vector<std::u16string> delivered;
    for (size_t i = before; i < out.calls.size(); ++i) delivered.push_back(out.calls[i].number);
    EXPECT_EQ(delivered, step.delivered);
  }
}

TEST(CallLogSqlite, EmptyMissingAndForeignDatabases) {
  const std::string path = temp_path("empty.db");
  {
    CallsDatabase db(path);
    Collector out;
    CallLog log(make_sqlite_call_log(from_utf8(path)), out);
    log.run();
    EXPECT_TRUE(out.calls.empty());
  }
  Collector out;
  CallLog missing(make_sqlite_call_log(u"/nonexistent/records.db"), out);
  missing.run();
  EXPECT_TRUE(out.calls.empty());
  const std::string junk = temp_path("junk.db");
  write_file(junk, "this is not a database");
  CallLog foreign(make_sqlite_call_log(from_utf8(junk)), out);
  foreign.run();
  EXPECT_TRUE(out.calls.empty());
  std::remove(junk.c_str());
}

TEST(CallLogTime, Iso8601) {
  int64_t t = 0;
  ASSERT_TRUE(parse_iso8601_utc("2026-12-18T08:47:56.864061Z", t));
  EXPECT_EQ(t, filetime(2026, 12, 18, 8, 47, 56.864061));
  ASSERT_TRUE(parse_iso8601_utc("2026-12-18 10:47:56+02:00", t));
  EXPECT_EQ(t, filetime(2026, 12, 18, 8, 47, 56));
  EXPECT_FALSE(parse_iso8601_utc("2026-13-01T00:00:00Z", t));
  EXPECT_FALSE(parse_iso8601_utc("yesterday", t));
  EXPECT_FALSE(parse_iso8601_utc("", t));
}

// The local hour of a call follows the zone rules of its own date.
TEST(CallLogTime, LocalTimeUsesTheRulesOfTheCallsDate) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  EXPECT_EQ(call_time_to_local(filetime(2026, 7, 1, 10, 0, 0)), filetime(2026, 7, 1, 12, 0, 0));
  EXPECT_EQ(call_time_to_local(filetime(2026, 12, 1, 10, 0, 0)), filetime(2026, 12, 1, 11, 0, 0));
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

class RecentsTest : public DocumentTest {
 public:
  static CallLogEntry call(const char16_t* number, int hour, int kind = 1) {
    CallLogEntry e;
    e.has_number = number[0] != 0;
    e.number = number;
    e.kind = kind;
    e.start = filetime(2026, 12, 18, hour, 0, 0);
    e.end = e.start + 30 * 10000000LL;
    return e;
  }
  std::string link_of(size_t k) const {
    const RecentCall& c = document->recents()[k];
    return (c.contact ? to_utf8(c.contact->contact.first_name) : std::string("-")) + "/" + to_utf8(c.label);
  }
};

// A call whose caller withheld the number is counted as missed, so it is
// listed as well; it has no number and never names a contact.
TEST_F(RecentsTest, WithheldCallsAreListedAndNeverLinked) {
  folder->put(u"c.vcf", card("c", "Carl", "Sip", "", "TEL;TYPE=CELL:ALICE\r\n"));
  calls->entries = {call(u"", 12, 0), call(u"555", 11, 0), call(u"", 10, 1)};
  start();
  ASSERT_EQ(document->recents().size(), 3u);
  int missed = 0;
  for (const RecentCall& c : document->recents()) missed += c.direction == 1;
  EXPECT_EQ(uint32_t(missed), document->call_log().missed_call_count());
  const RecentCall& withheld = document->recents()[2];
  EXPECT_TRUE(withheld.withheld());
  EXPECT_EQ(withheld.direction, 1);
  EXPECT_EQ(link_of(2), "-/");
  EXPECT_EQ(link_of(0), "-/");

  // A change of a contact without digits in its number links nothing.
  folder->put(u"c.vcf", card("c", "Carl", "Sip", "", "TEL;TYPE=CELL:ALICE\r\nEMAIL:c@x\r\n"));
  recorder.take();
  pump();
  EXPECT_EQ(link_of(2), "-/");
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{"sorted_change 0", "filtered_change 0",
                                                        "contact_change id=" + std::to_string(id_of("Carl"))}));
}

// Short numbers are told apart by their leading zeros; the last seven
// digits of a long one are its key.
TEST_F(RecentsTest, NumbersAreFoundByTheirOwnKeysOnly) {
  folder->put(u"a.vcf", card("a", "Anna", "Klein", "", "TEL;TYPE=CELL:0123\r\n"));
  folder->put(u"b.vcf", card("b", "Bob", "Home", "", "TEL;TYPE=CELL:123\r\nTEL;TYPE=HOME:+49 (30) 0000001\r\n"));
  folder->put(u"c.vcf", card("c", "Carl", "Sip", "", "TEL;TYPE=CELL:0\r\n"));
  start();
  EXPECT_EQ(document->find_by_number(u"0123"), document->find_entry(id_of("Anna")));
  EXPECT_EQ(document->find_by_number(u"123"), document->find_entry(id_of("Bob")));
  EXPECT_EQ(document->find_by_number(u"00123"), nullptr);
  EXPECT_EQ(document->find_by_number(u"0000001"), document->find_entry(id_of("Bob")));
  EXPECT_EQ(document->find_by_number(u"1"), nullptr);
  EXPECT_EQ(document->find_by_number(u"0"), document->find_entry(id_of("Carl")));
  EXPECT_EQ(document->find_by_number(u"00"), nullptr);
}

// A call is named by the contact and the field of its number however it got
// linked: at start-up, when the contact is added, when it is changed.
TEST_F(RecentsTest, CallsAreLinkedThroughEveryPhoneFieldTheSameWayAlways) {
  folder->put(u"a.vcf", card("a", "Anna", "Klein", "", "TEL;TYPE=CELL:+49 170 1234567\r\n"));
  folder->put(u"b.vcf", card("b", "Bob", "Home", "", "TEL;TYPE=HOME:030 7654321\r\nTEL;TYPE=WORK:089 111 2222\r\n"));
  // Letters only: no digits, so no key, so no call of any address matches.
  folder->put(u"c.vcf", card("c", "Carl", "Sip", "", "TEL;TYPE=CELL:ALICE\r\n"));
  calls->entries = {call(u"sip:alice@example.org", 14), call(u"1112222", 13), call(u"7654321", 12),
                    call(u"01701234567", 11), call(u"999", 10)};
  start();
  ASSERT_EQ(document->recents().size(), 5u);
  const std::vector<std::string> expected = {"-/", "Anna/Mobile", "Bob/HomeTel", "Bob/BusinessTel", "-/"};
  auto links = [&] {
    std::vector<std::string> out;
    for (size_t k = 0; k < document->recents().size(); ++k) out.push_back(link_of(k));
    return out;
  };
  EXPECT_EQ(links(), expected);
  EXPECT_EQ(document->recents()[0].index, 0);
  EXPECT_EQ(document->find_by_number(u"0170/123 45 67"), document->find_entry(id_of("Anna")));
  EXPECT_EQ(document->find_by_number(u"7654321"), document->find_entry(id_of("Bob")));
  EXPECT_EQ(document->find_by_number(u"sip:alice@example.org"), nullptr);

  // Changes of the contacts that keep their numbers name the calls the same.
  folder->put(u"b.vcf", card("b", "Bob", "Home", "", "TEL;TYPE=HOME:030 7654321\r\nTEL;TYPE=WORK:089 111 2222\r\n"
                                                     "EMAIL:b@x\r\n"));
  folder->put(u"c.vcf", card("c", "Carl", "Sip", "", "TEL;TYPE=CELL:ALICE\r\nEMAIL:c@x\r\n"));
  pump();
  EXPECT_EQ(links(), expected);
  // So does a removal and a new start of the same card.
  folder->erase(u"b.vcf");
  pump();
  folder->put(u"b.vcf", card("b", "Bob", "Home", "", "TEL;TYPE=HOME:030 7654321\r\nTEL;TYPE=WORK:089 111 2222\r\n"));
  pump();
  EXPECT_EQ(links(), expected);

  // The number leaves the contact: the call is unlinked and its label cleared.
  folder->put(u"b.vcf", card("b", "Bob", "Home", "", "TEL;TYPE=WORK:089 111 2222\r\n"));
  pump();
  EXPECT_EQ(link_of(2), "-/");
  EXPECT_EQ(link_of(3), "Bob/BusinessTel");
  EXPECT_EQ(document->find_by_number(u"7654321"), nullptr);

  // New calls after the load are announced, and linked the same way.
  calls->entries.insert(calls->entries.begin(), call(u"+49 89 1112222", 15));
  recorder.take();
  document->reload_call_log();
  EXPECT_EQ(recorder.take(), (std::vector<std::string>{"recent_add 5"}));
  EXPECT_EQ(link_of(5), "Bob/BusinessTel");
}

}  // namespace
}  // namespace teldora::test
