/*
 * A background thread turns inotify events on one folder into StoreChange messages. Its loop lets
 * handle sort events into m_moved and m_pending, rewatch restore a lost watch, and flush_due post
 * what has been quiet long enough. Once started, that thread alone touches the maps, the watch
 * number and the retry time, so there is no lock; the destructor reaches it through an eventfd. A
 * posted text is a name, "old/new" for a rename, or empty for the whole folder.
 */
#include "platform/folder_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "platform/contact_folder.h"
#include "platform/utf.h"

namespace teldora {

namespace {

using Clock = std::chrono::steady_clock;

// IN_MODIFY and IN_CREATE are left out, so creating a file or writing to it raises nothing until
// the writer closes it. IN_ONLYDIR makes inotify_add_watch fail when the path holds something
// other than a folder, so rewatch keeps waiting.
constexpr uint32_t kMask = IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE | IN_ATTRIB | IN_DELETE_SELF |
                           IN_MOVE_SELF | IN_ONLYDIR;

class InotifyWatch : public FolderWatch {
 public:
  InotifyWatch(int inotify, int wake, int watch, std::string folder, std::function<void(Message)> post,
               FolderWatchOptions options)
      : m_inotify(inotify),
        m_wake(wake),
        m_watch(watch),
        m_folder(std::move(folder)),
        m_post(std::move(post)),
        m_options(std::move(options)),
        m_quiet(m_options.quiet_ms) {
    // Must be set before the thread starts: handle and flush_due call it without a check.
    if (!m_options.reported) m_options.reported = [](std::u16string_view name) { return is_card_name(name); };
    m_thread = std::thread([this] { run(); });
  }

  ~InotifyWatch() override {
    uint64_t one = 1;
    (void)!::write(m_wake, &one, sizeof one);
    // The descriptors may be closed only after the join, since run uses them until it returns.
    // Changes still pending are dropped, not posted.
    m_thread.join();
    ::close(m_inotify);
    ::close(m_wake);
  }

 private:
  struct Pending {
    std::u16string text;
    Clock::time_point due;
  };
  struct MovedFrom {
    std::u16string name;
    Clock::time_point due;
  };

  // Each call sets a new due time, so a name that keeps changing is not posted until it has been
  // quiet for m_quiet. If "a.vcf/b.vcf" waits under b.vcf and b.vcf is then written, the rename
  // text stays and only the due time moves. A file name cannot hold '/', so the slash marks a
  // rename.
  void mark(const std::u16string& key, std::u16string text) {
    auto it = m_pending.find(key);
    // A rename already waiting for this name carries the newer content too.
    if (it != m_pending.end() && it->second.text.find(u'/') != std::u16string::npos && text == key) {
      text = it->second.text;
    }
    m_pending[key] = Pending{std::move(text), Clock::now() + std::chrono::milliseconds(m_quiet)};
  }

  void handle(const inotify_event& event) {
    // An overflow event carries wd -1, so it is tested before the watch comparison. Events were
    // lost, hence the look at the whole folder.
    if (event.mask & IN_Q_OVERFLOW) {
      mark(u"", u"");
      return;
    }
    // Events of a watch given up (the IN_IGNORED that follows removing it).
    if (event.wd != m_watch) return;
    if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
      // The watch follows the folder wherever it went; the path is what
      // counts, so let it go and wait for the path to hold a folder again.
      if (!(event.mask & IN_IGNORED)) ::inotify_rm_watch(m_inotify, m_watch);
      m_watch = -1;
      // Due at once, so the rewatch call in this same pass of run already tries the path.
      m_retry = Clock::now();
      mark(u"", u"");
      return;
    }
    // Events without a name concern the folder itself, such as a change of its attributes.
    if (event.len == 0) return;
    const std::u16string name = from_host_bytes(std::string_view(event.name, ::strnlen(event.name, event.len)));
    const bool card = m_options.reported(name);
    if (event.mask & IN_MOVED_FROM) {
      // Half of a rename: the IN_MOVED_TO with the same cookie completes it. If none comes within
      // the quiet time, flush_due takes the file as gone.
      m_moved[event.cookie] = MovedFrom{name, Clock::now() + std::chrono::milliseconds(m_quiet)};
      return;
    }
    if (event.mask & IN_MOVED_TO) {
      auto from = m_moved.find(event.cookie);
      if (from != m_moved.end()) {
        const std::u16string old_name = from->second.name;
        m_moved.erase(from);
        const bool old_card = m_options.reported(old_name);
        if (old_card && card) {
          // The rename message names the old file too, so a change waiting under the old name
          // would be a second report.
          m_pending.erase(old_name);
          mark(name, old_name + u"/" + name);
        } else if (card) {
          mark(name, name);  // a temporary file renamed into place
        } else if (old_card) {
          mark(old_name, old_name);  // renamed to a name that is no card
        }
        return;
      }
      if (card) mark(name, name);  // moved in from elsewhere
      return;
    }
    if (!card) return;
    if (event.mask & (IN_CLOSE_WRITE | IN_DELETE | IN_ATTRIB)) mark(name, name);
  }

