#pragma once
// check_skin: whether an image obeys every rule of the binary skin format
// (docs/skin-format.md), stricter than what the reader needs to read it
// safely. Used by the skin tool's "check" command and by the tests.

#include <cstdint>
#include <span>
#include <string>

namespace teldora {

struct SkinCheckResult {
  bool ok = false;
  std::string problem;  // the first broken rule, in English; empty when ok
};

SkinCheckResult check_skin(std::span<const uint8_t> image);

}  // namespace teldora
