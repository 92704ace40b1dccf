#include "platform/instance.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/utf.h"

namespace teldora {

namespace {

// A hand-over on the socket: "TLD1", tag (u32), byte count (u32), UTF-16LE
// bytes; answered with one byte 'K' once queued.
constexpr char kMagic[4] = {'T', 'L', 'D', '1'};
constexpr uint32_t kMaxBytes = 1 << 20;
constexpr int kIoTimeoutMs = 5000;

std::string folder_path(const std::u16string& folder) {
  if (!folder.empty()) return to_utf8(folder);
  return to_utf8(host::runtime_folder());
}

bool io_wait(int fd, short events) {
  pollfd p{fd, events, 0};
  for (;;) {
    int r = poll(&p, 1, kIoTimeoutMs);
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

bool write_all(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    if (!io_wait(fd, POLLOUT)) return false;
    ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool read_all(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    if (!io_wait(fd, POLLIN)) return false;
    ssize_t n = recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool make_address(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

class LockFileMutex : public InstanceMutex {
 public:
  explicit LockFileMutex(int fd) : m_fd(fd) {}
  ~LockFileMutex() override { close(m_fd); }
  void wait_owned() override {
    while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  void release() override { flock(m_fd, LOCK_UN); }

 private:
  int m_fd;
};

class SocketServer : public InstanceServer {
 public:
  SocketServer(int listen_fd, std::string path, Handler handler)
      : m_fd(listen_fd), m_path(std::move(path)), m_handler(std::move(handler)) {
    if (pipe2(m_stop, O_CLOEXEC) != 0) m_stop[0] = m_stop[1] = -1;
    m_thread = std::thread([this] { serve(); });
  }
  ~SocketServer() override {
    if (m_stop[1] >= 0) {
      char c = 'q';
      (void)!write(m_stop[1], &c, 1);
    }
    m_thread.join();
    close(m_fd);
    unlink(m_path.c_str());
    if (m_stop[0] >= 0) close(m_stop[0]);
    if (m_stop[1] >= 0) close(m_stop[1]);
  }
  uint32_t refused() const override { return m_refused.load(); }

 private:
  void serve() {
    for (;;) {
      pollfd p[2] = {{m_fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
      int r = poll(p, m_stop[0] >= 0 ? 2 : 1, -1);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 || (p[1].revents & POLLIN)) return;
      if (!(p[0].revents & POLLIN)) continue;
      int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      if (!handle(client)) ++m_refused;
      close(client);
    }
  }

  bool handle(int client) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(client, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
        !instance_peer_allowed(cred.uid, host::user_id()))
      return false;
    char magic[4];
    uint32_t header[2];
    if (!read_all(client, magic, 4) || std::memcmp(magic, kMagic, 4) != 0) return false;
    if (!read_all(client, header, sizeof header)) return false;
    const uint32_t bytes = header[1];
    if (bytes > kMaxBytes || bytes % 2 != 0) return false;
    std::vector<unsigned char> raw(bytes);
    if (bytes && !read_all(client, raw.data(), bytes)) return false;
    std::u16string text(bytes / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = char16_t(raw[2 * i] | (raw[2 * i + 1] << 8));
    m_handler(header[0], std::move(text));
    const char ack = 'K';
    write_all(client, &ack, 1);
    return true;
  }

  int m_fd;
  std::string m_path;
  Handler m_handler;
  int m_stop[2] = {-1, -1};
  std::atomic<uint32_t> m_refused{0};
  std::thread m_thread;
};

}  // namespace

std::unique_ptr<InstanceMutex> create_instance_mutex(const std::u16string& name,
                                                     const std::u16string& folder) {
  const std::string dir = folder_path(folder);
  if (dir.empty()) return nullptr;
  const std::string path = dir + "/" + to_utf8(name) + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  return std::make_unique<LockFileMutex>(fd);
}

bool send_to_running_instance(const std::u16string& name, uint32_t tag, const std::u16string& data,
                              InstancePeer* peer, const std::u16string& folder) {
  const std::string dir = folder_path(folder);
  sockaddr_un addr;
  if (dir.empty() || !make_address(dir + "/" + to_utf8(name), addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (ok && peer) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0) peer->id = cred.pid;
  }
  if (ok) {
    std::vector<unsigned char> message(4 + 8 + data.size() * 2);
    std::memcpy(message.data(), kMagic, 4);
    const uint32_t header[2] = {tag, uint32_t(data.size() * 2)};
    std::memcpy(message.data() + 4, header, 8);
    for (size_t i = 0; i < data.size(); ++i) {
      message[12 + 2 * i] = static_cast<unsigned char>(data[i] & 0xFF);
      message[12 + 2 * i + 1] = static_cast<unsigned char>(data[i] >> 8);
    }
    char ack = 0;
    ok = write_all(fd, message.data(), message.size()) && read_all(fd, &ack, 1) && ack == 'K';
  }
  close(fd);
  return ok;
}

std::unique_ptr<InstanceServer> start_instance_server(const std::u16string& name,
                                                      InstanceServer::Handler on_data,
                                                      const std::u16string& folder) {
  const std::string dir = folder_path(folder);
  sockaddr_un addr;
  const std::string path = dir + "/" + to_utf8(name);
  if (dir.empty() || !make_address(path, addr)) return nullptr;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // A socket nobody answers on was left by an instance that died; a live
    // one belongs to a running instance and is kept.
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool live =
        probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (probe >= 0) close(probe);
    struct stat st{};
    if (live || lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) ||
        unlink(path.c_str()) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd);
      return nullptr;
    }
  }
  if (listen(fd, 8) != 0) {
    close(fd);
    unlink(path.c_str());
    return nullptr;
  }
  return std::make_unique<SocketServer>(fd, path, std::move(on_data));
}

}  // namespace teldora
