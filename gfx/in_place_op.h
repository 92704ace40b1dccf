#pragma once
// An operation that changes destination pixels without a source. Like a
// span operation it never clips: it changes exactly [first, last).

#include <cstdint>

namespace teldora {

class InPlaceOp {
 public:
  virtual ~InPlaceOp() = default;
  virtual void apply(uint16_t* first, uint16_t* last) const = 0;
};

}  // namespace teldora
