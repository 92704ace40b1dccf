/*
 * Exercises the file and host-folder functions on a real folder tree, while plain standard-library
 * calls lay out files and read them back as an independent check. The fixture gives each test a
 * fresh TempEnv and builds paths under its root in two forms: UTF-16 for the functions under test,
 * UTF-8 for the standard library. The tests go from name lookup regardless of letter case, through
 * open modes, replacing and listing, to the folders derived from environment variables.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/fs.h"
#include "platform/host.h"
#include "platform/utf.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

namespace stdfs = std::filesystem;

void put(const stdfs::path& path, std::string_view bytes) {
  stdfs::create_directories(path.parent_path());
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // bytes are on disk for the next call.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string text_of(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class FsTest : public ::testing::Test {
 protected:
  std::u16string w(const std::string& relative) const {
    return from_utf8((m_env.root() / relative).string());
  }
  std::string at(const std::string& relative) const { return (m_env.root() / relative).string(); }
  testing::TempEnv m_env;
};

TEST_F(FsTest, ResolveFallsBackToLetterCasePerComponent) {
  put(m_env.path("Lang/english.lng"), "e");
  put(m_env.path("Lang/Sub/\u00C4rger.txt"), "a");
  struct Case {
    std::string written;
    std::string resolved;
  };
  const Case cases[] = {
      {"Lang/english.lng", "Lang/english.lng"},
      {"LANG/ENGLISH.LNG", "Lang/english.lng"},
      {"lang/sub/\u00E4RGER.TXT", "Lang/Sub/\u00C4rger.txt"},  // beyond ASCII
      {"LANG/new.txt", "Lang/new.txt"},                        // a file still to be made
      {"LANG/Missing/ENGLISH.LNG", "Lang/Missing/ENGLISH.LNG"},  // nothing below a missing folder
      {"LANG/", "Lang/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(fs::resolve(w(c.written)), at(c.resolved));
  }
  EXPECT_TRUE(fs::exists(w("LANG/ENGLISH.LNG")));
  EXPECT_TRUE(fs::is_folder(w("lang/SUB")));
  EXPECT_FALSE(fs::is_folder(w("lang/english.lng")));
  fs::NativeFile file(w("LANG/SUB/\u00C4RGER.TXT"), fs::OpenMode::Read);
  ASSERT_TRUE(file.is_open());
  char c = 0;
  EXPECT_EQ(file.read(&c, 1), 1u);
  EXPECT_EQ(c, 'a');
}

TEST_F(FsTest, ResolveTakesTheSameNameEveryTime) {
  put(m_env.path("d/README"), "1");
  put(m_env.path("d/ReadMe"), "2");
  // Both names match "readme", and a folder is read in no fixed order, so the choice must not rest
  // on that order. README comes first by byte value: 'E' (0x45) is below 'e' (0x65).
  EXPECT_EQ(fs::resolve(w("d/readme")), at("d/README"));
}

TEST_F(FsTest, OpenModes) {
  std::u16string path = w("f.bin");
  EXPECT_FALSE(fs::NativeFile(path, fs::OpenMode::Read).is_open());
  {
    fs::NativeFile f(path, fs::OpenMode::CreateNew, 0600);
    ASSERT_TRUE(f.is_open());
    f.write("abc", 3);
  }
  EXPECT_EQ(stdfs::status(at("f.bin")).permissions(), stdfs::perms(0600));
  EXPECT_FALSE(fs::NativeFile(path, fs::OpenMode::CreateNew).is_open());  // exists
  {
    fs::NativeFile f(path, fs::OpenMode::Append);
    // Append starts at the end of the three bytes written above, before anything is written
    // through this object.
    EXPECT_EQ(f.position(), 3u);
    f.write("d", 1);
  }
  EXPECT_EQ(text_of(at("f.bin")), "abcd");
  { fs::NativeFile f(path, fs::OpenMode::WriteNew); }
  EXPECT_EQ(text_of(at("f.bin")), "");

  stdfs::create_symlink(at("f.bin"), at("link"));
  EXPECT_FALSE(fs::NativeFile(w("link"), fs::OpenMode::CreateNew).is_open());

  // Descriptors do not leak into started programs.
  fs::NativeFile kept(path, fs::OpenMode::Read);
  ASSERT_TRUE(kept.is_open());
  bool found_cloexec = false;
  for (const auto& entry : stdfs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // Each entry links to the real path of an open file, so the match works only while the temp
    // root has no symbolic link in its own path. The error code absorbs entries that cannot be
    // read.
    if (stdfs::read_symlink(entry.path(), ec) == at("f.bin")) {
      std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
      std::string key, value;
      while (info >> key >> value) {
        // The kernel prints flags in octal, hence base 8, and 02000000 is the O_CLOEXEC bit on
        // Linux: 02100000 & 02000000 is non-zero.
        if (key == "flags:") found_cloexec = (std::stoul(value, nullptr, 8) & 02000000) != 0;
      }
    }
  }
  EXPECT_TRUE(found_cloexec);
}

TEST_F(FsTest, ReplaceFileAndListFolder) {
  ASSERT_TRUE(fs::replace_file(w("r.txt"), "one", 0640));
  EXPECT_EQ(text_of(at("r.txt")), "one");
  EXPECT_EQ(stdfs::status(at("r.txt")).permissions(), stdfs::perms(0640));
  auto before = fs::stamp(w("r.txt"));
  ASSERT_TRUE(before);
  // R.TXT finds the existing r.txt, whose mode 0640 survives; the 0600 passed here does not
  // override it.
  ASSERT_TRUE(fs::replace_file(w("R.TXT"), "two!", 0600));
  EXPECT_EQ(text_of(at("r.txt")), "two!");
  EXPECT_EQ(stdfs::status(at("r.txt")).permissions(), stdfs::perms(0640));
  auto after = fs::stamp(w("r.txt"));
  ASSERT_TRUE(after);
  EXPECT_NE(*before, *after);
  EXPECT_FALSE(fs::stamp(w("R.TXT")));  // the cheap check takes the name as written

  ASSERT_TRUE(fs::make_folders(w("x/y/z"), 0700));
  EXPECT_TRUE(fs::is_folder(w("x/y/z")));
  auto entries = fs::list_folder(w(""));
  int files = 0, folders = 0;
  for (const fs::DirEntry& e : entries) {
    if (e.name == u"r.txt") {
      ++files;
      EXPECT_FALSE(e.is_folder);
    }
    if (e.name == u"x") {
      ++folders;
      EXPECT_TRUE(e.is_folder);
    }
    // The trailing dot lets r.txt itself pass and catches leftovers named after it with a further
    // suffix.
    EXPECT_TRUE(e.name.find(u"r.txt.") == std::u16string::npos) << "a temporary file was left";
  }
  EXPECT_EQ(files, 1);
  EXPECT_EQ(folders, 1);
  EXPECT_TRUE(fs::list_folder(w("nothing")).empty());
  EXPECT_TRUE(fs::remove_file(w("R.txt")));
  EXPECT_FALSE(fs::exists(w("r.txt")));
}

TEST_F(FsTest, HostFolders) {
  // A trailing slash is dropped from the result, while a relative value, as below, is ignored in
  // favour of the default.
  m_env.set("TMPDIR", at("tmp") + "/");
  EXPECT_EQ(host::temp_folder(), w("tmp"));
  m_env.set("TMPDIR", "relative");
  EXPECT_EQ(host::temp_folder(), u"/tmp");
  m_env.set("XDG_CONFIG_HOME", "not/absolute");
  EXPECT_EQ(host::config_home(), w("home") + u"/.config");
  m_env.unset("XDG_DATA_HOME");
  EXPECT_EQ(host::data_home(), w("home") + u"/.local/share");
  EXPECT_FALSE(host::executable_path().empty());
}

TEST_F(FsTest, RuntimeFolderMustBeOursAndPrivate) {
  std::u16string folder = host::runtime_folder();
  EXPECT_EQ(folder, w("run/teldora"));
  EXPECT_EQ(stdfs::status(at("run/teldora")).permissions(), stdfs::perms(0700));
  // Read access for group and others is enough to get an empty string instead of the folder.
  stdfs::permissions(at("run/teldora"), stdfs::perms(0755));
  EXPECT_EQ(host::runtime_folder(), u"");
  stdfs::remove(at("run/teldora"));
  stdfs::create_directories(at("elsewhere"));
  // The target gets the right mode, so that the link alone can be the reason for the refusal.
  stdfs::permissions(at("elsewhere"), stdfs::perms(0700));
  stdfs::create_directory_symlink(at("elsewhere"), at("run/teldora"));
  EXPECT_EQ(host::runtime_folder(), u"");  // a link is not the folder

  m_env.unset("XDG_RUNTIME_DIR");
  std::u16string fallback = host::runtime_folder();
  // The user id in the name keeps users apart in the shared /tmp.
  EXPECT_EQ(fallback, u"/tmp/teldora-" + from_utf8(std::to_string(::getuid())));
}

}  // namespace
}  // namespace teldora
