/*
 * Starts a program with its output on a pipe, collects that output until the pipe ends or the
 * deadline passes, then reaps the process for its exit code. Setup failures and a failed spawn
 * return early with started false. After a spawn, each way out of the loop leads to one common
 * ending that closes the pipe, kills on timeout and reaps.
 */
#include "platform/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace teldora {

namespace {

constexpr size_t kMostOutput = 1u << 20;

int64_t now_ms() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A wait interrupted by a signal is retried. Exit code 3 gives 3, an end by SIGKILL (9) gives 137,
// and a failed waitpid gives -1.
int reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

ChildOutput run_child(const std::vector<std::string>& argv, int timeout_ms) {
  ChildOutput result;
  if (argv.empty() || argv[0].empty()) return result;
  int pipe_fds[2];
  // Close-on-exec keeps both ends out of the child; the dup2 copy on descriptor 1 stays open
  // there.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return result;

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // A caller that ignores SIGPIPE or blocks signals must not hand that on.
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &all);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, pointers[0], &actions, &attributes, pointers.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  ::close(pipe_fds[1]);
  // The parent's write end is closed by now; held open, it would keep the read from ever seeing
  // the end.
  if (rc != 0) {
    ::close(pipe_fds[0]);
    return result;
  }
  result.started = true;

  const int64_t deadline = timeout_ms < 0 ? 0 : now_ms() + timeout_ms;
  bool timed_out = false;
  char buffer[4096];
  for (;;) {
    int wait = -1;
    if (timeout_ms >= 0) {
      // Worked out anew each round, so output or signals do not extend the deadline.
      const int64_t left = deadline - now_ms();
      if (left <= 0) {
        timed_out = true;
        break;
      }
      wait = int(left);
    }
    pollfd p{pipe_fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) break;
    if (ready == 0) continue;  // the deadline is checked above
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;  // end of output: the program closed it or ended
    // Past the limit output is still read but dropped, so that the program does not block on a
    // full pipe.
    if (result.out.size() < kMostOutput)
      result.out.append(buffer, std::min(size_t(n), kMostOutput - result.out.size()));
  }
  ::close(pipe_fds[0]);
  // Killed before the reap, while the pid is still the child's.
  if (timed_out) ::kill(pid, SIGKILL);
  const int code = reap(pid);
  result.exit_code = timed_out ? -1 : code;
  return result;
}

}  // namespace teldora
