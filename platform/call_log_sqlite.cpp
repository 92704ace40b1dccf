/*
 * Reads a phone's call history out of an SQLite file as entries sorted newest first, and writes
 * and recognises demo files of the same shape. The reader opens the database, collects the rows,
 * sorts them in memory and closes it again within one call, so no connection stays open between
 * reads. The writer turns entry times into ISO texts that parse_iso8601_utc reads back, and adds a
 * marker table that the demo check looks for.
 */
#include "platform/call_log_source.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/fs.h"
#include "platform/utf.h"

namespace teldora {

namespace {

bool is_regular_file(const std::string& host) {
  struct stat st {};
  return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

class SqliteCallLog : public CallLogSource {
 public:
  explicit SqliteCallLog(std::u16string path) : m_path(std::move(path)) {}

  bool read_all(std::vector<CallLogEntry>& newest_first) override {
    newest_first.clear();
    sqlite3* db = nullptr;
    const std::string host = fs::resolve(m_path);
    // SQLite's own open() would wait forever on a FIFO at the path; only a
    // regular file can be a database.
    if (!is_regular_file(host)) return false;
    // Read-only: Teldora never takes a write lock on the phone's history.
    if (sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      // A failed open usually still hands back a handle, which must be closed; closing null does
      // nothing.
      sqlite3_close(db);
      return false;
    }
    // Waits up to 250 ms for another program's lock before a step fails as busy.
    sqlite3_busy_timeout(db, 250);
    sqlite3_stmt* query = nullptr;
    // Sorted here, not by SQL: the times are texts in which a whole second
    // has no fraction ("08:48:00Z" after "08:48:00.5Z" as text).
    const char* sql =
        "SELECT target, inbound, CAST(start AS TEXT), answered IS NOT NULL, CAST(\"end\" AS TEXT), id "
        "FROM calls";
    if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return false;
    }
    struct Row {
      CallLogEntry entry;
      int64_t id;
    };
    std::vector<Row> rows;
    int step;
    while ((step = sqlite3_step(query)) == SQLITE_ROW) {
      CallLogEntry entry;
      // A NULL target leaves the number empty and has_number false.
      const unsigned char* target = sqlite3_column_text(query, 0);
      if (target != nullptr) {
        // Read to its stored length: a NUL inside must not cut the number
        // short (the screens and the tool show it escaped).
        entry.number = from_utf8(std::string_view(reinterpret_cast<const char*>(target),
                                                  size_t(sqlite3_column_bytes(query, 0))));
        entry.has_number = !entry.number.empty();
      }
      entry.row = sqlite3_column_int64(query, 5);
      const bool inbound = sqlite3_column_int(query, 1) != 0;
      const bool answered = sqlite3_column_int(query, 3) != 0;
      // Outgoing is 2 whether answered or not; an incoming call with a NULL answered time is
      // missed (0).
      entry.kind = inbound ? (answered ? 1 : 0) : 2;
      const unsigned char* start = sqlite3_column_text(query, 2);
      const unsigned char* end = sqlite3_column_text(query, 4);
      // Without a readable start the row has no place in the order and is dropped; without a
      // readable end it is kept with zero length.
      if (start == nullptr || !parse_iso8601_utc(reinterpret_cast<const char*>(start), entry.start)) continue;
      if (end == nullptr || !parse_iso8601_utc(reinterpret_cast<const char*>(end), entry.end)) {
        entry.end = entry.start;
      }
      rows.push_back({std::move(entry), sqlite3_column_int64(query, 5)});
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    // Newest start first; of two calls with equal starts the one with the higher id comes first.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
      return a.entry.start != b.entry.start ? a.entry.start > b.entry.start : a.id > b.id;
    });
    for (Row& row : rows) newest_first.push_back(std::move(row.entry));
    // An error also ends the loop; the result is then false, although the rows read until then are
    // in the list.
    return step == SQLITE_DONE;
  }

