#pragma once
// The call-log reader: reads the phone's call history and delivers the calls
// appended since the last delivery (the rows above the highest row it
// delivered), oldest first.

#include <cstdint>
#include <memory>
#include <vector>

#include "model/recent_call.h"

namespace teldora {

class CallLogListener;
class CallLogSource;

class CallLog {
 public:
  CallLog(std::unique_ptr<CallLogSource> source, CallLogListener& listener);
  ~CallLog();
  CallLog(const CallLog&) = delete;
  CallLog& operator=(const CallLog&) = delete;

  // Reads the log and delivers its new calls.
  void run();

  // The missed calls that started after the time the user last saw them
  // (kept as the string "MissedCallsSeen" beside "Missed Call Count").
  uint32_t missed_call_count();
  // Marks every missed call as seen.
  void reset_missed_call_count();

  class Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

// The key of the phone's own state values.
inline constexpr char16_t kPhoneStateKey[] = u"HKEY_CURRENT_USER\\System\\State\\Phone";

}  // namespace teldora
