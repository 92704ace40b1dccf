#pragma once
// A temporary home for one test: a fresh folder, with the XDG folders, TMPDIR
// and XDG_RUNTIME_DIR pointing into it, so tests never touch the user's files
// or meet a running Teldora. Restores the environment when it ends.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace teldora::testing {

class TempEnv {
 public:
  TempEnv() {
    char pattern[] = "/tmp/teldora-test-XXXXXX";
    m_root = mkdtemp(pattern);
    for (const char* sub : {"config", "data", "cache", "tmp", "run", "home"})
      std::filesystem::create_directories(m_root / sub);
    std::filesystem::permissions(m_root / "run", std::filesystem::perms::owner_all);
    set("XDG_CONFIG_HOME", (m_root / "config").string());
    set("XDG_DATA_HOME", (m_root / "data").string());
    set("XDG_CACHE_HOME", (m_root / "cache").string());
    set("TMPDIR", (m_root / "tmp").string());
    set("XDG_RUNTIME_DIR", (m_root / "run").string());
    set("HOME", (m_root / "home").string());
  }
  ~TempEnv() {
    for (const auto& [name, value] : m_saved) {
      if (value.first) setenv(name.c_str(), value.second.c_str(), 1);
      else unsetenv(name.c_str());
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  TempEnv(const TempEnv&) = delete;
  TempEnv& operator=(const TempEnv&) = delete;

  const std::filesystem::path& root() const { return m_root; }
  std::filesystem::path path(const std::string& relative) const { return m_root / relative; }

  void set(const std::string& name, const std::string& value) {
    if (!m_saved.count(name)) {
      const char* old = getenv(name.c_str());
      m_saved[name] = {old != nullptr, old ? old : ""};
    }
    setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    if (!m_saved.count(name)) {
      const char* old = getenv(name.c_str());
      m_saved[name] = {old != nullptr, old ? old : ""};
    }
    unsetenv(name.c_str());
  }

 private:
  std::filesystem::path m_root;
  std::map<std::string, std::pair<bool, std::string>> m_saved;
};

// Writes script as the script driver's file in the test's folder, with each
// "shot NAME" written into that folder too, and names it in TELDORA_SCRIPT.
// The log of the run before goes, so the next run's log is its own.
inline void use_script(TempEnv& env, const std::string& script) {
  std::string text;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("shot ", 0) == 0) line = "shot " + env.path(line.substr(5)).string();
    text += line + "\n";
  }
  std::ofstream(env.path("script.txt")) << text;
  env.set("TELDORA_SCRIPT", env.path("script.txt").string());
  std::error_code ignored;
  std::filesystem::remove(env.path("tmp/teldora.txt"), ignored);
}

}  // namespace teldora::testing
