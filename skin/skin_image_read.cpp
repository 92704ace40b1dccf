/*
 * Reads a whole file into a buffer sized from its reported length, then cuts the buffer back to
 * the bytes that actually arrived.
 */
#include "skin/skin_image_read.h"

#include "foundation/file.h"

namespace teldora {

SkinImageRead read_skin_image(const std::u16string& path) {
  SkinImageRead result;
  File file(path, File::Read);
  if (!file.is_open()) return result;
  const uint32_t size = file.size();
  result.bytes.resize(size);
  const uint32_t got = size ? file.read(result.bytes.data(), size) : 0;
  result.complete = got == size;
  result.bytes.resize(got);
  return result;
}

}  // namespace teldora
