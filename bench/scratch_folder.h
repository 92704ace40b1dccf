#pragma once
// A fresh folder below TMPDIR for what a benchmark writes, removed with
// everything in it when the folder object goes. path() is empty when the
// folder could not be made.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace teldora::bench {

class ScratchFolder {
 public:
  // name goes into the folder's name: "teldora-bench-NAME-XXXXXX".
  explicit ScratchFolder(const std::string& name) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("teldora-bench-" + name + "-XXXXXX")).string();
    if (mkdtemp(pattern.data())) m_path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

}  // namespace teldora::bench
