#pragma once
// A whole file read back as bytes, for tests that look at what a program
// wrote.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace teldora::testing {

// The file's bytes; empty when it cannot be read.
inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace teldora::testing
