#include "model/call_log.h"

#include <algorithm>

#include "foundation/log.h"
#include "foundation/registry.h"
#include "foundation/text.h"
#include "model/call_log_listener.h"
#include "platform/call_log_source.h"
#include "platform/clock.h"

namespace teldora {

class CallLog::Impl {
 public:
  Impl(std::unique_ptr<CallLogSource> source, CallLogListener& listener)
      : m_source(std::move(source)), m_listener(listener) {}

  void run() {
    std::vector<CallLogEntry> entries;
    if (!m_source || !m_source->read_all(entries)) return;
    // What is new is what was appended since the last delivery: rows above
    // the highest one delivered. A deleted entry, even the newest, leaves
    // the others where they were, so nothing comes twice. The log's own
    // order (by start) is kept, so the recents stay in time order even
    // where rows were written out of it.
    int64_t batch_highest = m_highest_row;
    bool found_existing = false;
    for (const CallLogEntry& entry : entries) {
      if (entry.row <= m_highest_row) {
        if (!found_existing) log() << tick_count() << u" CallLog::Impl::run Exisitng call found, break\n";
        found_existing = true;
        continue;
      }
      batch_highest = std::max(batch_highest, entry.row);
      // A withheld number is listed too (with an empty number, never
      // linked): the missed-call count includes it, so the list must.
      RecentCall call;
      int64_t length = entry.end - entry.start;
      call.duration = length > 0 ? int(length / 10000000) : 0;
      call.name = entry.name;
      if (entry.has_number) call.number = entry.number;
      call.number_key = number_key(call.number);
      // The zone rules of the call's own date, not of today (a summer call
      // keeps its summer hour when shown in winter).
      call.time = call_time_to_local(entry.start);
      call.direction = entry.kind == 0 ? 1 : entry.kind == 1 ? 0 : 2;
      m_pending.push_back(std::move(call));
    }
    m_highest_row = batch_highest;
    while (!m_pending.empty()) {
      RecentCall call = std::move(m_pending.back());
      m_pending.pop_back();
      m_listener.on_call(call);
    }
  }

  uint32_t missed_call_count() {
    int64_t seen = seen_time();
    std::vector<CallLogEntry> entries;
    if (!m_source || !m_source->read_all(entries)) return 0;
    uint32_t count = 0;
    for (const CallLogEntry& entry : entries) {
      if (entry.kind == 0 && entry.start > seen) ++count;
    }
    return count;
  }

  void reset_missed_call_count() {
    std::vector<CallLogEntry> entries;
    if (!m_source || !m_source->read_all(entries)) return;
    int64_t newest = seen_time();
    for (const CallLogEntry& entry : entries) {
      if (entry.kind == 0 && entry.start > newest) newest = entry.start;
    }
    reg_write_string(kPhoneStateKey, u"MissedCallsSeen", format_int(newest));
    reg_write_dword(kPhoneStateKey, u"Missed Call Count", 0);
  }

 private:
  int64_t seen_time() {
    std::u16string text;
    if (!reg_read_string(kPhoneStateKey, u"MissedCallsSeen", text)) return 0;
    int64_t value = 0;
    for (char16_t c : text) {
      if (c < u'0' || c > u'9') break;
      value = value * 10 + (c - u'0');
    }
    return value;
  }

  std::unique_ptr<CallLogSource> m_source;
  CallLogListener& m_listener;
  int64_t m_highest_row = 0;  // of the entries delivered so far
  std::vector<RecentCall> m_pending;
};

CallLog::CallLog(std::unique_ptr<CallLogSource> source, CallLogListener& listener)
    : m_impl(std::make_unique<Impl>(std::move(source), listener)) {}

CallLog::~CallLog() = default;

void CallLog::run() { m_impl->run(); }
uint32_t CallLog::missed_call_count() { return m_impl->missed_call_count(); }
void CallLog::reset_missed_call_count() { m_impl->reset_missed_call_count(); }

}  // namespace teldora
