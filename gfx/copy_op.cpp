#include "gfx/copy_op.h"

#include <cstring>

namespace teldora {

void CopyOp::copy_span(uint16_t* dst_first, uint16_t* dst_last, const uint16_t* src) const {
  if (dst_last > dst_first)
    std::memmove(dst_first, src, size_t(dst_last - dst_first) * sizeof(uint16_t));
}

void CopyOp::wrapped_span(uint16_t* dst, const uint16_t* src_row, int32_t x, int32_t n,
                          int32_t shift, int32_t wrap_start, int32_t wrap_end) const {
  if (n <= 0 || wrap_start >= wrap_end) return;
  // The result repeats every wrap_end - wrap_start pixels, whatever the
  // shift: once a whole number of periods is there, it is copied onto what
  // follows, twice as much each time.
  const int32_t period = wrap_end - wrap_start;
  const int32_t first = n < period ? n : period;
  RuleSpanOp<CopyRule>::wrapped_span(dst, src_row, x, first, shift, wrap_start, wrap_end);
  for (int32_t done = first; done < n;) {
    const int32_t more = done < n - done ? done : n - done;
    std::memcpy(dst + done, dst, size_t(more) * sizeof(uint16_t));
    done += more;
  }
}

std::unique_ptr<SpanOp> CopyOp::clone() const { return std::make_unique<CopyOp>(); }

}  // namespace teldora
