#pragma once
// The phone's call history as the call-log reader sees it: entries newest
// first, with start and end times in UTC.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace teldora {

// Times are 100-nanosecond units since 1601-01-01 (the FILETIME scale).
struct CallLogEntry {
  // The entry's row in the log's table. Rows are numbered as they are
  // appended and a number is never given out again, so a higher row is a
  // later entry even when the clock was set back.
  int64_t row = 0;
  int64_t start = 0;  // UTC
  int64_t end = 0;    // UTC
  int kind = 0;       // 0 missed, 1 incoming, 2 outgoing
  bool has_number = false;
  std::u16string number;
  std::u16string name;  // the caller name the log recorded, may be empty
};

class CallLogSource {
 public:
  virtual ~CallLogSource() = default;
  // Reads the log, newest first. False when it cannot be opened (no calls).
  virtual bool read_all(std::vector<CallLogEntry>& newest_first) = 0;
};

// GNOME Calls' history database, opened read-only (never locked for
// writing). A missing or unreadable database is an empty log.
std::unique_ptr<CallLogSource> make_sqlite_call_log(const std::u16string& database_path);

// A fixed list for tests; the entries are given newest first. An entry
// without a row is numbered by its place counted from the oldest (1), as if
// the entries had been appended in that order.
class MemoryCallLog : public CallLogSource {
 public:
  bool read_all(std::vector<CallLogEntry>& newest_first) override {
    if (!available) return false;
    newest_first = entries;
    for (size_t i = 0; i < newest_first.size(); ++i)
      if (newest_first[i].row == 0) newest_first[i].row = int64_t(newest_first.size() - i);
    return true;
  }
  std::vector<CallLogEntry> entries;
  bool available = true;
};

// Writes a new database in GNOME Calls' schema holding the entries (any
// order), marked as made for a demo. For demo profiles and tests. False on
// failure, and when anything already stands at the path: it never replaces
// a file.
bool write_calls_database(const std::u16string& database_path, const std::vector<CallLogEntry>& entries);
// Whether the file is a database that write_calls_database made.
bool is_demo_calls_database(const std::u16string& database_path);

// The local time of a UTC time, with the time-zone rules in force at that
// instant (so a summer call keeps its summer hour when shown in winter).
int64_t call_time_to_local(int64_t utc);

// FILETIME units for a UTC ISO-8601 text such as "2026-12-18T08:47:56.864061Z"
// (a missing zone counts as UTC; an offset such as +02:00 is applied).
// False when the text is no such time.
bool parse_iso8601_utc(const std::string& text, int64_t& out);

}  // namespace teldora
