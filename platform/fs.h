#pragma once
// The host file system behind the engine's file layer.
//
// Paths given here are host paths as wide text with '/' separators (the file
// layer has already expanded macros and mapped the device folders). Because
// the device's file system ignores letter case, every lookup of an existing
// file or folder falls back to a case-insensitive match of each component
// that does not exist with its exact name ("ENGLISH.LNG" finds english.lng).
// Nothing here throws; failures are reported by the result.
//
// A host file name is bytes. Wide paths carry them as from_host_bytes
// (platform/utf.h) gives them: bytes that are not UTF-8 travel as escaped
// units, so a name listed here opens, renames and trashes that very file.
//
// The fall-back is for the program's own files (skins, language files,
// keyboard.txt). The contacts folder is someone else's folder whose names
// are exact: "Anna.vcf" and "anna.vcf" are two cards, so the store asks for
// LetterCase::Exact and a missing name stays missing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace teldora::fs {

enum class OpenMode {
  Read,       // must exist
  WriteNew,   // emptied or created
  Append,     // opened at its end or created
  ReadWrite,  // opened or created
  CreateNew,  // write; an existing file or a symbolic link at path fails (O_EXCL);
              // every write goes to the end, also when another program adds
  AppendOnly, // every write goes to the end; must exist and not be a link
};

enum class LetterCase {
  Ignored,  // fall back to a case-insensitive match (the default)
  Exact,    // the path as written, nothing else
};

// Simple lower-case mapping per code point (ICU u_tolower, whatever the
// locale): the rule by which file names, key paths and value names are
// compared when letter case is ignored.
std::u16string lower_case(std::u16string_view text);

// The host path (UTF-8) that a wide path names, with letter case resolved
// against the disk. A component that matches nothing is kept as written, so
// the result can name a file still to be created.
std::string resolve(std::u16string_view path);
// The same as wide text, for the engine.
std::u16string resolve_case(std::u16string_view path);

// A file opened on the host. Invalid when opening failed or the path names
// anything but a regular file (a folder, a FIFO, a device: those are refused
// without blocking); every operation of an invalid file fails.
class NativeFile {
 public:
  NativeFile() = default;
  NativeFile(std::u16string_view path, OpenMode mode, unsigned create_mode = 0644,
             LetterCase letter_case = LetterCase::Ignored);
  ~NativeFile();
  NativeFile(NativeFile&& other) noexcept;
  NativeFile& operator=(NativeFile&& other) noexcept;
  NativeFile(const NativeFile&) = delete;
  NativeFile& operator=(const NativeFile&) = delete;

  bool is_open() const { return m_fd >= 0; }
  size_t read(void* buffer, size_t count);         // bytes read, 0 on failure
  size_t write(const void* buffer, size_t count);  // bytes written, 0 on failure
  uint64_t size() const;                           // 0 on failure
  uint64_t position() const;
  bool seek(uint64_t position);
  bool flush();  // fsync
  void close();

 private:
  int m_fd = -1;
};

struct DirEntry {
  std::u16string name;  // as on disk
  bool is_folder = false;
};

// Entries of one folder (without "." and ".."), in the order the host
// returns them; empty when the folder cannot be read.
std::vector<DirEntry> list_folder(std::u16string_view folder, LetterCase letter_case = LetterCase::Ignored);

bool exists(std::u16string_view path);
bool is_folder(std::u16string_view path, LetterCase letter_case = LetterCase::Ignored);
// A regular file this user may execute.
bool is_executable(std::u16string_view path);

// Creates the folder and its missing parents with the given mode.
bool make_folders(std::u16string_view path, unsigned mode = 0755, LetterCase letter_case = LetterCase::Ignored);

// The canonical absolute path of an existing file or folder (links and "."
// and ".." resolved, exact letter case), or empty.
std::u16string real_path(std::u16string_view path);

// Replaces the file's whole content atomically: a temporary file in the same
// folder (named path + ".tmp-" + six characters, locked while it is
// written), written, fsynced and renamed over the old one. A crash at any point
// leaves either the old or the new content. The file keeps its name; a new
// file gets create_mode.
bool replace_file(std::u16string_view path, std::string_view bytes, unsigned create_mode = 0644,
                  LetterCase letter_case = LetterCase::Ignored);

bool remove_file(std::u16string_view path, LetterCase letter_case = LetterCase::Ignored);

// Where move_to_trash put a file, or why it did not.
struct TrashResult {
  bool ok = false;
  std::u16string trashed_path;  // the file's new host path
  std::string error;            // for people: what failed and where
};

// Moves a file (exact name) to the desktop's trash in the freedesktop.org
// layout, so that any file manager can restore it:
// the file goes to TRASH/files/NAME and TRASH/info/NAME.trashinfo records
// its original path and the deletion time. TRASH is the home trash
// ($XDG_DATA_HOME/Trash) when the file is on the home trash's file system,
// else the trash at the top of the file's own file system ($topdir/.Trash/
// $uid when the administrator made $topdir/.Trash, else $topdir/.Trash-$uid).
// Missing trash folders are made 0700; a name already in the trash gets a
// number ("Anna.2.vcf"). The file is never deleted outright: when no trash
// can take it, it stays where it is and the result says why.
TrashResult move_to_trash(std::u16string_view path);

// What changes when a file is rewritten (modification time, size, inode).
struct Stamp {
  int64_t mtime_ns = 0;
  uint64_t size = 0;
  uint64_t inode = 0;
  bool operator==(const Stamp&) const = default;
};
// One stat of the path as written (no letter-case fall-back, so that it
// stays cheap); none when the file does not exist.
std::optional<Stamp> stamp(std::u16string_view path);

// An advisory lock held on a lock file for as long as the object lives.
class FileLock {
 public:
  // How long a lock is waited for by default: another program holding it
  // for longer is hung or stopped, and waiting on would hang this one.
  static constexpr int kDefaultWaitMs = 5000;
  // For files that several writers may take in turn for a while (the
  // settings, the favourites, the cards): polling gives no turn order, so
  // a writer may wait out a busy neighbour's whole burst of writes.
  static constexpr int kSharedWaitMs = 30000;

  // Takes the exclusive lock on path (the file is created with create_mode
  // when missing), trying again every few milliseconds for up to wait_ms
  // (0: one try). locked() is false when that fails; error() then says why
  // and names the lock file.
  explicit FileLock(std::u16string_view path, unsigned create_mode = 0600, int wait_ms = kDefaultWaitMs);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool locked() const { return m_fd >= 0; }
  const std::string& error() const { return m_error; }
  void release();

 private:
  int m_fd = -1;
  std::string m_error;
};

// Removes what replace_file leaves when its writer is killed between making
// its temporary file and renaming it: the files of folder named NAME +
// ".tmp-" + six characters, for which is_ours(NAME) holds, that are older
// than min_age_seconds and that no live writer holds (replace_file keeps
// its temporary file locked while it writes). The number removed.
int sweep_temporary_files(std::u16string_view folder, bool (*is_ours)(std::u16string_view name),
                          int min_age_seconds = 60);

}  // namespace teldora::fs
