#pragma once
// Photos for the benchmarks' cards: a square RGB565 picture as the bytes of
// a PNG file, and those bytes in base64 for a card's PHOTO line.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/window.h"

namespace teldora::bench {

inline std::string base64_of(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    for (int s : {18, 12, 6, 0}) out += digits[(v >> s) & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// pixels (side x side) as a PNG file's bytes, made through a file in TMPDIR
// that is removed again; empty when it cannot be written.
inline std::string png_bytes(const std::vector<uint16_t>& pixels, int side) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/teldora-bench-photo-" +
                           std::to_string(std::random_device{}()) + ".png";
  std::string bytes;
  if (write_png_565(path, pixels.data(), side * 2, side, side)) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    bytes = s.str();
  }
  std::remove(path.c_str());
  return bytes;
}

}  // namespace teldora::bench
