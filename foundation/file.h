#pragma once
// The file layer: a File over a host file with the four open modes, reading
// whole texts, listing folders, and launching.
//
// Every path may begin with a path macro and may use '\' or '/'. The device
// folder "\Temp" stands for the host's temporary folder. Nothing here throws.

#include <cstdint>
#include <memory>
#include <string>

namespace teldora {

namespace fs {
class NativeFile;
}

class File {
 public:
  enum Mode { Read, WriteNew, Append, ReadWrite };

  File();
  File(const std::u16string& path, Mode mode);
  ~File();
  File(File&&) noexcept;
  File& operator=(File&&) noexcept;

  bool open(const std::u16string& path, Mode mode);
  bool is_open() const;
  uint32_t read(void* buffer, uint32_t count);
  uint32_t write(const void* buffer, uint32_t count);
  uint32_t skip(uint32_t count);
  uint32_t size() const;
  uint32_t position() const;
  bool seek(uint32_t position);
  bool flush();
  void close();

 private:
  std::unique_ptr<fs::NativeFile> m_file;
};

// The host path that a program path names: macro expanded, separators turned
// into '/', the device folder "\Temp" (any letter case) mapped to the host's
// temporary folder, letter case resolved against the disk (a component that
// matches nothing is kept as written).
std::u16string host_file_path(const std::u16string& path);

// The rest of the file as text: bytes one character each, or UTF-16LE after
// an FF FE mark. Empty when a read comes up short.
std::u16string read_text(File& file, uint32_t most = 0x7FFFFFFF);

class FileVisitor {
 public:
  virtual ~FileVisitor() = default;
  virtual bool on_file(const std::u16string& path) = 0;    // false stops the listing
  virtual bool on_folder(const std::u16string& path) = 0;  // false stops the listing
};

// Lists the files of folder matching file_pattern, then its folders matching
// folder_pattern (recursing when asked). Patterns use '*' and '?' and ignore
// letter case. Paths are join_path(folder as passed, entry name).
void find_files(FileVisitor& visitor, const std::u16string& folder,
                const std::u16string& file_pattern, const std::u16string& folder_pattern,
                bool recursive);

// Starts a program (an executable file, with the arguments split on blanks,
// double quotes keeping a run together) or opens a document with the
// desktop's handler (the arguments are then unused). Logs
// "execute_file(" + expanded file + "} {" + arguments + ")". False for a
// missing file and for a file name beginning with '-'.
bool execute_file(const std::u16string& file, const std::u16string& arguments);

// Opens a web address in the browser. Only http and https are opened; an
// address without a scheme gets http://; any other scheme, and an address
// beginning with '-' or holding control characters, is refused (false).
bool open_url(const std::u16string& address);

// out_path = the "InstallDir" of the program + '/' + file name; true when
// that file exists.
bool installed_file(const std::u16string& program_name, const std::u16string& file_name,
                    std::u16string& out_path);

}  // namespace teldora
