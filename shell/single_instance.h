#pragma once
// One Teldora per user: a second start hands its command line to the running
// instance and ends.

#include <string>

#include "platform/instance.h"

namespace teldora {

// The text that stands for an empty command line between instances.
inline constexpr std::u16string_view kCommandLineEmpty = u"%CommandLineEmpty%";

// The window class name of an application: "VeneerClass_" + name. It also
// names the single-instance mutex and socket.
std::u16string window_class_name(const std::u16string& application_name);

// Takes the single-instance mutex (waiting while another instance is still
// creating its window) and looks for a running instance.
//   Delivered: one was found and given the command line; this process ends.
//   NotRunning: none runs; the mutex stays held until
//     release_single_instance() and this process becomes the instance.
//   Failed: one runs but did not take the command line (reason says why);
//     this process must end too rather than become a second instance.
HandOverResult hand_off_to_running_instance(const std::u16string& command_line,
                                            const std::u16string& application_name);

// Releases the mutex once the window exists (and on shutdown if still held).
void release_single_instance();

}  // namespace teldora
