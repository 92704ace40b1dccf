// The portal's file chooser on a private session bus, played by a small
// portal of the test's own: what the request asks for, and how the wait for
// the Response ends (a chosen file, a cancel, the portal leaving the bus,
// no portal at all).

#include <gtest/gtest.h>
#include <signal.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_chooser.h"
#include "platform/utf.h"
#include "tests/actions/actions_fixture.h"
#include "tests/support/process.h"

namespace teldora::test {
namespace {

namespace stdfs = std::filesystem;

// Each case starts a FakePortal on the bus PortalTest launched, then calls the real chooser on the
// test's thread, which blocks until the portal has acted. On the portal's own thread, run()
// dispatches the call to open_file, which records the request and sets a due time; once that time
// has passed, run() calls answer(), which plays the Behaviour. The test then compares the
// chooser's result and the recorded request with what it expects. A second table checks
// path_of_file_uri alone, with no bus.
enum class Behaviour { choose, choose_remote, cancel, vanish };

// org.freedesktop.portal.Desktop with FileChooser.OpenFile, on its own
// thread and connection. It answers the call with the request path the
// caller's token gives, then, a little later, does what it was told.
class FakePortal {
 public:
  FakePortal(const std::string& address, Behaviour behaviour, std::string uri)
      : m_behaviour(behaviour), m_uri(std::move(uri)) {
    sd_bus_new(&m_bus);
    sd_bus_set_address(m_bus, address.c_str());
    // Makes sd-bus introduce itself to a daemon, which owning a name requires. Like the address,
    // it must be set before sd_bus_start.
    sd_bus_set_bus_client(m_bus, 1);
    // The object is added before the name is requested, so whoever sees the name on the bus also
    // finds the method behind it. The first failure skips the rest and leaves m_ok false.
    m_ok = sd_bus_start(m_bus) >= 0 &&
           sd_bus_add_object_vtable(m_bus, nullptr, "/org/freedesktop/portal/desktop",
                                    "org.freedesktop.portal.FileChooser", kTable, this) >= 0 &&
           sd_bus_request_name(m_bus, "org.freedesktop.portal.Desktop", 0) >= 0;
    // Started last, because from here until the join in the destructor the connection belongs to
    // this thread.
    m_thread = std::thread([this] { run(); });
  }
  ~FakePortal() {
    m_stop = true;
    // run() looks at m_stop at least about every 50 ms. The connection may be closed only after
    // the join, and is already null after vanish.
    m_thread.join();
    if (m_bus) sd_bus_flush_close_unref(m_bus);
  }
  bool ok() const { return m_ok; }

  std::string title, token, request_path;
  std::vector<std::string> filter_names;
  std::vector<std::string> first_filter;  // "1 image/png", "0 *.png", ...

 private:
  static int open_file(sd_bus_message* m, void* data, sd_bus_error*) {
    auto* self = static_cast<FakePortal*>(data);
    const char *parent = nullptr, *title = nullptr;
    sd_bus_message_read(m, "ss", &parent, &title);
    // Strings read from a message point into it and die with it, so they are copied.
    self->title = title;
    sd_bus_message_enter_container(m, 'a', "{sv}");
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
      const char* key = nullptr;
      sd_bus_message_read(m, "s", &key);
      const std::string name = key;
      if (name == "handle_token") {
        const char* token = nullptr;
        sd_bus_message_read(m, "v", "s", &token);
        self->token = token;
      } else if (name == "filters") {
        // A variant holding an array of structs: each level entered must be left again, or the
        // next read starts at the wrong depth.
        sd_bus_message_enter_container(m, 'v', "a(sa(us))");
        sd_bus_message_enter_container(m, 'a', "(sa(us))");
        while (sd_bus_message_enter_container(m, 'r', "sa(us)") > 0) {
          const char* filter = nullptr;
          sd_bus_message_read(m, "s", &filter);
          self->filter_names.push_back(filter);
          sd_bus_message_enter_container(m, 'a', "(us)");
          uint32_t type = 0;
          const char* pattern = nullptr;
          // The number tells how to read the pattern: 0 is a glob, 1 a MIME type.
          while (sd_bus_message_read(m, "(us)", &type, &pattern) > 0)
            if (self->filter_names.size() == 1) self->first_filter.push_back(std::to_string(type) + " " + pattern);
          sd_bus_message_exit_container(m);
          sd_bus_message_exit_container(m);
        }
        sd_bus_message_exit_container(m);
        sd_bus_message_exit_container(m);
      } else {
        // An unread value would make leaving the dictionary entry fail, so options the test
        // doesn't check are skipped explicitly.
        sd_bus_message_skip(m, "v");
      }
      sd_bus_message_exit_container(m);
    }
    // The portal's rule for request paths: drop the colon of the unique name and turn dots into
    // underscores. Sender ":1.42" with token "t" gives ".../request/1_42/t", which a caller can
    // work out before it calls.
    std::string sender = sd_bus_message_get_sender(m) + 1;
    for (char& c : sender)
      if (c == '.') c = '_';
    self->request_path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + self->token;
    // The delay lets the method's reply go out well before the Response, so the caller really has
    // to wait.
    self->m_answer_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    self->m_answering = true;
    return sd_bus_reply_method_return(m, "o", self->request_path.c_str());
  }

