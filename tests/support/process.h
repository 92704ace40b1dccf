#pragma once
// Starting a program for a test: the program with its arguments, standard
// error (and output) into a file when one is named, waited for or left
// running.

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace teldora::testing {

// In a forked child: becomes the program with its arguments (exit code 127
// when it cannot be started).
[[noreturn]] inline void exec_program(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> copies = args;
  std::string path = program;
  std::vector<char*> argv{path.data()};
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(path.c_str(), argv.data());
  _exit(127);
}

// Starts the program; returns its process id (or -1).
inline pid_t start_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& stderr_path = {}) {
  pid_t child = fork();
  if (child == 0) {
    if (!stderr_path.empty()) {
      FILE* err = fopen(stderr_path.c_str(), "w");
      if (err) dup2(fileno(err), 2);
    }
    exec_program(program, args);
  }
  return child;
}

// Waits for a started program: its exit code, or 128 + the signal that
// ended it.
inline int wait_program(pid_t child) {
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

inline int run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& stderr_path = {}) {
  return wait_program(start_program(program, args, stderr_path));
}

// Starts the program with its standard output and standard error in the
// files named (each when named); child_setup runs in the child just before
// the program starts (resource limits, signal dispositions). Returns its
// process id (or -1), for wait_program.
inline pid_t start_program_io(const std::string& program, const std::vector<std::string>& args,
                              const std::string& stdout_path, const std::string& stderr_path,
                              const std::function<void()>& child_setup = {}) {
  pid_t child = fork();
  if (child == 0) {
    auto redirect = [](const std::string& path, int fd) {
      if (path.empty()) return;
      FILE* file = fopen(path.c_str(), "w");
      if (file) dup2(fileno(file), fd);
    };
    redirect(stdout_path, 1);
    redirect(stderr_path, 2);
    if (child_setup) child_setup();
    exec_program(program, args);
  }
  return child;
}

// Runs the program to its end, as start_program_io starts it. The exit
// code as wait_program gives it.
inline int run_program_io(const std::string& program, const std::vector<std::string>& args,
                          const std::string& stdout_path, const std::string& stderr_path,
                          const std::function<void()>& child_setup = {}) {
  return wait_program(start_program_io(program, args, stdout_path, stderr_path, child_setup));
}

}  // namespace teldora::testing
