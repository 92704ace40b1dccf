#pragma once
// A private home for the benchmarks that run the programs: a fresh folder
// with the settings file (the diagnostic log on: its timed lines are what
// start-up is measured by) and the folders the programs write into,
// removed when the home goes. Each benchmark makes its own environment
// from root().

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "bench/scratch_folder.h"

namespace teldora::bench {

class PrivateHome {
 public:
  // name goes into the folder's name; folders are made below it, beside
  // config/teldora.
  PrivateHome(const std::string& name, std::initializer_list<const char*> folders) : m_folder(name) {
    namespace fsys = std::filesystem;
    if (m_folder.path().empty()) return;
    m_root = m_folder.path();
    std::error_code ec;
    fsys::create_directories(m_root / "config/teldora", ec);
    for (const char* sub : folders) fsys::create_directories(m_root / sub, ec);
    fsys::permissions(m_root / "run", fsys::perms::owner_all, ec);
    std::ofstream(m_root / "config/teldora/registry.reg")
        << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quarn]\n"
           "\"Log\"=dword:00000001\n";
  }
  PrivateHome(const PrivateHome&) = delete;
  PrivateHome& operator=(const PrivateHome&) = delete;

  bool made() const { return !m_root.empty(); }
  const std::filesystem::path& root() const { return m_root; }
  std::filesystem::path log() const { return m_root / "tmp/teldora.txt"; }

 private:
  ScratchFolder m_folder;
  std::filesystem::path m_root;
};

}  // namespace teldora::bench
