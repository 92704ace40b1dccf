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

TEST(Instance, HandsOverTagAndTextExactly) {
  testing::TempEnv env;
  Received got;
  auto server = start_instance_server(u"VeneerClass_Test", got.handler());
  ASSERT_TRUE(server);
  // Non-ASCII and an empty text both arrive as sent.
  const std::u16string texts[] = {u"open:+49 30 1234", u"", u"Zoë Ωμέγα Жук \U0001F600"};
  InstancePeer peer;
  for (const auto& t : texts) EXPECT_TRUE(send_to_running_instance(u"VeneerClass_Test", 0, t, &peer));
  EXPECT_EQ(peer.id, getpid());
  ASSERT_EQ(got.items.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(got.items[i].second, texts[i]);
}

TEST(Instance, NoServerMeansNotFound) {
  testing::TempEnv env;
  EXPECT_FALSE(send_to_running_instance(u"VeneerClass_Nobody", 0, u"x"));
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
  EXPECT_FALSE(send_to_running_instance(u"VeneerClass_Test", 0, u"x"));
  Received got;
  auto server = start_instance_server(u"VeneerClass_Test", got.handler());
  ASSERT_TRUE(server);
  EXPECT_TRUE(send_to_running_instance(u"VeneerClass_Test", 0, u"after"));
  ASSERT_EQ(got.items.size(), 1u);
  EXPECT_EQ(got.items[0].second, u"after");
}

TEST(Instance, LiveServerIsNotTakenOver) {
  testing::TempEnv env;
  Received got;
  auto first = start_instance_server(u"VeneerClass_Test", got.handler());
  ASSERT_TRUE(first);
  EXPECT_FALSE(start_instance_server(u"VeneerClass_Test", got.handler()));
  EXPECT_TRUE(send_to_running_instance(u"VeneerClass_Test", 0, u"still first"));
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
    const bool sent = send_to_running_instance(u"VeneerClass_Test", 0, u"intruder", nullptr,
                                               from_utf8(open_folder));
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
