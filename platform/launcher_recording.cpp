#include "platform/launcher.h"

namespace teldora {

bool RecordingLauncher::spawn(const std::u16string& path, const std::vector<std::u16string>& args) {
  calls.push_back({false, path, operands(args)});
  return result;
}

bool RecordingLauncher::open(const std::u16string& target) {
  // The same refusal as the real launcher, so that tests see it.
  if (target.empty() || target[0] == u'-') return false;
  calls.push_back({true, target, {}});
  return result;
}

bool RecordingLauncher::has_handler(const std::u16string& scheme) {
  return !without_handler.count(scheme);
}

}  // namespace teldora
