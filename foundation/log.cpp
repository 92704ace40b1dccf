#include "foundation/log.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/file.h"
#include "foundation/keys.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "foundation/text.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "platform/settings_store.h"

namespace teldora {

namespace {

class NullLogStream : public LogStream {
 public:
  LogStream& write(std::u16string_view) override { return *this; }
  void flush() override {}
};

// The log file, created anew (an old log is removed first) and readable by
// its owner only, since it records what the user types. When it cannot be
// created the stream writes nowhere.
//
// The process that creates the log holds a lock beside it ("teldora.txt"
// and "teldora.txt.lock") while it writes. A later start that finds the
// lock held (it hands its command line to the running program and ends)
// adds its lines to the running program's log instead of wiping it, which
// would leave the running program writing into a removed file.
class FileLogStream : public LogStream {
 public:
  explicit FileLogStream(const std::u16string& path) : m_owner(path + u".lock", 0600, 0) {
    if (m_owner.locked()) {
      fs::remove_file(path);
      // CreateNew refuses a file or link someone else put there meanwhile.
      m_file = fs::NativeFile(path, fs::OpenMode::CreateNew, 0600);
    } else {
      m_file = fs::NativeFile(path, fs::OpenMode::AppendOnly, 0600, fs::LetterCase::Exact);
    }
    if (m_file.is_open() && m_file.size() == 0) {
      static const unsigned char bom[2] = {0xFF, 0xFE};
      m_file.write(bom, 2);
    }
  }

  LogStream& write(std::u16string_view text) override {
    std::string bytes;
    bytes.resize(text.size() * 2);
    for (size_t i = 0; i < text.size(); ++i) {
      bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_file.write(bytes.data(), bytes.size());
    return *this;
  }

  void flush() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_file.flush();
  }

  void close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_file.close();
    m_owner.release();
  }

 private:
  fs::FileLock m_owner;
  std::mutex m_mutex;
  fs::NativeFile m_file;
};

// Guards the check-and-replace in log(). Recursive because building the
// first file stream computes the program paths, which may end in fatal(),
// which logs.
std::recursive_mutex g_log_mutex;
std::unique_ptr<LogStream> g_stream;
bool g_stream_on = false;
bool g_checked = false;
bool g_on = false;
uint64_t g_stamp = 0;
// Streams replaced by a switch stay alive (closed): another thread may still
// be writing a chained line into the one it got from log().
std::vector<std::unique_ptr<LogStream>> g_retired;

std::u16string log_file_name() { return host_file_path(u"/Temp/" + expand_path(u"%app_name%.txt")); }

std::u16string narrow_number(const char* format, uint64_t value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, value);
  return widen(buf);
}

}  // namespace

LogStream& LogStream::operator<<(int32_t value) { return write(format_int(value)); }
LogStream& LogStream::operator<<(uint32_t value) { return write(format_int(value)); }
LogStream& LogStream::operator<<(int64_t value) { return write(format_int(value)); }
LogStream& LogStream::operator<<(uint64_t value) {
  return write(narrow_number("%" PRIu64, value));
}
LogStream& LogStream::operator<<(double value) { return write(format_double(value)); }

LogStream& operator<<(LogStream& stream, KeyName key) {
  if (std::optional<std::u16string_view> name = key_name(key.code)) stream.write(*name);
  return stream;
}

LogStream& log() {
  std::lock_guard<std::recursive_mutex> lock(g_log_mutex);
  // The switch is read again only when the store may have changed: a log
  // call with the log off costs one stat of the settings file.
  uint64_t stamp = settings_store().change_stamp();
  if (!g_checked || stamp != g_stamp) {
    g_checked = true;
    g_stamp = stamp;
    uint32_t value = 0;
    reg_read_dword(kMakerKey, u"Log", value);
    g_on = value != 0;
  }
  if (g_stream && g_stream_on == g_on) return *g_stream;

  if (g_stream) {
    if (g_stream_on) static_cast<FileLogStream*>(g_stream.get())->close();
    g_retired.push_back(std::move(g_stream));
  }
  bool on = g_on;
  std::unique_ptr<LogStream> stream;
  if (on)
    stream = std::make_unique<FileLogStream>(log_file_name());
  else
    stream = std::make_unique<NullLogStream>();
  // A fatal stop while the file name was computed has made a stream
  // already; keep that one.
  if (!g_stream) {
    g_stream = std::move(stream);
    g_stream_on = on;
  }
  return *g_stream;
}

bool log_enabled() {
  std::lock_guard<std::recursive_mutex> lock(g_log_mutex);
  return g_on;
}

void fatal(std::u16string_view location, std::u16string_view message) {
  std::u16string line = u"Gluck: " + std::u16string(message) + u" @ " + std::u16string(location) + u"\n";
  LogStream& stream = log();
  stream << line;
  stream.flush();
  // Also on standard error, where a developer running the program sees it.
  std::string narrow;
  for (char16_t c : line) narrow += c < 0x80 ? static_cast<char>(c) : '?';
  std::fputs(narrow.c_str(), stderr);
  std::fflush(stderr);
  // Not 0: a broken internal rule must not look like a clean exit.
  std::_Exit(kFatalExitCode);
}

void Stopwatch::restart() { m_start = static_cast<double>(tick_count_us()) / 1000.0; }

double Stopwatch::seconds() const {
  return (static_cast<double>(tick_count_us()) / 1000.0 - m_start) * 0.001;
}

double Stopwatch::lap() {
  double elapsed = seconds();
  restart();
  return elapsed;
}

}  // namespace teldora
