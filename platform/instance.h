#pragma once
// The single-instance guard and the hand-over of command lines to the running
// instance.
//
// The named mutex is an advisory lock on the file NAME.lock and the window
// search is a Unix-domain socket NAME, both in the user's runtime folder
// (host::runtime_folder()). The first instance holds the lock until its
// window (and with it the socket) exists; a later start waits for the lock,
// connects, sends its command line and ends. A socket that accepts a
// connection means an instance runs, even when it then fails to take the
// command line: the later start ends then too, with the reason, and never
// runs beside it. The listening side accepts only peers of its own user
// (SO_PEERCRED).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace teldora {

class InstanceMutex {
 public:
  virtual ~InstanceMutex() = default;
  // Blocks until this process owns the mutex.
  virtual void wait_owned() = 0;
  virtual void release() = 0;
};

// Creates (or opens) the mutex without owning it; null when that fails.
// folder empty: the runtime folder.
std::unique_ptr<InstanceMutex> create_instance_mutex(const std::u16string& name,
                                                     const std::u16string& folder = {});

// What became of a hand-over to the running instance.
enum class HandOverStatus {
  Delivered,   // the running instance has queued the data
  NotRunning,  // nobody listens under the name: this process may run
  Failed,      // an instance listens but did not take the data in time
};
struct HandOverResult {
  HandOverStatus status = HandOverStatus::NotRunning;
  int64_t peer_id = 0;  // the running instance's process id, once connected
  std::string reason;   // Failed: what went wrong, in words for the user
};

// The whole hand-over (connecting, sending, the instance's answer) is given
// up after this long.
inline constexpr int kHandOverTimeoutMs = 5000;

// Looks for a running instance listening under name and, when found, hands
// it the data (tag and characters) synchronously: returns once the instance
// has queued it, or once timeout_ms have passed.
HandOverResult send_to_running_instance(const std::u16string& name, uint32_t tag,
                                        const std::u16string& data,
                                        const std::u16string& folder = {},
                                        int timeout_ms = kHandOverTimeoutMs);

// Listens under name on a thread of its own and calls on_data (tag, data)
// from that thread for every accepted hand-over. A socket left by a crashed
// instance is replaced. Clients are served side by side without blocking:
// each must deliver its whole message within kClientDeadlineMs of being
// accepted and is dropped otherwise, so a client that stalls holds up
// nobody else.
class InstanceServer {
 public:
  using Handler = std::function<void(uint32_t tag, std::u16string data)>;
  virtual ~InstanceServer() = default;
  static constexpr int kClientDeadlineMs = 3000;
  // The number of connections refused for a wrong user, a bad or oversized
  // message, or a message not complete by the deadline.
  virtual uint32_t refused() const = 0;
};
std::unique_ptr<InstanceServer> start_instance_server(const std::u16string& name,
                                                      InstanceServer::Handler on_data,
                                                      const std::u16string& folder = {});

// Whether a peer with this user id may hand over a command line.
inline bool instance_peer_allowed(uint32_t peer_uid, uint32_t own_uid) {
  return peer_uid == own_uid;
}

}  // namespace teldora
