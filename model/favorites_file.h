#pragma once
// favorites.dat: the favourites' store identifiers, in the key=value format
// of the language files.
//
// Written as UTF-16LE with the mark FF FE, LF line ends, no other white
// space: "count=N", then "f0=ID" … in list order, identifiers as signed
// 32-bit decimals (2^31 and above are written negative). Any key=value file
// with these keys reads, 8-bit ones included.

#include <cstdint>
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

}  // namespace teldora
