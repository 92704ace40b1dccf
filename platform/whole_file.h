#pragma once
// Reading one whole file from outside (a picture the user chose) into
// memory, where a failed read must never pass for a shorter file.

#include <cstdint>
#include <string>
#include <string_view>

namespace teldora {

struct WholeFile {
  enum class Status {
    ok,         // bytes hold the whole file
    missing,    // no such file (or the path is empty)
    not_file,   // a folder, a pipe, a device: nothing that can be read whole
    too_large,  // larger than the limit (also when it grew past it while read)
    failed,     // it could not be opened or a read failed; error says why
  };
  Status status = Status::missing;
  std::string bytes;
  std::string error;  // the system's words, for the log and for people
};

// Reads the regular file at host path (exact name) to its end: at most
// max_bytes. A read error ends with failed, never with what was read so far.
WholeFile read_whole_file(std::u16string_view path, uint64_t max_bytes);

}  // namespace teldora