  void flush_due(bool all) {
    const Clock::time_point now = Clock::now();
    for (auto it = m_moved.begin(); it != m_moved.end();) {
      // Moved out of the folder: gone.
      if (all || it->second.due <= now) {
        // mark changes only m_pending, so the iterator into m_moved stays valid. It also starts a
        // new quiet time: with 40 ms, a file moved out is posted after 80 ms at the earliest.
        if (m_options.reported(it->second.name)) mark(it->second.name, it->second.name);
        it = m_moved.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = m_pending.begin(); it != m_pending.end();) {
      if (all || it->second.due <= now) {
        // Runs on the watch's thread, so the callback must not destroy the watch, whose destructor
        // joins that thread. Messages go out in key order, not in the order of the events.
        m_post(Message(msg::StoreChange{m_options.source, it->second.text}));
        it = m_pending.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Watches the path again once it holds a folder; then the whole folder is
  // looked at, for what was written before the watch was back.
  void rewatch() {
    if (m_watch >= 0 || Clock::now() < m_retry) return;
    m_watch = ::inotify_add_watch(m_inotify, m_folder.c_str(), kMask);
    if (m_watch >= 0) {
      mark(u"", u"");
    } else {
      m_retry = Clock::now() + std::chrono::milliseconds(m_options.retry_ms);
    }
  }

  int timeout_ms() const {
    if (m_pending.empty() && m_moved.empty() && m_watch >= 0) return -1;
    // With a live watch at least one map holds an entry here, so max() is always lowered below.
    Clock::time_point next = m_watch >= 0 ? Clock::time_point::max() : m_retry;
    for (const auto& [key, p] : m_pending) next = std::min(next, p.due);
    for (const auto& [cookie, m] : m_moved) next = std::min(next, m.due);
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    // The cast cuts off part milliseconds; the added one keeps poll from waking just before the
    // due time: 12.7 ms left gives 13.
    return wait < 0 ? 0 : int(wait) + 1;
  }

  void run() {
    alignas(inotify_event) char buffer[16384];
    while (true) {
      pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_wake, POLLIN, 0}};
      int ready = ::poll(fds, 2, timeout_ms());
      if (ready < 0) continue;
      if (fds[1].revents & POLLIN) return;
      if (fds[0].revents & POLLIN) {
        ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
        for (ssize_t offset = 0; length > 0 && offset + ssize_t(sizeof(inotify_event)) <= length;) {
          inotify_event event;
          std::memcpy(&event, buffer + offset, sizeof event);
          if (offset + ssize_t(sizeof event) + ssize_t(event.len) > length) break;
          // The copy serves only to check the length. handle needs the event in place, because the
          // name's bytes follow the header in the buffer.
          const inotify_event* full = reinterpret_cast<const inotify_event*>(buffer + offset);
          handle(*full);
          offset += ssize_t(sizeof event) + ssize_t(event.len);
        }
      }
      rewatch();
      // Comes after the events are handled, so a new event on a name postpones its post first.
      flush_due(false);
    }
  }

  int m_inotify;
  int m_wake;
  int m_watch;  // -1 while the path holds no folder
  std::string m_folder;
  std::function<void(Message)> m_post;
  FolderWatchOptions m_options;
  int m_quiet;
  Clock::time_point m_retry;
  std::map<std::u16string, Pending> m_pending;
  std::map<uint32_t, MovedFrom> m_moved;
  std::thread m_thread;
};

}  // namespace

// The watch is in place before this returns, so later changes are queued even if the thread has
// not run yet. What the folder already holds is not reported. On success the InotifyWatch owns
// both descriptors.
std::unique_ptr<FolderWatch> make_inotify_folder_watch(const std::string& host_folder,
                                                       std::function<void(Message)> post,
                                                       FolderWatchOptions options) {
  int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify < 0) return nullptr;
  int watch = ::inotify_add_watch(inotify, host_folder.c_str(), kMask);
  if (watch < 0) {
    ::close(inotify);
    return nullptr;
  }
  int wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake < 0) {
    ::close(inotify);
    return nullptr;
  }
  return std::make_unique<InotifyWatch>(inotify, wake, watch, host_folder, std::move(post), std::move(options));
}

std::unique_ptr<FolderWatch> make_inotify_folder_watch(const std::string& host_folder,
                                                       std::function<void(Message)> post, int quiet_ms) {
  FolderWatchOptions options;
  options.quiet_ms = quiet_ms;
  return make_inotify_folder_watch(host_folder, std::move(post), std::move(options));
}

}  // namespace teldora
