#pragma once
// favorites.dat: the favourites' store identifiers, in the key=value format
// of the language files.
//
// Written as UTF-16LE with the mark FF FE, LF line ends, no other white
// space: "count=N", then "f0=ID" … in list order, identifiers as signed
// 32-bit decimals (2^31 and above are written negative). Any key=value file
// with these keys reads, 8-bit ones included.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace teldora {

// The identifiers f0 … f(count−1) in file order; a missing key reads as 0.
// Empty when the file is missing or unreadable.
std::vector<int32_t> read_favorites_file(const std::u16string& path);

// The file's bytes for the identifiers.
std::string format_favorites(const std::vector<int32_t>& ids);

// Replaces the file atomically (a temporary file, synced, renamed), creating
// its folder; a crash during the save leaves the old file. False on failure.
bool write_favorites_file(const std::u16string& path, const std::vector<int32_t>& ids);

// A change by one program on top of another's: under the lock file
// path + ".lock" (which every writer takes), reads the identifiers on disk,
// lets change edit them and writes the result when it differs. So the
// command-line tool and a running program never undo each other's change.
// False when the lock or the write fails.
bool update_favorites_file(const std::u16string& path, const std::function<void(std::vector<int32_t>&)>& change);

}  // namespace teldora
