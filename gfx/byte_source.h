#pragma once
// A forward-only source of bytes: what the bitmap reader reads from, a file
// or a block in memory.

#include <cstddef>
#include <cstdint>

namespace teldora {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to count bytes; returns how many (0 at the end).
  virtual uint32_t read(void* buffer, uint32_t count) = 0;
  // Moves forward up to count bytes; returns how many.
  virtual uint32_t skip(uint32_t count) = 0;
};

// Reads a block of memory that outlives it.
class MemorySource final : public ByteSource {
 public:
  MemorySource(const void* data, size_t size)
      : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}
  uint32_t read(void* buffer, uint32_t count) override;
  uint32_t skip(uint32_t count) override;

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
};

}  // namespace teldora
