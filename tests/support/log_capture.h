#pragma once
// Reads what the diagnostic log received while a capture lived. The log is
// switched on through an in-memory settings store, so no real settings file
// is touched; the lines land in the log file of this test program.

#include <string>

#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "platform/settings_store.h"

namespace teldora::test {

class LogCapture {
 public:
  LogCapture() {
    static const bool switched_on = [] {
      set_settings_store(make_memory_settings_store());
      reg_write_dword(kMakerKey, u"Log", 1);
      log();  // opens the file
      return true;
    }();
    (void)switched_on;
    log().flush();
    m_start = current().size();
  }

  // Everything logged since the capture began.
  std::u16string text() const {
    log().flush();
    std::u16string all = current();
    return all.size() >= m_start ? all.substr(m_start) : all;
  }

 private:
  static std::u16string current() {
    File file(u"/Temp/" + app_name() + u".txt", File::Read);
    return read_text(file);
  }
  size_t m_start = 0;
};

}  // namespace teldora::test
