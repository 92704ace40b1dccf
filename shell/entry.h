#pragma once
// The program's entry: the start-up sequence from the first log line to the
// message loop, and the shutdown after it.

#include <string>

namespace teldora {

inline constexpr char16_t kApplicationName[] = u"Teldora";

// Exit codes of a start that found Teldora already running (besides 0, an
// ordinary start that handed its command line over):
//   kExitHandedOver: a scripted run handed its command line over instead of
//     running its script;
//   kExitHandOverFailed: the running instance did not take the command line.
inline constexpr int kExitHandedOver = 5;
inline constexpr int kExitHandOverFailed = 6;

// Runs Teldora with the command line; returns the process's exit code.
int teldora_main(const std::u16string& command_line);

}  // namespace teldora
