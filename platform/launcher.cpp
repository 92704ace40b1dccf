/*
 * Marks an argument list as operands when an entry begins with '-': {"a", "-b"} becomes {"--",
 * "a", "-b"}, while an empty list stays empty.
 */
#include "platform/launcher.h"

#include <algorithm>

namespace teldora {

std::vector<std::u16string> operands(const std::vector<std::u16string>& args) {
  const bool option_like = std::any_of(args.begin(), args.end(), [](const std::u16string& arg) {
    return !arg.empty() && arg[0] == u'-';
  });
  if (!option_like) return args;
  std::vector<std::u16string> out{u"--"};
  out.insert(out.end(), args.begin(), args.end());
  return out;
}

}  // namespace teldora
