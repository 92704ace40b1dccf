#pragma once
// The diagnostic log: a trace written to "%app_name%.txt" in the temporary
// folder as UTF-16LE with a byte-order mark, switched on and off by the DWORD
// "Log" under HKEY_CURRENT_USER\Software\Quarn at every log call.
//
// Timed lines are the tick count directly followed by a text that begins with
// a blank; every line ends with one LF.

#include <cstdint>
#include <string>
#include <string_view>

namespace teldora {

class LogStream {
 public:
  virtual ~LogStream() = default;
  virtual LogStream& write(std::u16string_view text) = 0;
  virtual void flush() = 0;

  LogStream& operator<<(std::u16string_view text) { return write(text); }
  LogStream& operator<<(const char16_t* text) { return write(text); }
  LogStream& operator<<(const std::u16string& text) { return write(text); }
  LogStream& operator<<(int32_t value);
  LogStream& operator<<(uint32_t value);
  LogStream& operator<<(int64_t value);
  LogStream& operator<<(uint64_t value);
  LogStream& operator<<(double value);  // "%f"
};

// Writes the name of a key code (nothing when the code has none).
struct KeyName {
  int code;
};
LogStream& operator<<(LogStream& stream, KeyName key);

// The current stream: a file stream while "Log" is non-zero, else a null
// stream. Never null.
LogStream& log();

// Whether the last log() call found the log on. The switch is read again
// only when the settings store's change stamp moved, so a call with the log
// off costs one stat of the settings file. The file is created anew, mode
// 0600, each time the log is switched on.
bool log_enabled();

// Ends the process with kFatalExitCode after writing "Gluck: " + message +
// " @ " + location + "\n" to the log (flushed) and to standard error.
[[noreturn]] void fatal(std::u16string_view location, std::u16string_view message);

// The exit code of a fatal stop.
inline constexpr int kFatalExitCode = 3;

class Stopwatch {
 public:
  Stopwatch() { restart(); }
  void restart();
  double seconds() const;
  double lap();  // seconds since the last start, then restart

 private:
  double m_start = 0;
};

}  // namespace teldora
