#pragma once
// How the call-log reader delivers new calls, oldest first.

#include "model/recent_call.h"

namespace teldora {

class CallLogListener {
 public:
  virtual void on_call(const RecentCall& call) = 0;
  virtual ~CallLogListener() = default;
};

}  // namespace teldora
