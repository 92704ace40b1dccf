#include "platform/call_log_source.h"

#include <sqlite3.h>

#include "platform/fs.h"
#include "platform/utf.h"

namespace teldora {

namespace {

class SqliteCallLog : public CallLogSource {
 public:
  explicit SqliteCallLog(std::u16string path) : m_path(std::move(path)) {}

  bool read_all(std::vector<CallLogEntry>& newest_first) override {
    newest_first.clear();
    sqlite3* db = nullptr;
    const std::string host = fs::resolve(m_path);
    // Read-only: Teldora never takes a write lock on the phone's history.
    if (sqlite3_open_v2(host.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return false;
    }
    sqlite3_busy_timeout(db, 250);
    sqlite3_stmt* query = nullptr;
    const char* sql =
        "SELECT target, inbound, CAST(start AS TEXT), answered IS NOT NULL, CAST(\"end\" AS TEXT) "
        "FROM calls ORDER BY start DESC, id DESC";
    if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return false;
    }
    int step;
    while ((step = sqlite3_step(query)) == SQLITE_ROW) {
      CallLogEntry entry;
      const unsigned char* target = sqlite3_column_text(query, 0);
      if (target != nullptr) {
        entry.number = from_utf8(reinterpret_cast<const char*>(target));
        entry.has_number = !entry.number.empty();
      }
      const bool inbound = sqlite3_column_int(query, 1) != 0;
      const bool answered = sqlite3_column_int(query, 3) != 0;
      entry.kind = inbound ? (answered ? 1 : 0) : 2;
      const unsigned char* start = sqlite3_column_text(query, 2);
      const unsigned char* end = sqlite3_column_text(query, 4);
      if (start == nullptr || !parse_iso8601_utc(reinterpret_cast<const char*>(start), entry.start)) continue;
      if (end == nullptr || !parse_iso8601_utc(reinterpret_cast<const char*>(end), entry.end)) {
        entry.end = entry.start;
      }
      newest_first.push_back(std::move(entry));
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return step == SQLITE_DONE;
  }

 private:
  std::u16string m_path;
};

}  // namespace

std::unique_ptr<CallLogSource> make_sqlite_call_log(const std::u16string& database_path) {
  return std::make_unique<SqliteCallLog>(database_path);
}

}  // namespace teldora
