#include "platform/launcher.h"

#include <errno.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <thread>

#include "platform/child_process.h"
#include "platform/utf.h"

extern char** environ;

namespace teldora {

namespace {

// Starts argv[0] (searched on PATH when search is set) and reaps it on a
// thread of its own, so that no finished program lingers as a zombie.
bool start(const std::vector<std::string>& argv, bool search) {
  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  pid_t pid = 0;
  int rc = search ? ::posix_spawnp(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ)
                  : ::posix_spawn(&pid, pointers[0], nullptr, nullptr, pointers.data(), environ);
  if (rc != 0) return false;
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

class PosixLauncher : public Launcher {
 public:
  bool spawn(const std::u16string& path, const std::vector<std::u16string>& args) override {
    std::string host = to_host_bytes(path);
    struct stat st {};
    if (host.empty() || ::stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(host.c_str(), X_OK) != 0)
      return false;
    std::vector<std::string> argv{host};
    for (const std::u16string& arg : operands(args)) argv.push_back(to_utf8(arg));
    return start(argv, false);
  }

  bool open(const std::u16string& target) override {
    // xdg-open knows no "--": a target that could be read as an option is
    // refused.
    if (target.empty() || target[0] == u'-') return false;
    // A card path keeps its bytes (names need not be UTF-8).
    return start({"xdg-open", to_host_bytes(target)}, true);
  }

  bool has_handler(const std::u16string& scheme) override {
    // A scheme is a letter, then letters, digits, '+', '-' and '.'.
    if (scheme.empty() || !is_ascii_letter(scheme[0])) return false;
    for (char16_t c : scheme) {
      if (!is_ascii_letter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
        return false;
    }
    const ChildOutput answer =
        run_child({"xdg-mime", "query", "default", "x-scheme-handler/" + to_utf8(scheme)}, kAskMs);
    if (!answer.started || answer.exit_code != 0) return false;
    // The answer is the handler's desktop file name, or nothing.
    return answer.out.find_first_not_of(" \t\r\n") != std::string::npos;
  }

 private:
  static bool is_ascii_letter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
  // xdg-mime is a shell script that greps a few files; under a desktop it
  // may ask the desktop's own tool. Longer than this, it is hung.
  static constexpr int kAskMs = 5000;
};

std::mutex g_mutex;
std::unique_ptr<Launcher> g_launcher;

}  // namespace

std::unique_ptr<Launcher> make_posix_launcher() { return std::make_unique<PosixLauncher>(); }

Launcher& launcher() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_launcher) g_launcher = make_posix_launcher();
  return *g_launcher;
}

void set_launcher(std::unique_ptr<Launcher> launcher) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_launcher = std::move(launcher);
}

}  // namespace teldora
