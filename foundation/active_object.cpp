#include "foundation/active_object.h"

#include "foundation/log.h"
#include "foundation/text.h"

namespace teldora {

namespace {
// Objects may be made on the loader thread as well as on the UI thread.
std::atomic<int> g_last_id{0};
}  // namespace

ActiveObject::ActiveObject() : m_id(g_last_id.fetch_add(1, std::memory_order_relaxed) + 1) {}

ActiveObject::~ActiveObject() {
  if (is_active()) {
    fatal(u"CActive::~CActive()", u"Active object " + format_int(m_id) + u" is already active");
  }
}

}  // namespace teldora