  void answer() {
    // Cleared first, so one call gets one answer.
    m_answering = false;
    const char* path = request_path.c_str();
    switch (m_behaviour) {
      case Behaviour::choose:
      case Behaviour::choose_remote:
        // Code 0 means success. The 1 before "uris" counts dictionary entries, the 1 after "as"
        // counts array strings.
        sd_bus_emit_signal(m_bus, path, "org.freedesktop.portal.Request", "Response", "ua{sv}", 0u, 1, "uris",
                           "as", 1, m_uri.c_str());
        break;
      case Behaviour::cancel:
        // Code 1 means the user cancelled; the 0 is an empty dictionary.
        sd_bus_emit_signal(m_bus, path, "org.freedesktop.portal.Request", "Response", "ua{sv}", 1u, 0);
        break;
      case Behaviour::vanish:
        // Closing the connection makes the daemon release the name. The null pointer then ends
        // run() and tells the destructor there is nothing to close.
        sd_bus_flush_close_unref(m_bus);
        m_bus = nullptr;
        break;
    }
  }

  void run() {
    while (!m_stop && m_bus) {
      while (m_bus && sd_bus_process(m_bus, nullptr) > 0) {
      }
      if (m_answering && std::chrono::steady_clock::now() >= m_answer_at) answer();
      // The timeout is in microseconds: 50 ms. Without it an idle bus would keep the loop from
      // noticing m_stop or the due time.
      if (m_bus) sd_bus_wait(m_bus, 50 * 1000);
    }
  }

  static constexpr sd_bus_vtable kTable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("OpenFile", "ssa{sv}", "o", open_file, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END,
  };

  sd_bus* m_bus = nullptr;
  Behaviour m_behaviour;
  std::string m_uri;
  bool m_ok = false;
  std::atomic<bool> m_stop{false};
  // Used only on the portal's thread, as is m_answer_at; m_stop is set from the test's thread and
  // so is atomic.
  bool m_answering = false;
  std::chrono::steady_clock::time_point m_answer_at;
  std::thread m_thread;
};

// A private session bus that activates nothing.
class PortalTest : public ::testing::Test {
 public:
  void SetUp() override {
    const stdfs::path socket = env.path("bus");
    write_bytes(env.path("bus.conf"),
                "<busconfig><type>session</type><listen>unix:path=" + socket.string() +
                    "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    m_daemon = testing::start_program("/usr/bin/dbus-daemon",
                                      {"--nofork", "--config-file=" + env.path("bus.conf").string()},
                                      env.path("bus.log").string());
    // Waits up to 5 s for the daemon's socket, then goes on without an error; portal.ok() would
    // show the failure.
    for (int i = 0; i < 500 && !stdfs::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    address = "unix:path=" + socket.string();
    env.set("DBUS_SESSION_BUS_ADDRESS", address);
  }
  void TearDown() override {
    // kill() with -1 would signal every process the user may signal.
    if (m_daemon > 0) {
      kill(m_daemon, SIGTERM);
      testing::wait_program(m_daemon);
    }
  }

  testing::TempEnv env;
  std::string address;

 private:
  pid_t m_daemon = -1;
};

OpenFileRequest picture_request() {
  OpenFileRequest request;
  request.title = u"Choose a photo";
  request.filters = {{u"Pictures", {"image/png"}, {"*.png"}}, {u"All files", {}, {"*"}}};
  return request;
}

TEST_F(PortalTest, TheWaitEndsWithTheResponseOrWhenThePortalLeaves) {
  if (!stdfs::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "needs dbus-daemon";
  struct Case {
    const char* name;
    Behaviour behaviour;
    std::string uri;
    FileChoice::Result result;
    std::string path;
  };
  const Case cases[] = {
      {"chosen", Behaviour::choose, "file:///home/anna/Pictures/anna%20at%20the%20lake.png",
       FileChoice::Result::chosen, "/home/anna/Pictures/anna at the lake.png"},
      {"a remote file", Behaviour::choose_remote, "https://example.org/anna.png", FileChoice::Result::cancelled, ""},
      {"cancelled", Behaviour::cancel, "", FileChoice::Result::cancelled, ""},
      {"the portal leaves", Behaviour::vanish, "", FileChoice::Result::cancelled, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Destroyed at the end of each round, which frees the name for the next case and leaves none
    // owned after the loop.
    FakePortal portal(address, c.behaviour, c.uri);
    ASSERT_TRUE(portal.ok());
    const FileChoice choice = make_portal_file_chooser()->open_file(picture_request());
    // Compared as int so that a failure prints readable numbers.
    EXPECT_EQ(int(choice.result), int(c.result));
    EXPECT_EQ(to_utf8(choice.path), c.path);
    EXPECT_EQ(choice.dialog, "portal");
    // What the portal was asked.
    EXPECT_EQ(portal.title, "Choose a photo");
    EXPECT_FALSE(portal.token.empty());
    EXPECT_EQ(portal.filter_names, (std::vector<std::string>{"Pictures", "All files"}));
    EXPECT_EQ(portal.first_filter, (std::vector<std::string>{"1 image/png", "0 *.png"}));
  }
  // No portal on the bus: another dialog must be tried.
  EXPECT_EQ(int(make_portal_file_chooser()->open_file(picture_request()).result),
            int(FileChoice::Result::unavailable));
}

TEST(PortalAddresses, FileUrisBecomePaths) {
  struct Case {
    const char* uri;
    const char* path;
  };
  // An empty path means refused: another host, an encoded NUL, a cut-off escape, a query, another
  // scheme or no path. The scheme's case doesn't matter, and escapes decode to raw UTF-8 bytes.
  const Case cases[] = {
      {"file:///a/b%20c.png", "/a/b c.png"},
      {"FILE://localhost/a.png", "/a.png"},
      {"file:///caf%C3%A9.jpg", "/caf\xC3\xA9.jpg"},
      {"file://server/a.png", ""},
      {"file:///a%00b", ""},
      {"file:///a%2", ""},
      {"file:///a.png?x=1", ""},
      {"https://example.org/a.png", ""},
      {"file:", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(to_utf8(path_of_file_uri(c.uri)), c.path);
  }
}

}  // namespace
}  // namespace teldora::test
