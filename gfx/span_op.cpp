#include "gfx/span_op.h"

#include "gfx/pixel.h"

namespace teldora {

SourceKinds kinds_of(const uint16_t* first, ptrdiff_t n) {
  // Counted, with the answers gathered as bits, so that the loop is
  // vectorised.
  uint16_t keys = 0;
  uint16_t marks = kOpacityMark;
  for (ptrdiff_t i = 0; i < n; ++i) {
    keys |= uint16_t(first[i] == kColorKey);
    marks &= first[i];
  }
  return SourceKinds{keys != 0, (marks & kOpacityMark) != 0};
}

}  // namespace teldora
