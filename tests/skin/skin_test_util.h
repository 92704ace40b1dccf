#pragma once
// Helpers for the skin tests: compiling a source text in memory, reading the
// test skins the build compiled, and patching bytes of an image.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tools/skinc/skin_source.h"
#include "tools/skinc/skin_writer.h"

namespace teldora::skin_test {

// The bytes the compiler makes from source; an empty vector (and a test
// failure) when the source does not compile.
inline std::vector<uint8_t> compile(std::string_view source) {
  auto parsed = skinc::parse_skin_source(source);
  if (auto* e = std::get_if<skinc::SourceError>(&parsed)) {
    ADD_FAILURE() << "line " << e->line << ": " << e->message;
    return {};
  }
  auto written = skinc::write_skin(std::get<skinc::SkinDocument>(parsed));
  if (auto* e = std::get_if<skinc::SourceError>(&written)) {
    ADD_FAILURE() << "line " << e->line << ": " << e->message;
    return {};
  }
  return std::get<std::vector<uint8_t>>(written);
}

inline std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The skin the build compiled from tests/skin/data/test.tskin.
inline std::vector<uint8_t> test_skin() {
  auto bytes = read_bytes(std::string(TELDORA_SKIN_CORPUS_DIR) + "/test.skin");
  EXPECT_FALSE(bytes.empty()) << "the build did not compile test.skin";
  return bytes;
}

inline void put16(std::vector<uint8_t>& image, uint32_t at, uint32_t value) {
  image.at(at) = static_cast<uint8_t>(value);
  image.at(at + 1) = static_cast<uint8_t>(value >> 8);
}
inline void put32(std::vector<uint8_t>& image, uint32_t at, uint32_t value) {
  put16(image, at, value & 0xFFFF);
  put16(image, at + 2, value >> 16);
}
inline uint32_t get32(const std::vector<uint8_t>& image, uint32_t at) {
  return image.at(at) | image.at(at + 1) << 8 | image.at(at + 2) << 16 | uint32_t{image.at(at + 3)} << 24;
}

}  // namespace teldora::skin_test
