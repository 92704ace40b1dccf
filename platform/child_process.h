#pragma once
// Running a helper program to its end and reading what it prints: the
// desktop's handler lookup (xdg-mime) and the file dialogs that answer on
// standard output (zenity, kdialog). The program is found on PATH and
// started with an argument vector, never through a shell; its standard input
// is /dev/null and its standard error is dropped.

#include <string>
#include <vector>

namespace teldora {

struct ChildOutput {
  bool started = false;  // false: no such program, or it could not be run
  int exit_code = -1;    // 128 + the signal when one ended it
  std::string out;       // what it wrote to standard output (at most 1 MiB)
};

// Runs argv[0] (searched on PATH) with the rest as its arguments and waits
// for it to end: at most timeout_ms milliseconds (the program is then
// killed, and the result has exit_code -1), or for as long as it runs when
// timeout_ms is negative (a dialog that the user ends).
ChildOutput run_child(const std::vector<std::string>& argv, int timeout_ms);

}  // namespace teldora
