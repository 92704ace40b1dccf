#pragma once
// Where things are on the host. Every folder is returned as a wide path with
// '/' separators and no trailing separator; an empty text means unknown.

#include <string>
#include <string_view>

namespace teldora::host {

// The value of an environment variable, or empty when unset.
std::u16string env(std::string_view name);

// The running executable's full path (/proc/self/exe), or empty.
std::u16string executable_path();

std::u16string home_folder();
std::u16string config_home();     // $XDG_CONFIG_HOME, else ~/.config
std::u16string data_home();       // $XDG_DATA_HOME, else ~/.local/share
std::u16string cache_home();      // $XDG_CACHE_HOME, else ~/.cache
std::u16string documents_folder();// the XDG documents folder, else ~/Documents
std::u16string temp_folder();     // $TMPDIR, else /tmp

// The per-user folder for the single-instance lock and socket:
// $XDG_RUNTIME_DIR/teldora, else /tmp/teldora-<uid>. Created 0700 when
// missing; empty when it cannot be created or is not owned by this user with
// mode 0700.
std::u16string runtime_folder();

// This process's user id, for checking peers.
unsigned user_id();

}  // namespace teldora::host