 private:
  std::u16string m_path;
};

// The text carries microseconds, so the last digit of the 100 ns units is lost: .8640615 seconds
// becomes .864061.
std::string iso8601(int64_t filetime) {
  const int64_t units = filetime - 11644473600LL * 10000000LL;
  int64_t seconds = units / 10000000;
  const int64_t micros = (units % 10000000) / 10;
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Civil date from days since 1970-01-01.
  days += 719468;
  // An era is 400 years of 146097 days, and years start on 1 March so that a leap day comes last.
  // 1970-01-01 is day 719468 here: era 4, day 135080 of it, year 369, day 306, which gives mp 10
  // and so 1 January; the year 1969 then goes up to 1970.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
  char text[128];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%06lldZ", (long long)y, (long long)m,
                (long long)d, (long long)(rest / 3600), (long long)(rest / 60 % 60), (long long)(rest % 60),
                (long long)micros);
  return text;
}

}  // namespace

bool write_calls_database(const std::u16string& database_path, const std::vector<CallLogEntry>& entries) {
  const std::string host = fs::resolve(database_path);
  // Never over an existing file: it may be somebody's real call history.
  struct stat info;
  // lstat also sees a link that points nowhere, and an error other than ENOENT refuses too, since
  // the path may then be taken.
  if (lstat(host.c_str(), &info) == 0 || errno != ENOENT) return false;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                      nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  // The tables and the marker are committed before BEGIN; the entries share one transaction, so
  // closing after a failed insert leaves none of them.
  bool ok = sqlite3_exec(db,
                         "CREATE TABLE 'calls' ('id' INTEGER PRIMARY KEY AUTOINCREMENT, 'target' TEXT, "
                         "'inbound' INTEGER, 'start' BLOB, 'answered' BLOB, 'end' BLOB, 'protocol' TEXT);"
                         "CREATE TABLE 'teldora_demo' ('made_by' TEXT);"
                         "INSERT INTO teldora_demo VALUES ('teldora-demo-data');"
                         "BEGIN;",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* insert = nullptr;
  ok = ok && sqlite3_prepare_v2(db,
                                "INSERT INTO calls (target, inbound, start, answered, end, protocol) "
                                "VALUES (?, ?, ?, ?, ?, 'tel')",
                                -1, &insert, nullptr) == SQLITE_OK;
  for (size_t i = 0; ok && i < entries.size(); ++i) {
    // The row and the name are not stored: ids are given in the order of the vector.
    const CallLogEntry& e = entries[i];
    const std::string number = to_utf8(e.number);
    const std::string start = iso8601(e.start);
    const std::string end = iso8601(e.end);
    sqlite3_bind_text(insert, 1, number.data(), int(number.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 2, e.kind == 2 ? 0 : 1);
    sqlite3_bind_text(insert, 3, start.c_str(), -1, SQLITE_TRANSIENT);
    // A NULL here is what the reader takes for a missed call; other kinds get the start as their
    // answer time.
    if (e.kind == 0) {
      sqlite3_bind_null(insert, 4);
    } else {
      sqlite3_bind_text(insert, 4, start.c_str(), -1, SQLITE_TRANSIENT);
    }
    sqlite3_bind_text(insert, 5, end.c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
  }
  // Finalized before the close, which would otherwise fail as busy; a null statement does nothing.
  sqlite3_finalize(insert);
  ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

bool is_demo_calls_database(const std::u16string& database_path) {
  const std::string host = fs::resolve(database_path);
  struct stat info;
  // Unlike the reader, this refuses a link, even one to a demo file.
  if (lstat(host.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  sqlite3* db = nullptr;
  bool demo = false;
  if (sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    // A history without the marker table fails at prepare and is no demo.
    if (sqlite3_prepare_v2(db, "SELECT made_by FROM teldora_demo", -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW) {
      const unsigned char* made_by = sqlite3_column_text(query, 0);
      demo = made_by != nullptr && std::string(reinterpret_cast<const char*>(made_by)) == "teldora-demo-data";
    }
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return demo;
}

std::unique_ptr<CallLogSource> make_sqlite_call_log(const std::u16string& database_path) {
  return std::make_unique<SqliteCallLog>(database_path);
}

}  // namespace teldora
