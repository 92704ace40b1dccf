// Start-up to the splash's first frame on the real window, beside the least
// program that opens the same window and presents one frame
// (bench_helper_minimal_window), started alternately in one run. Each
// iteration's time is the program's: exec to its log line " start: first
// frame" (tick counts of the monotonic clock tick_count() reads); the
// "x_minimal" counter is its ratio to the helper's exec to "presented".
//
// Needs an X display (run it under xvfb-run -a); the program runs with its
// diagnostic log on, in a private home below TMPDIR that is removed at the
// end, and is killed once its first frame is out. A first start of each,
// not timed, leaves the private home as any start but the very first finds
// it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/private_home.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/utf.h"

extern char** environ;

namespace teldora {
namespace {

namespace fsys = std::filesystem;

constexpr uint32_t kGiveUpMs = 10000;

fsys::path build_folder() {
  return fsys::path(to_utf8(host::executable_path())).parent_path().parent_path();
}

class SplashHome : public bench::PrivateHome {
 public:
  SplashHome() : PrivateHome("splash", {"data", "cache", "tmp", "run", "home"}) {}

  std::vector<std::string> environment() const {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string name = entry.substr(0, entry.find('='));
      if (name.rfind("XDG_", 0) == 0 || name == "HOME" || name == "TMPDIR" || name.rfind("TELDORA_", 0) == 0)
        continue;
      env.push_back(entry);
    }
    const std::string root = this->root().string();
    for (const std::string& own :
         {"HOME=" + root + "/home", "XDG_CONFIG_HOME=" + root + "/config", "XDG_DATA_HOME=" + root + "/data",
          "XDG_CACHE_HOME=" + root + "/cache", "XDG_RUNTIME_DIR=" + root + "/run", "TMPDIR=" + root + "/tmp",
          std::string("DBUS_SESSION_BUS_ADDRESS=disabled:")})
      env.push_back(own);
    return env;
  }
};

// A started program; killed and reaped when this goes.
struct Started {
  pid_t pid = -1;
  int out = -1;  // its standard output
  ~Started() {
    if (out >= 0) ::close(out);
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
  }
};

bool start(Started& s, const std::string& program, const std::vector<std::string>& env) {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const int failed = posix_spawn(&s.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[1]);
  s.out = pipe_fds[0];
  if (failed) s.pid = -1;
  return !failed;
}

// Milliseconds from start to the helper's "presented", or -1.
double minimal_window_ms(const std::vector<std::string>& env) {
  Started helper;
  const uint32_t begun = tick_count();
  if (!start(helper, (build_folder() / "bench/bench_helper_minimal_window").string(), env)) return -1;
  std::string seen;
  char buffer[256];
  while (seen.find("presented") == std::string::npos) {
    const ssize_t n = ::read(helper.out, buffer, sizeof buffer);
    if (n <= 0) return -1;
    seen.append(buffer, size_t(n));
  }
  return double(tick_count() - begun);
}

// The tick count of the log's line " start: first frame", or 0.
uint32_t first_frame_tick(const fsys::path& log) {
  std::ifstream in(log, std::ios::binary);
  std::stringstream raw;
  raw << in.rdbuf();
  const std::string bytes = raw.str();
  std::string text;  // the ASCII of the UTF-16LE lines
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    if (bytes[i + 1] == 0) text += bytes[i];
  const size_t at = text.find(" start: first frame");
  if (at == std::string::npos) return 0;
  size_t digits = at;
  while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9') --digits;
  return digits < at ? uint32_t(std::stoull(text.substr(digits, at - digits))) : 0;
}

// Milliseconds from exec to the program's first frame, or -1.
double program_ms(const SplashHome& home) {
  std::error_code ignored;
  fsys::remove(home.log(), ignored);
  Started program;
  const uint32_t begun = tick_count();
  if (!start(program, (build_folder() / "bin/teldora").string(), home.environment())) return -1;
  for (;;) {
    if (const uint32_t shown = first_frame_tick(home.log())) return double(shown - begun);
    if (tick_count() - begun > kGiveUpMs) return -1;
    int status = 0;
    if (::waitpid(program.pid, &status, WNOHANG) == program.pid) {
      program.pid = -1;
      return -1;
    }
    ::usleep(500);
  }
}

void BM_StartupToSplashFrame(benchmark::State& state) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    state.SkipWithError("no display: run under xvfb-run -a");
    return;
  }
  SplashHome home;
  if (!home.made()) {
    state.SkipWithError("no private home below TMPDIR");
    return;
  }
  // One start of each, untimed, first: as on every start but a profile's
  // first, the program then finds its font matches kept from the last one.
  if (minimal_window_ms(home.environment()) < 0 || program_ms(home) < 0) {
    state.SkipWithError("the program or the helper did not show a frame");
    return;
  }
  double program_total = 0, minimal_total = 0;
  for (auto _ : state) {
    const double minimal = minimal_window_ms(home.environment());
    const double program = program_ms(home);
    if (minimal < 0 || program < 0) {
      state.SkipWithError("the program or the helper did not show a frame");
      break;
    }
    state.SetIterationTime(program / 1000.0);
    program_total += program;
    minimal_total += minimal;
  }
  if (minimal_total > 0) {
    state.counters["minimal_ms"] = minimal_total / double(state.iterations());
    state.counters["x_minimal"] = program_total / minimal_total;
  }
}
BENCHMARK(BM_StartupToSplashFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace teldora
