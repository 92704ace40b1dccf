#pragma once
// The font matches of earlier starts, kept in a small file, so that a start
// whose fonts and font configuration have not changed opens its faces with
// FreeType alone: fontconfig's first use (reading its configuration files
// and caches) costs more than anything else before the first frame.
//
// Beside the matches the file holds what fontconfig's answers depend on, as
// seen when they were made: the state of every path fontconfig read or
// would have read (configuration files and the folders holding them, the
// places of a user's configuration that did not exist, every font folder
// and cache folder), the chosen font files, the environment fontconfig reads
// and its version. The matches count only while every one of these is as it
// was; anything else (a change, a file that cannot be read, is damaged or of
// another format) is a miss: fontconfig answers, and the file is written
// anew.
//
// Not thread-safe: the rasterizer calls it under its lock.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace teldora {

// What the rasterizer takes from a match.
struct KeptFace {
  std::string file;    // the font file, as fontconfig named it
  int32_t index = 0;   // the face in the file
  std::string family;  // the family of the face in use (UTF-8)
  bool synth_bold = false;
  bool synth_italic = false;
  bool operator==(const KeptFace&) const = default;
};

class FontMatchCache {
 public:
  // What an answer depends on, by name: "path " + a host path (its kind,
  // size, times and inode, or that it is absent), "env " + a variable (its
  // value or that it is unset), "env-prefix " + a prefix (every variable
  // whose name starts with it), "program" (the running program's name) or
  // "fontconfig " + the library's version.
  using Watches = std::vector<std::string>;

  // file: where the matches are kept (empty: nowhere; nothing is read or
  // written).
  explicit FontMatchCache(std::string file);

  // Reads the file and checks everything it records against the host; once.
  // The matches it holds are found only when every check passes.
  void load();
  // True when load() found a file whose every check passed.
  bool loaded() const { return m_loaded; }

  // The kept match of a request's key, or null.
  const KeptFace* find(const std::string& key) const;

  // Tells what the answers from now on depend on, once fontconfig has read
  // its configuration; not_before_ns is the wall-clock time (nanoseconds
  // since 1970) at which it began to. When the file's record differs from
  // these (something changed since it was checked), its matches go. When
  // a path changed since not_before_ns (a change made while fontconfig
  // read), nothing is written in this run: the answers may not be those
  // of the state seen.
  void watch(const Watches& watches, int64_t not_before_ns);

  // Keeps a new answer and writes the file whole (to a temporary file in
  // the same folder, renamed over it, mode 0600). A file that cannot be
  // written is no error: the answer holds for this run, and problem() says
  // why. Nothing is written before watch().
  void keep(const std::string& key, const KeptFace& face);

  // Drops every match (a kept face that could not be opened).
  void forget_all();

  // Why the file could not be written, the first time it failed (the system's
  // words, with the path); empty when it never failed. Cleared by reading.
  std::string take_problem();

  // The key a request is kept under: the family (UTF-8) and the styles.
  static std::string key_of(const std::string& family, bool bold, bool italic);

 private:
  struct Seen {
    std::string what;
    std::string state;
    bool operator==(const Seen&) const = default;
  };
  struct Match {
    KeptFace face;
    std::string file_state;  // the font file's state when kept
  };

  bool parse(const std::string& bytes);
  bool all_as_seen() const;
  std::string serialise() const;
  void write();

  std::string m_file;
  bool m_load_tried = false;
  bool m_loaded = false;
  bool m_watching = false;  // watch() was told what the answers depend on
  bool m_writable = false;  // and nothing changed while fontconfig read
  int64_t m_not_before_ns = 0;
  std::vector<Seen> m_seen;
  std::map<std::string, Match> m_matches;
  std::string m_problem;
  bool m_problem_told = false;
};

}  // namespace teldora
