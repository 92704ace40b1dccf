// The XDG desktop portal's file chooser over the session bus (sd-bus):
// org.freedesktop.portal.FileChooser.OpenFile answers at once with a request
// object; the user's choice arrives later as that object's Response signal.
// The signal is subscribed before the call (at the path the portal will
// use, from our unique name and a token of our own), so that a quick answer
// is not missed. The wait has no time limit: it ends with the Response, or
// when the portal leaves the bus or the bus connection ends.

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/file_chooser.h"
#include "platform/utf.h"

namespace teldora {

namespace {

constexpr char kPortal[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kChooser[] = "org.freedesktop.portal.FileChooser";
constexpr char kRequest[] = "org.freedesktop.portal.Request";
// How long the call itself may take: it returns as soon as the portal has
// made the request object, but the portal may first have to be started.
constexpr uint64_t kCallUsec = 60ull * 1000 * 1000;

struct BusDeleter {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageDeleter {
  void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
struct SlotDeleter {
  void operator()(sd_bus_slot* s) const { sd_bus_slot_unref(s); }
};
using Bus = std::unique_ptr<sd_bus, BusDeleter>;
using BusMessage = std::unique_ptr<sd_bus_message, MessageDeleter>;
using Slot = std::unique_ptr<sd_bus_slot, SlotDeleter>;

struct Waiting {
  bool done = false;
  FileChoice choice;
};

// The first of the results' "uris" (a{sv} with uris as "as").
std::string first_uri(sd_bus_message* m) {
  std::string uri;
  if (sd_bus_message_enter_container(m, 'a', "{sv}") < 0) return uri;
  while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
    const char* key = nullptr;
    if (sd_bus_message_read(m, "s", &key) < 0) return uri;
    if (std::string_view(key) == "uris" && sd_bus_message_enter_container(m, 'v', "as") > 0) {
      if (sd_bus_message_enter_container(m, 'a', "s") > 0) {
        const char* each = nullptr;
        while (sd_bus_message_read(m, "s", &each) > 0)
          if (each && uri.empty()) uri = each;
        sd_bus_message_exit_container(m);
      }
      sd_bus_message_exit_container(m);
    } else if (sd_bus_message_skip(m, "v") < 0) {
      return uri;
    }
    sd_bus_message_exit_container(m);
  }
  return uri;
}

int on_response(sd_bus_message* m, void* data, sd_bus_error*) {
  auto* waiting = static_cast<Waiting*>(data);
  if (waiting->done) return 0;
  uint32_t response = 2;
  if (sd_bus_message_read(m, "u", &response) < 0) return 0;
  waiting->done = true;
  waiting->choice.result = FileChoice::Result::cancelled;
  // 0: chosen; 1: cancelled by the user; 2: ended some other way.
  if (response != 0) return 0;
  const std::u16string path = path_of_file_uri(first_uri(m));
  if (!path.empty()) {
    waiting->choice.result = FileChoice::Result::chosen;
    waiting->choice.path = path;
  }
  return 0;
}

int on_owner_changed(sd_bus_message* m, void* data, sd_bus_error*) {
  auto* waiting = static_cast<Waiting*>(data);
  const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
  if (sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0) return 0;
  // The portal left the bus: no answer will come.
  if (std::string_view(name) == kPortal && (!new_owner || !*new_owner)) {
    waiting->done = true;
    waiting->choice.result = FileChoice::Result::cancelled;
  }
  return 0;
}

// The request's object path as the portal makes it: the caller's unique
// name without ':' and with '_' for '.', and the token.
std::string request_path(const char* unique_name, const std::string& token) {
  std::string sender = unique_name[0] == ':' ? unique_name + 1 : unique_name;
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// Appends one filter, (sa(us)): its name and its (0 glob | 1 MIME type,
// pattern) pairs.
int append_filter(sd_bus_message* m, const FileFilter& filter) {
  int r = sd_bus_message_open_container(m, 'r', "sa(us)");
  if (r >= 0) r = sd_bus_message_append(m, "s", to_utf8(filter.name).c_str());
  if (r >= 0) r = sd_bus_message_open_container(m, 'a', "(us)");
  for (const std::string& type : filter.mime_types)
    if (r >= 0) r = sd_bus_message_append(m, "(us)", uint32_t(1), type.c_str());
  for (const std::string& pattern : filter.patterns)
    if (r >= 0) r = sd_bus_message_append(m, "(us)", uint32_t(0), pattern.c_str());
  if (r >= 0) r = sd_bus_message_close_container(m);
  if (r >= 0) r = sd_bus_message_close_container(m);
  return r;
}

int append_options(sd_bus_message* m, const OpenFileRequest& request, const std::string& token) {
  int r = sd_bus_message_open_container(m, 'a', "{sv}");
  if (r >= 0) r = sd_bus_message_append(m, "{sv}", "handle_token", "s", token.c_str());
  if (r >= 0) r = sd_bus_message_append(m, "{sv}", "modal", "b", 1);
  if (r >= 0) r = sd_bus_message_append(m, "{sv}", "multiple", "b", 0);
  if (!request.filters.empty()) {
    if (r >= 0) r = sd_bus_message_open_container(m, 'e', "sv");
    if (r >= 0) r = sd_bus_message_append(m, "s", "filters");
    if (r >= 0) r = sd_bus_message_open_container(m, 'v', "a(sa(us))");
    if (r >= 0) r = sd_bus_message_open_container(m, 'a', "(sa(us))");
    for (const FileFilter& filter : request.filters)
      if (r >= 0) r = append_filter(m, filter);
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_open_container(m, 'e', "sv");
    if (r >= 0) r = sd_bus_message_append(m, "s", "current_filter");
    if (r >= 0) r = sd_bus_message_open_container(m, 'v', "(sa(us))");
    if (r >= 0) r = append_filter(m, request.filters.front());
    if (r >= 0) r = sd_bus_message_close_container(m);
    if (r >= 0) r = sd_bus_message_close_container(m);
  }
  if (r >= 0) r = sd_bus_message_close_container(m);
  return r;
}

Slot match_response(sd_bus* bus, const std::string& path, Waiting& waiting) {
  sd_bus_slot* slot = nullptr;
  if (sd_bus_match_signal(bus, &slot, nullptr, path.c_str(), kRequest, "Response", on_response, &waiting) < 0)
    return nullptr;
  return Slot(slot);
}

class PortalFileChooser : public FileChooser {
 public:
  FileChoice open_file(const OpenFileRequest& request) override {
    FileChoice unavailable;
    unavailable.dialog = "portal";
    sd_bus* raw = nullptr;
    if (sd_bus_open_user(&raw) < 0) return unavailable;
    Bus bus(raw);
    const char* unique = nullptr;
    if (sd_bus_get_unique_name(bus.get(), &unique) < 0 || !unique) return unavailable;

    Waiting waiting;
    waiting.choice.dialog = "portal";
    const std::string token = "teldora" + std::to_string(::getpid()) + "_" + std::to_string(++s_requests);
    const std::string expected = request_path(unique, token);
    Slot response = match_response(bus.get(), expected, waiting);
    sd_bus_slot* owner_raw = nullptr;
    const std::string owner_rule = std::string("type='signal',sender='org.freedesktop.DBus',"
                                               "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
                                               "arg0='") + kPortal + "'";
    if (!response || sd_bus_add_match(bus.get(), &owner_raw, owner_rule.c_str(), on_owner_changed, &waiting) < 0)
      return unavailable;
    Slot owner(owner_raw);

    sd_bus_message* call_raw = nullptr;
    if (sd_bus_message_new_method_call(bus.get(), &call_raw, kPortal, kPortalPath, kChooser, "OpenFile") < 0)
      return unavailable;
    BusMessage call(call_raw);
    // No parent window: the portal cannot name an SDL window portably.
    if (sd_bus_message_append(call.get(), "ss", "", to_utf8(request.title).c_str()) < 0 ||
        append_options(call.get(), request, token) < 0)
      return unavailable;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply_raw = nullptr;
    // No portal, or one without a file chooser: the next dialog is tried.
    const int called = sd_bus_call(bus.get(), call.get(), kCallUsec, &error, &reply_raw);
    sd_bus_error_free(&error);
    if (called < 0) return unavailable;
    BusMessage reply(reply_raw);
    const char* handle = nullptr;
    if (sd_bus_message_read(reply.get(), "o", &handle) < 0 || !handle) return unavailable;
    // Portals older than the handle_token option choose their own path.
    if (expected != handle) {
      response = match_response(bus.get(), handle, waiting);
      if (!response) return unavailable;
    }

    while (!waiting.done) {
      const int r = sd_bus_process(bus.get(), nullptr);
      if (r < 0) break;  // the connection ended: no answer can come
      if (r > 0) continue;
      if (sd_bus_wait(bus.get(), UINT64_MAX) < 0) break;
    }
    if (!waiting.done) waiting.choice.result = FileChoice::Result::cancelled;
    return waiting.choice;
  }

 private:
  static inline std::atomic<uint32_t> s_requests{0};
};

}  // namespace

std::unique_ptr<FileChooser> make_portal_file_chooser() { return std::make_unique<PortalFileChooser>(); }

}  // namespace teldora
