/*
 * Hands the command line to an instance that already runs, or leaves this process holding the
 * mutex. A hand-off fills one shared state, waits for the mutex named after the window class, and
 * only then searches. release_single_instance() later gives that mutex up.
 */
#include "shell/single_instance.h"

#include <memory>

#include "foundation/log.h"
#include "platform/instance.h"
#include "platform/utf.h"

namespace teldora {

namespace {

struct SingleInstanceState {
  std::u16string command_line;
  std::u16string name;
  std::u16string class_name;
  bool found = false;
  std::unique_ptr<InstanceMutex> mutex;
};

SingleInstanceState& state() {
  static SingleInstanceState s;
  return s;
}

// The window search: a running instance listens under the class name.
HandOverResult enum_windows() {
  SingleInstanceState& s = state();
  // An empty command line travels as kCommandLineEmpty, so the text sent has content either way.
  const std::u16string& data = s.command_line.empty() ? std::u16string(kCommandLineEmpty)
                                                      : s.command_line;
  HandOverResult result = send_to_running_instance(s.class_name, 0, data);
  if (result.status == HandOverStatus::Delivered) {
    log() << u"Application::EnumProc window found hwnd=" << result.peer_id << u" 1\n";
    s.found = true;
    log() << u"Application::EnumProc window found 2\n";
  } else if (result.status == HandOverStatus::Failed) {
    log() << u"Application::EnumProc hand-over failed: " << from_utf8(result.reason) << u"\n";
  }
  return result;
}

}  // namespace

std::u16string window_class_name(const std::u16string& application_name) {
  return u"VeneerClass_" + application_name;
}

HandOverResult hand_off_to_running_instance(const std::u16string& command_line,
                                            const std::u16string& application_name) {
  log() << u"Application::show_running_instance_open_bracket cmd_line=" << command_line << u"\n";
  SingleInstanceState& s = state();
  s.name = application_name;
  s.class_name = window_class_name(application_name);
  s.command_line = command_line;
  s.found = false;
  s.mutex = create_instance_mutex(s.class_name);
  if (!s.mutex) {
    log() << u"Application::show_running_instance_open_bracket mutex==0\n";
    return {};
  }
  // The wait must come before the search: a start that searched first could miss an instance still
  // creating its window and become a second one.
  s.mutex->wait_owned();
  return enum_windows();
}

void release_single_instance() {
  SingleInstanceState& s = state();
  // reset() leaves the pointer null, so a further call, such as the one on shutdown, does nothing.
  if (s.mutex) {
    s.mutex->release();
    s.mutex.reset();
  }
}

}  // namespace teldora
