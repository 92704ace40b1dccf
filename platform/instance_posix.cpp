/*
 * Passes text from one process to an already running instance over a Unix socket, and offers a
 * lock file as a mutex between processes. start_instance_server binds a socket named after the
 * instance and gives it to a SocketServer, whose single thread accepts, reads and calls the
 * handler. send_to_running_instance connects to the same path, sends one message and waits for the
 * one-byte answer, all against one deadline. Both sides must agree on the path, the header layout
 * and kMaxBytes.
 */
#include "platform/instance.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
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
constexpr size_t kHeaderBytes = 12;
constexpr uint32_t kMaxBytes = 1 << 20;
// Clients served at once; further connections wait in the backlog.
constexpr size_t kMaxClients = 32;

using Clock = std::chrono::steady_clock;

std::string folder_path(const std::u16string& folder) {
  if (!folder.empty()) return to_utf8(folder);
  return to_utf8(host::runtime_folder());
}

// Rounds down and stops at 0, because poll takes a negative time-out as waiting without limit.
int ms_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() <= 0 ? 0 : int(left.count());
}

// Waits for events on fd until the deadline; false when it passed or on
// error.
bool io_wait(int fd, short events, Clock::time_point deadline) {
  pollfd p{fd, events, 0};
  for (;;) {
    // Recomputed on each turn, so signals cannot stretch the wait. A passed deadline still polls
    // once with 0 and finds a descriptor that is ready now.
    int r = poll(&p, 1, ms_until(deadline));
    // Also reached on a hang-up or error, which the following send or recv then reports.
    if (r > 0) return true;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

enum class Io { Done, TimedOut, Closed };

// Loops over partial sends, polling before each. The send itself does not block, so the deadline
// holds even if readiness has gone by then. A failing poll also comes back as TimedOut.
Io write_all(int fd, const void* data, size_t size, Clock::time_point deadline) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    if (!io_wait(fd, POLLOUT, deadline)) return Io::TimedOut;
    ssize_t n = send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return Io::Closed;
    p += n;
    size -= size_t(n);
  }
  return Io::Done;
}

Io read_all(int fd, void* data, size_t size, Clock::time_point deadline) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    if (!io_wait(fd, POLLIN, deadline)) return Io::TimedOut;
    ssize_t n = recv(fd, p, size, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return Io::Closed;
    p += n;
    size -= size_t(n);
  }
  return Io::Done;
}

