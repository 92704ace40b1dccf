#pragma once
// Starting a program for a test: the program with its arguments, standard
// error into a file when one is named, waited for or left running.

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace teldora::testing {

// Starts the program; returns its process id (or -1).
inline pid_t start_program(const std::string& program, const std::vector<std::string>& args,
                           const std::string& stderr_path = {}) {
  pid_t child = fork();
  if (child == 0) {
    if (!stderr_path.empty()) {
      FILE* err = fopen(stderr_path.c_str(), "w");
      if (err) dup2(fileno(err), 2);
    }
    std::vector<std::string> copies = args;
    std::string path = program;
    std::vector<char*> argv{path.data()};
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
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

}  // namespace teldora::testing
