#pragma once
// Reading a skin file's bytes from disk in one piece, through the file layer.

#include <cstdint>
#include <string>
#include <vector>

namespace teldora {

struct SkinImageRead {
  std::vector<uint8_t> bytes;  // what was read; empty when the file cannot be opened
  bool complete = true;        // false when fewer bytes came than the file's size
};

// The whole file at path (path macros allowed). A file that cannot be opened
// reads as empty and complete; a short read keeps the bytes that came.
SkinImageRead read_skin_image(const std::u16string& path);

}  // namespace teldora