bool make_address(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // Leaves room for the NUL: with Linux's 108-byte sun_path, 107 bytes fit and 108 are refused.
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Owns fd. A flock lock belongs to the open file description, so two of these opened on the same
// file exclude each other even within one process.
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

// One accepted connection, read a piece at a time as its bytes arrive.
struct Client {
  // Has no closing destructor, so a Client can be moved; serve() and ~SocketServer() close it.
  int fd = -1;
  // Set once at accept and not extended as bytes arrive, so a slow trickle ends too.
  Clock::time_point deadline;
  std::vector<unsigned char> bytes;  // what has come so far
  size_t wanted = kHeaderBytes;      // the whole message, once the header is in
};

class SocketServer : public InstanceServer {
 public:
  SocketServer(int listen_fd, std::string path, Handler handler)
      : m_fd(listen_fd), m_path(std::move(path)), m_handler(std::move(handler)) {
    if (pipe2(m_stop, O_CLOEXEC) != 0) m_stop[0] = m_stop[1] = -1;
    m_thread = std::thread([this] { serve(); });
  }
  // The byte wakes the poll. The join must come before the closes, because until then the thread
  // uses the descriptors and m_clients. Clients still connected get no answer.
  ~SocketServer() override {
    if (m_stop[1] >= 0) {
      char c = 'q';
      (void)!write(m_stop[1], &c, 1);
    }
    m_thread.join();
    for (Client& c : m_clients) close(c.fd);
    close(m_fd);
    unlink(m_path.c_str());
    if (m_stop[0] >= 0) close(m_stop[0]);
    if (m_stop[1] >= 0) close(m_stop[1]);
  }
  uint32_t refused() const override { return m_refused.load(); }

 private:
  // One poll over the stop pipe, the listening socket and every client;
  // nothing here blocks on any one peer.
  void serve() {
    std::vector<pollfd> polled;
    for (;;) {
      polled.clear();
      polled.push_back({m_stop[0], POLLIN, 0});
      // At kMaxClients the events are 0, so waiting connections do not wake the poll; the slot
      // stays, keeping clients at index 2 onwards.
      polled.push_back({m_fd, short(m_clients.size() < kMaxClients ? POLLIN : 0), 0});
      int timeout = -1;
      for (const Client& c : m_clients) {
        polled.push_back({c.fd, POLLIN, 0});
        const int left = ms_until(c.deadline);
        if (timeout < 0 || left < timeout) timeout = left;
      }
      int r = poll(polled.data(), nfds_t(polled.size()), timeout);
      if (r < 0 && errno != EINTR) return;
      if (r > 0 && (polled[0].revents & POLLIN)) return;
      // Clients first, by their poll slots, before accepting changes the list.
      size_t kept = 0;
      for (size_t i = 0; i < m_clients.size(); ++i) {
        Client& c = m_clients[i];
        // After a time-out or a signal no client is read, but the deadlines are still checked.
        const short events = r > 0 ? polled[2 + i].revents : 0;
        bool done = false;
        if (events) done = take_bytes(c);
        if (!done && Clock::now() >= c.deadline) {
          ++m_refused;
          done = true;
        }
        if (done) {
          close(c.fd);
        } else {
          // Closes gaps in order: if client 1 of 0, 1, 2 is done, client 2 moves to slot 1, kept
          // ends at 2 and resize drops the last slot.
          if (kept != i) m_clients[kept] = std::move(c);
          ++kept;
        }
      }
      m_clients.resize(kept);
      if (r > 0 && (polled[1].revents & POLLIN)) accept_client();
    }
  }

  void accept_client() {
    int fd = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
        !instance_peer_allowed(cred.uid, host::user_id())) {
      ++m_refused;
      close(fd);
      return;
    }
    Client c;
    c.fd = fd;
    c.deadline = Clock::now() + std::chrono::milliseconds(kClientDeadlineMs);
    m_clients.push_back(std::move(c));
  }

  // Reads what the client has sent without waiting; true when the client is
  // finished with (its message delivered, or refused).
  bool take_bytes(Client& c) {
    for (;;) {
      unsigned char chunk[4096];
      // Never asks for more than the message lacks. Reading therefore stops at exactly 12 bytes,
      // where the header is checked, and room is never 0, since a whole message has already
      // returned.
      const size_t room = std::min(sizeof chunk, c.wanted - c.bytes.size());
      ssize_t n = recv(c.fd, chunk, room, MSG_DONTWAIT);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return false;
      if (n <= 0) {
        ++m_refused;  // gone, or an error, before the message was whole
        return true;
      }
      c.bytes.insert(c.bytes.end(), chunk, chunk + n);
      if (c.bytes.size() >= 4 && std::memcmp(c.bytes.data(), kMagic, 4) != 0) {
        ++m_refused;
        return true;
      }
      if (c.bytes.size() == kHeaderBytes && c.wanted == kHeaderBytes) {
        uint32_t count;
        // In the machine's own byte order, as the sender wrote it; both ends of a Unix socket are
        // on one machine.
        std::memcpy(&count, c.bytes.data() + 8, 4);
        if (count > kMaxBytes || count % 2 != 0) {
          ++m_refused;
          return true;
        }
        // Two UTF-16 units make 12 + 4 = 16. A count of 0 leaves 12, so the test below delivers an
        // empty text at once.
        c.wanted = kHeaderBytes + count;
      }
      if (c.bytes.size() == c.wanted) {
        deliver(c);
        return true;
      }
    }
  }

  // Runs the handler on the serving thread, so no other client is served until it returns. The
  // handler must not destroy the server, whose destructor joins this same thread.
  void deliver(const Client& c) {
    uint32_t tag;
    std::memcpy(&tag, c.bytes.data() + 4, 4);
    const unsigned char* raw = c.bytes.data() + kHeaderBytes;
    std::u16string text((c.wanted - kHeaderBytes) / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = char16_t(raw[2 * i] | (raw[2 * i + 1] << 8));
    m_handler(tag, std::move(text));
    // One byte into a socket nobody has written to yet always fits; a
    // client that has gone simply misses it.
    const char ack = 'K';
    (void)!send(c.fd, &ack, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  }

  int m_fd;
  std::string m_path;
  Handler m_handler;
  int m_stop[2] = {-1, -1};
  std::atomic<uint32_t> m_refused{0};
  std::vector<Client> m_clients;  // the serving thread's own
  std::thread m_thread;
};

std::string seconds_text(int ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", ms / 1000.0);
  return text;
}

// Connects without blocking; a listening instance whose backlog is full is
// retried until the deadline. Returns the connected socket or -1 with the
// result filled in.
int connect_by(const sockaddr_un& addr, Clock::time_point deadline, HandOverResult& result) {
  for (;;) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
      result.status = HandOverStatus::NotRunning;
      return -1;
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0) return fd;
    const int error = errno;
    close(fd);
    // No socket file, a file nobody listens on, or a path through something that is not a folder.
    if (error == ENOENT || error == ECONNREFUSED || error == ENOTDIR) {
      result.status = HandOverStatus::NotRunning;
      return -1;
    }
    if (error != EAGAIN && error != EINTR) {
      result.status = HandOverStatus::Failed;
      result.reason = std::string("cannot reach the running instance: ") + std::strerror(error);
      return -1;
    }
    // Tested after the attempt, so even a time-out of 0 tries once.
    if (Clock::now() >= deadline) {
      result.status = HandOverStatus::Failed;
      result.reason = "the running instance accepted no connection";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

// Opens the lock file without locking it; the caller locks with wait_owned(). The file is left in
// place on purpose of the lock: were it removed, one process could hold the old file while another
// locked a new one.
std::unique_ptr<InstanceMutex> create_instance_mutex(const std::u16string& name,
                                                     const std::u16string& folder) {
  const std::string dir = folder_path(folder);
  if (dir.empty()) return nullptr;
  const std::string path = dir + "/" + to_utf8(name) + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return nullptr;
  return std::make_unique<LockFileMutex>(fd);
}

HandOverResult send_to_running_instance(const std::u16string& name, uint32_t tag,
                                        const std::u16string& data, const std::u16string& folder,
                                        int timeout_ms) {
  HandOverResult result;
  const std::string dir = folder_path(folder);
  sockaddr_un addr;
  // Without a folder or with a name too long for a socket, no instance can
  // listen either.
  if (dir.empty() || !make_address(dir + "/" + to_utf8(name), addr)) return result;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  int fd = connect_by(addr, deadline, result);
  if (fd < 0) return result;
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0) result.peer_id = cred.pid;
  const std::string who = "the running instance (process " + std::to_string(result.peer_id) + ")";

  // Checked after connecting, so that the reason can name the process.
  if (data.size() > kMaxBytes / 2) {
    close(fd);
    result.status = HandOverStatus::Failed;
    result.reason = "the command line is too long to hand to " + who;
    return result;
  }
  std::vector<unsigned char> message(kHeaderBytes + data.size() * 2);
  std::memcpy(message.data(), kMagic, 4);
  // For tag 7 and "A" the count is 2 and the message 14 bytes, ending in 0x41 0x00.
  const uint32_t header[2] = {tag, uint32_t(data.size() * 2)};
  std::memcpy(message.data() + 4, header, 8);
  for (size_t i = 0; i < data.size(); ++i) {
    message[kHeaderBytes + 2 * i] = static_cast<unsigned char>(data[i] & 0xFF);
    message[kHeaderBytes + 2 * i + 1] = static_cast<unsigned char>(data[i] >> 8);
  }
  char ack = 0;
  Io io = write_all(fd, message.data(), message.size(), deadline);
  // The server answers after its handler returns, so the deadline covers the handler's time too.
  if (io == Io::Done) io = read_all(fd, &ack, 1, deadline);
  close(fd);
  if (io == Io::Done && ack == 'K') {
    result.status = HandOverStatus::Delivered;
  } else {
    result.status = HandOverStatus::Failed;
    result.reason = io == Io::TimedOut
                        ? who + " did not take the command line within " + seconds_text(timeout_ms)
                        : who + " closed the connection without taking the command line";
  }
  return result;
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
    // A full backlog (EAGAIN) is a live one too.
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // A probe that connects closes without sending, which the live instance counts as one refused
    // client.
    const bool live =
        probe >= 0 && (connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ||
                       errno == EAGAIN);
    if (probe >= 0) close(probe);
    struct stat st{};
    // lstat does not follow links, so unlink is reached only when the path itself is a socket; an
    // ordinary file there stays and the start fails.
    if (live || lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) ||
        unlink(path.c_str()) != 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      close(fd);
      return nullptr;
    }
  }
  if (listen(fd, 8) != 0) {
    close(fd);
    // The socket file is this call's own by now, so it goes too; after success the SocketServer
    // removes it.
    unlink(path.c_str());
    return nullptr;
  }
  return std::make_unique<SocketServer>(fd, path, std::move(on_data));
}

}  // namespace teldora
