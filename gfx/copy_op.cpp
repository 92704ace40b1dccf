#include "gfx/copy_op.h"

#include <cstring>

namespace teldora {

void CopyOp::copy_span(uint16_t* dst_first, uint16_t* dst_last, const uint16_t* src) const {
  if (dst_last > dst_first)
    std::memmove(dst_first, src, size_t(dst_last - dst_first) * sizeof(uint16_t));
}

std::unique_ptr<SpanOp> CopyOp::clone() const { return std::make_unique<CopyOp>(); }

}  // namespace teldora
