// The book's index lock held by another process, and temporary files that
// killed writers left behind.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "model/contact_store.h"
#include "model/contact_store_listener.h"
#include "model_fixture.h"
#include "platform/clock.h"
#include "platform/fs.h"

namespace teldora::test {
namespace {

namespace stdfs = std::filesystem;

// A child process that holds flock on path until the object goes.
class LockHolder {
 public:
  // Returns only once the child holds the lock or has failed, so a test can rely on ok() straight
  // away. The child reports success with one byte through the pipe.
  explicit LockHolder(const std::string& path) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    m_pid = ::fork();
    if (m_pid == 0) {
      int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
      // _exit ends the child without running the exit handlers and buffers it inherited from the
      // test program. Its end of the pipe closes with it, which tells the parent of the failure.
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      (void)!::write(ready[1], "x", 1);
      // The child must never return into the test code. It sleeps with the descriptor open, which
      // keeps the lock.
      for (;;) ::pause();
    }
    char c = 0;
    ::close(ready[1]);
    m_ok = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
  }
  // The kernel drops the lock when the child dies, and waitpid makes sure that has happened before
  // the destructor returns. The check matters because kill with -1, the value m_pid starts with,
  // would signal every process it may reach.
  ~LockHolder() {
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  bool ok() const { return m_ok; }

 private:
  pid_t m_pid = -1;
  bool m_ok = false;
};

// Gives each test a card folder with one contact and an empty place for books. Both are also
// cleared in SetUp, in case an earlier run was stopped before TearDown.
class BookTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir = temp_path("lock-vdir");
    books = temp_path("lock-books");
    stdfs::remove_all(dir);
    stdfs::remove_all(books);
    stdfs::create_directories(dir);
    write_file(dir + "/a.vcf", card("uid-a", "Ann", "A"));
  }
  void TearDown() override {
    stdfs::remove_all(dir);
    stdfs::remove_all(books);
  }
  // Each call makes a new store over the same two folders, like a restart of the program.
  std::unique_ptr<ContactStore> open_store() {
    return std::make_unique<ContactStore>(make_posix_contact_folder(from_utf8(dir), from_utf8(books)), quiet);
  }
  // canonical() throws for a missing path, so dir must exist when this is called.
  std::string book() { return books + "/" + to_utf8(book_key(from_utf8(stdfs::canonical(dir).string()))); }
  std::string dir, books;
  QuietStoreListener quiet;
};

TEST_F(BookTest, AHeldIndexLockIsWaitedForABoundedTimeAndNamed) {
  std::vector<Contact> all;
  open_store()->load_all(all);  // makes the book
  const std::string lock_path = book() + "/contact-ids.lock";
  LockHolder holder(lock_path);
  ASSERT_TRUE(holder.ok());
  auto store = open_store();
  const uint32_t start = tick_count();
  store->load_all(all);
  // Unsigned subtraction stays right even if the tick counter wraps between the two readings.
  const uint32_t waited = tick_count() - start;
  EXPECT_GE(waited, 1000u);
  EXPECT_LT(waited, 30000u);
  // No identifiers rather than made-up ones, and a reason naming the file.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].id, 0u);
  EXPECT_NE(store->index_error().find(lock_path), std::string::npos) << store->index_error();
}

TEST(FileLock, GivesUpAfterItsWaitAndTakesAFreeLock) {
  const std::string path = temp_path("plain.lock");
  {
    LockHolder holder(path);
    ASSERT_TRUE(holder.ok());
    // The third argument bounds the wait, so the attempt fails while the holder lives. At the end
    // of the block the holder is gone, and the same call succeeds below.
    fs::FileLock lock(from_utf8(path), 0600, 200);
    EXPECT_FALSE(lock.locked());
    EXPECT_NE(lock.error().find(path), std::string::npos) << lock.error();
  }
  fs::FileLock lock(from_utf8(path), 0600, 200);
  EXPECT_TRUE(lock.locked());
  std::remove(path.c_str());
}

TEST_F(BookTest, StaleTemporaryFilesOfOurWritersAreSwept) {
  std::vector<Contact> all;
  open_store()->load_all(all);  // makes the book
  struct Planted {
    std::string path;
    bool old;
    bool locked;
    bool swept;
  };
  const std::vector<Planted> planted = {
      {dir + "/b.vcf.tmp-Ab12Cd", true, false, true},
      {dir + "/B.VCF.tmp-zzzzzz", true, false, true},
      {dir + "/c.vcf.tmp-xY9a0b", false, false, false},  // a writer may still be at it
      {dir + "/d.vcf.tmp-qqqqqq", true, true, false},    // its writer is alive
      {dir + "/notes.txt.tmp-abcdef", true, false, false},  // not a card's: someone else's
      {dir + "/e.vcf.tmp-abc", true, false, false},         // not our pattern
      {book() + "/contact-ids.tmp-K2k2K2", true, false, true},
      {book() + "/favorites.dat.tmp-m3m3m3", true, false, true},
  };
  std::vector<std::unique_ptr<LockHolder>> holders;
  for (const Planted& p : planted) {
    write_file(p.path, "BEGIN:VCARD\r\n");
    if (p.old) {
      // Backdated by 120 seconds, after the write, which would otherwise renew the time. Locking
      // the file later leaves the time alone, so d.vcf's file is old and only its lock keeps it.
      const struct timespec times[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
      ::utimensat(AT_FDCWD, p.path.c_str(), times, 0);
    }
    if (p.locked) holders.push_back(std::make_unique<LockHolder>(p.path));
  }
  open_store()->load_all(all);
  for (const Planted& p : planted) EXPECT_EQ(stdfs::exists(p.path), !p.swept) << p.path;
  // The sweep must leave real cards alone.
  EXPECT_TRUE(stdfs::exists(dir + "/a.vcf"));
}

}  // namespace
}  // namespace teldora::test
