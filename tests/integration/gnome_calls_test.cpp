// The call log read from a database exactly as GNOME Calls writes it
// (data/gnome-calls-44.sql says how it was made), also while GNOME Calls has
// it open and is writing.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/call_log_source.h"
#include "platform/utf.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

namespace fsys = std::filesystem;

// FILETIME units of a UTC time, computed by the C library, not by Teldora.
int64_t filetime(int year, int month, int day, int hour, int minute, int second, int micros = 0) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return (int64_t(timegm(&t)) + 11644473600LL) * 10000000LL + int64_t(micros) * 10;
}

class GnomeCallsDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(fsys::path(TELDORA_INTEGRATION_DATA) / "gnome-calls-44.sql");
    std::stringstream sql;
    sql << in.rdbuf();
    ASSERT_EQ(sqlite3_open(m_path.c_str(), &m_db), SQLITE_OK);
    ASSERT_EQ(exec(sql.str()), SQLITE_OK) << sqlite3_errmsg(m_db);
  }
  void TearDown() override { sqlite3_close(m_db); }

  int exec(const std::string& sql) { return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr); }

  // What Teldora reads: number, kind, start, end, newest first.
  std::vector<CallLogEntry> read(bool* ok = nullptr) {
    std::vector<CallLogEntry> entries;
    const bool read_ok = make_sqlite_call_log(from_utf8(m_path))->read_all(entries);
    if (ok) *ok = read_ok;
    return entries;
  }

  testing::TempEnv m_env;
  std::string m_path = m_env.path("records.db").string();
  sqlite3* m_db = nullptr;
};

TEST_F(GnomeCallsDatabase, ColumnsAndTimesAreTheOnesGnomeCallsWrites) {
  // One more call in the second of call 2, a quarter second later: as text
  // "08:48:00.250000Z" sorts before "08:48:00Z", as a time it is after it.
  ASSERT_EQ(exec("INSERT INTO calls (target, inbound, start, answered, \"end\", protocol) VALUES "
                 "('+4930999', 0, '2026-12-18T08:48:00.250000Z', '2026-12-18T08:48:03Z', "
                 "'2026-12-18T08:49:00Z', 'tel')"),
            SQLITE_OK);
  bool ok = false;
  const std::vector<CallLogEntry> entries = read(&ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(entries.size(), 4u);
  struct Expected {
    const char* number;
    int kind;  // 0 missed, 1 incoming, 2 outgoing
    int64_t start;
    int64_t end;
  };
  const Expected expected[] = {
      // Still going on: no end yet, so no length.
      {"sip:anna@example.org", 2, filetime(2026, 12, 18, 8, 51, 30, 500000), filetime(2026, 12, 18, 8, 51, 30, 500000)},
      {"+4930999", 2, filetime(2026, 12, 18, 8, 48, 0, 250000), filetime(2026, 12, 18, 8, 49, 0)},
      {"0301234", 0, filetime(2026, 12, 18, 8, 48, 0), filetime(2026, 12, 18, 8, 48, 0)},
      {"+4930123456", 1, filetime(2026, 12, 18, 8, 47, 56, 864061), filetime(2026, 12, 18, 8, 51, 30, 500000)},
  };
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(expected[i].number);
    EXPECT_EQ(to_utf8(entries[i].number), expected[i].number);
    EXPECT_TRUE(entries[i].has_number);
    EXPECT_EQ(entries[i].kind, expected[i].kind);
    EXPECT_EQ(entries[i].start, expected[i].start);
    EXPECT_EQ(entries[i].end, expected[i].end);
    EXPECT_EQ(entries[i].name, u"") << "GNOME Calls records no caller name";
  }
}

// The demo profiles' history (teldora-demo-data) has GNOME Calls' table:
// the same columns, types and key, in the same order.
TEST_F(GnomeCallsDatabase, TheDemoHistoryHasGnomeCallsTable) {
  const std::string demo = m_env.path("demo.db").string();
  ASSERT_TRUE(write_calls_database(from_utf8(demo), {}));
  auto columns = [](const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* q = nullptr;
    std::vector<std::string> out;
    sqlite3_prepare_v2(db, "PRAGMA table_info(calls)", -1, &q, nullptr);
    while (sqlite3_step(q) == SQLITE_ROW) {
      out.push_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 1))) + " " +
                    reinterpret_cast<const char*>(sqlite3_column_text(q, 2)) + " pk=" +
                    std::to_string(sqlite3_column_int(q, 5)));
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    return out;
  };
  const std::vector<std::string> gnome = columns(m_path);
  ASSERT_EQ(gnome.size(), 7u);
  EXPECT_EQ(columns(demo), gnome);
}

// GNOME Calls keeps the database open while it runs and writes a call when
// it starts and again when it is answered and ends. Teldora reads what is
// committed, in either journal mode, and never waits on the writer for long.
TEST_F(GnomeCallsDatabase, ReadWhileAnotherProgramWrites) {
  for (const char* mode : {"WAL", "DELETE"}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(exec(std::string("PRAGMA journal_mode=") + mode), SQLITE_OK);
    const size_t before = read().size();
    // A call being written, not committed yet.
    ASSERT_EQ(exec("BEGIN IMMEDIATE"), SQLITE_OK);
    ASSERT_EQ(exec("INSERT INTO calls (target, inbound, start, protocol) VALUES "
                   "('+4970001', 1, '2026-12-18T09:00:00Z', 'tel')"),
              SQLITE_OK);
    bool ok = false;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(read(&ok).size(), before) << "only what is committed";
    EXPECT_TRUE(ok);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    ASSERT_EQ(exec("COMMIT"), SQLITE_OK);
    const std::vector<CallLogEntry> after = read(&ok);
    EXPECT_TRUE(ok);
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after[0].number, u"+4970001");
    ASSERT_EQ(exec("DELETE FROM calls WHERE target = '+4970001'"), SQLITE_OK);
  }
  // The writer holding the file locked for a commit: the read gives up
  // (an empty log for now, read again at the next look) instead of hanging.
  ASSERT_EQ(exec("PRAGMA journal_mode=DELETE"), SQLITE_OK);
  ASSERT_EQ(exec("BEGIN EXCLUSIVE"), SQLITE_OK);
  bool ok = true;
  const auto started = std::chrono::steady_clock::now();
  read(&ok);
  EXPECT_FALSE(ok);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  ASSERT_EQ(exec("COMMIT"), SQLITE_OK);
  EXPECT_EQ(read(&ok).size(), 3u);
  EXPECT_TRUE(ok);
}

// Teldora only reads: the writer's files are untouched, no lock is left.
TEST_F(GnomeCallsDatabase, ReadingChangesNothing) {
  ASSERT_EQ(exec("PRAGMA journal_mode=WAL"), SQLITE_OK);
  sqlite3_close(m_db);
  m_db = nullptr;
  const auto stamp = fsys::last_write_time(m_path);
  const auto size = fsys::file_size(m_path);
  EXPECT_EQ(read().size(), 3u);
  EXPECT_EQ(fsys::last_write_time(m_path), stamp);
  EXPECT_EQ(fsys::file_size(m_path), size);
  ASSERT_EQ(sqlite3_open(m_path.c_str(), &m_db), SQLITE_OK);
  EXPECT_EQ(exec("BEGIN EXCLUSIVE; COMMIT"), SQLITE_OK) << "no lock left behind";
}

}  // namespace
}  // namespace teldora
