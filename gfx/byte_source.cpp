/*
 * Serves reads and skips from one memory block; both clamp to what is left, so m_position never
 * passes m_size and m_size - m_position cannot wrap.
 */
#include "gfx/byte_source.h"

#include <algorithm>
#include <cstring>

namespace teldora {

uint32_t MemorySource::read(void* buffer, uint32_t count) {
  const size_t n = std::min<size_t>(count, m_size - m_position);
  if (n) std::memcpy(buffer, m_data + m_position, n);
  m_position += n;
  return uint32_t(n);
}

uint32_t MemorySource::skip(uint32_t count) {
  const size_t n = std::min<size_t>(count, m_size - m_position);
  m_position += n;
  return uint32_t(n);
}

}  // namespace teldora
