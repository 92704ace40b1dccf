// The single-instance lock and the hand-over socket, across real processes.

#include "platform/instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/utf.h"
#include "tests/support/temp_env.h"
#include "tests/support/unix_socket.h"

namespace teldora {
namespace {

struct Received {
  std::mutex lock;
  std::vector<std::pair<uint32_t, std::u16string>> items;
  InstanceServer::Handler handler() {
    return [this](uint32_t tag, std::u16string data) {
      std::lock_guard<std::mutex> g(lock);
      items.emplace_back(tag, std::move(data));
    };
  }
};

// The path of a socket named name in the test's runtime folder (created).
std::string socket_path(const testing::TempEnv& env, const std::string& name) {
  const std::string folder = env.path("run/teldora").string();
  mkdir(folder.c_str(), 0700);
  return folder + "/" + name;
}

using testing::connect_to;

int listen_at(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A hand-over message as the protocol has it, with a byte count of its own
// choosing (the text itself is not sent).
std::string header(const char magic[4], uint32_t tag, uint32_t byte_count) {
  std::string h(magic, 4);
  h.append(reinterpret_cast<const char*>(&tag), 4);
  h.append(reinterpret_cast<const char*>(&byte_count), 4);
  return h;
}

// Waits (at most 10 s) for the peer to close fd; true when it closed without
// answering anything.
bool closed_without_answer(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 10000) != 1) return false;
  char c;
  return recv(fd, &c, 1, 0) == 0;
}

// A client of this user that connects to the instance's socket and sends a
// well-formed message one byte every gap, as a stuck or hostile program
// might. It notes whether the instance hung up on it before it was done.
class SlowClient {
 public:
  SlowClient(const std::string& path, std::chrono::milliseconds gap) : m_fd(connect_to(path)) {
    if (pipe(m_stop) != 0) m_stop[0] = m_stop[1] = -1;
    m_message = header("TLD1", 0, 200) + std::string(200, 'x');
    if (m_fd >= 0) m_thread = std::thread([this, gap] { run(gap); });
  }
  ~SlowClient() {
    if (m_stop[1] >= 0) (void)!write(m_stop[1], "q", 1);
    if (m_thread.joinable()) m_thread.join();
    for (int fd : {m_fd, m_stop[0], m_stop[1]})
      if (fd >= 0) close(fd);
  }
  bool connected() const { return m_fd >= 0; }
  // Waits for the client to end (hung up on, or stopped); true when the
  // instance hung up on it.
  bool dropped() {
    if (m_thread.joinable()) m_thread.join();
    return m_dropped;
  }

