#pragma once
// The program's entry: the start-up sequence from the first log line to the
// message loop, and the shutdown after it.

#include <string>

namespace teldora {

inline constexpr char16_t kApplicationName[] = u"Teldora";

// Runs Teldora with the command line; returns the process's exit code.
int teldora_main(const std::u16string& command_line);

}  // namespace teldora