 private:
  // Trickles the first bytes only (so that a server that never hangs up
  // ends the test in bounded time), then waits a while to be hung up on.
  void run(std::chrono::milliseconds gap) {
    constexpr size_t kTrickled = 8;
    for (size_t i = 0; i < kTrickled; ++i) {
      if (send(m_fd, &m_message[i], 1, MSG_NOSIGNAL) != 1) {
        m_dropped = true;
        return;
      }
      pollfd p[2] = {{m_fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
      const int wait_ms = i + 1 < kTrickled ? int(gap.count()) : 10000;
      if (poll(p, 2, wait_ms) <= 0) continue;
      if (p[1].revents) return;
      char c;
      m_dropped = recv(m_fd, &c, 1, 0) <= 0;
      return;
    }
  }

  int m_fd;
  int m_stop[2] = {-1, -1};
  std::string m_message;
  std::atomic<bool> m_dropped{false};
  std::thread m_thread;
};

TEST(Instance, HandsOverTagAndTextExactly) {
  testing::TempEnv env;
  Received got;
  auto server = start_instance_server(u"VeneerClass_Test", got.handler());
  ASSERT_TRUE(server);
  // Non-ASCII and an empty text both arrive as sent.
  const std::u16string texts[] = {u"open:+49 30 1234", u"", u"Zoë Ωμέγα Жук \U0001F600"};
  for (const auto& t : texts) {
    const HandOverResult sent = send_to_running_instance(u"VeneerClass_Test", 0, t);
    EXPECT_EQ(sent.status, HandOverStatus::Delivered) << sent.reason;
    EXPECT_EQ(sent.peer_id, getpid());
  }
  ASSERT_EQ(got.items.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(got.items[i].second, texts[i]);
}

TEST(Instance, NoServerMeansNotFound) {
  testing::TempEnv env;
  EXPECT_EQ(send_to_running_instance(u"VeneerClass_Nobody", 0, u"x").status,
            HandOverStatus::NotRunning);
}

TEST(Instance, StaleSocketIsReplaced) {
  testing::TempEnv env;
  // A socket file nobody listens on, as a crashed instance leaves it.
  const std::string path = env.path("run/teldora/VeneerClass_Test").string();
  ASSERT_EQ(system(("mkdir -p -m 0700 " + env.path("run/teldora").string()).c_str()), 0);
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(fd);
  EXPECT_EQ(send_to_running_instance(u"VeneerClass_Test", 0, u"x").status,
            HandOverStatus::NotRunning);
  Received got;
  auto server = start_instance_server(u"VeneerClass_Test", got.handler());
  ASSERT_TRUE(server);
  EXPECT_EQ(send_to_running_instance(u"VeneerClass_Test", 0, u"after").status,
            HandOverStatus::Delivered);
  ASSERT_EQ(got.items.size(), 1u);
  EXPECT_EQ(got.items[0].second, u"after");
}

TEST(Instance, LiveServerIsNotTakenOver) {
  testing::TempEnv env;
  Received got;
  auto first = start_instance_server(u"VeneerClass_Test", got.handler());
  ASSERT_TRUE(first);
  EXPECT_FALSE(start_instance_server(u"VeneerClass_Test", got.handler()));
  EXPECT_EQ(send_to_running_instance(u"VeneerClass_Test", 0, u"still first").status,
            HandOverStatus::Delivered);
}

TEST(Instance, ASlowClientHoldsUpNobody) {
  testing::TempEnv env;
  Received got;
  auto server = start_instance_server(u"VeneerClass_Test", got.handler());
  ASSERT_TRUE(server);
  // Connected first and trickling a byte every 3 s, it keeps a server that
  // reads one client at a time busy for as long as it likes.
  SlowClient slow(socket_path(env, "VeneerClass_Test"), std::chrono::milliseconds(3000));
  ASSERT_TRUE(slow.connected());
  const HandOverResult sent = send_to_running_instance(u"VeneerClass_Test", 0, u"second start");
  EXPECT_EQ(sent.status, HandOverStatus::Delivered) << sent.reason;
  {
    std::lock_guard<std::mutex> g(got.lock);
    ASSERT_EQ(got.items.size(), 1u);
    EXPECT_EQ(got.items[0].second, u"second start");
  }
  // The slow one is hung up on at its deadline, long before its last byte.
  EXPECT_TRUE(slow.dropped());
  EXPECT_EQ(server->refused(), 1u);
}

TEST(Instance, BadMessagesAreRefusedAtOnce) {
  testing::TempEnv env;
  Received got;
  auto server = start_instance_server(u"VeneerClass_Test", got.handler());
  ASSERT_TRUE(server);
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"another protocol", header("HTTP", 0, 2)},
      {"a text beyond the size cap", header("TLD1", 0, 0x7FFFFFFE)},
      {"half a character", header("TLD1", 0, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int fd = connect_to(socket_path(env, "VeneerClass_Test"));
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), ssize_t(c.bytes.size()));
    EXPECT_TRUE(closed_without_answer(fd));
    close(fd);
  }
  EXPECT_EQ(server->refused(), 3u);
  EXPECT_TRUE(got.items.empty());
}

TEST(Instance, AnInstanceThatDoesNotAnswerIsAFailureNotAbsence) {
  testing::TempEnv env;
  const std::string path = socket_path(env, "VeneerClass_Test");
  const struct {
    const char* name;
    bool hang_up;  // accept, then close without answering; else never accept
  } cases[] = {{"never accepts", false}, {"hangs up", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Someone listens, so an instance runs; it just never takes the text.
    unlink(path.c_str());
    int listener = listen_at(path);
    ASSERT_GE(listener, 0);
    std::thread peer;
    if (c.hang_up) peer = std::thread([listener] { close(accept(listener, nullptr, nullptr)); });
    const HandOverResult sent = send_to_running_instance(u"VeneerClass_Test", 0, u"x", {}, 300);
    if (peer.joinable()) peer.join();
    EXPECT_EQ(sent.status, HandOverStatus::Failed);
    EXPECT_FALSE(sent.reason.empty());
    EXPECT_EQ(sent.peer_id, getpid());
    close(listener);
  }
}

TEST(Instance, MutexMakesASecondProcessWait) {
  testing::TempEnv env;
  auto mutex = create_instance_mutex(u"VeneerClass_Test");
  ASSERT_TRUE(mutex);
  mutex->wait_owned();
  int pipe_fd[2];
  ASSERT_EQ(pipe(pipe_fd), 0);
  pid_t child = fork();
  if (child == 0) {
    auto other = create_instance_mutex(u"VeneerClass_Test");
    if (!other) _exit(2);
    other->wait_owned();
    char c = 'x';
    _exit(write(pipe_fd[1], &c, 1) == 1 ? 0 : 3);
  }
  close(pipe_fd[1]);
  // The child cannot own the mutex while this process holds it.
  pollfd p{pipe_fd[0], POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, 300), 0);
  mutex->release();
  EXPECT_EQ(poll(&p, 1, 5000), 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(pipe_fd[0]);
}

TEST(Instance, PeerOfAnotherUserIsRefused) {
  EXPECT_TRUE(instance_peer_allowed(1000, 1000));
  EXPECT_FALSE(instance_peer_allowed(0, 1000));
  EXPECT_FALSE(instance_peer_allowed(1001, 1000));
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a peer of another user";
  testing::TempEnv env;
  // A folder anyone may enter, so that the other user reaches the socket and
  // only the peer check stands between it and the instance.
  const std::string open_folder = env.path("open").string();
  ASSERT_EQ(mkdir(open_folder.c_str(), 0777), 0);
  chmod(open_folder.c_str(), 0777);
  chmod(env.root().c_str(), 0755);
  Received got;
  auto server = start_instance_server(u"VeneerClass_Test", got.handler(), from_utf8(open_folder));
  ASSERT_TRUE(server);
  chmod((open_folder + "/VeneerClass_Test").c_str(), 0777);
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(5);
    const bool sent = send_to_running_instance(u"VeneerClass_Test", 0, u"intruder",
                                               from_utf8(open_folder))
                          .status == HandOverStatus::Delivered;
    _exit(sent ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 5) << "could not become another user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's hand-over was accepted";
  for (int i = 0; i < 100 && server->refused() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(server->refused(), 1u);
  EXPECT_TRUE(got.items.empty());
}

}  // namespace
}  // namespace teldora
