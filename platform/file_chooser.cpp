/*
 * Holds the process's file chooser, by default a chain of desktop dialogs built on first use, and
 * decodes file URIs, which the portal's dialog answers with. The mutex covers only the pointer, so
 * it is not held while a dialog is open; a chooser must not be replaced while its reference is in
 * use.
 */
#include "platform/file_chooser.h"

#include <mutex>

#include "platform/utf.h"

namespace teldora {

namespace {

std::mutex g_mutex;
std::unique_ptr<FileChooser> g_chooser;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The first dialog of the list that can show answers.
class DesktopFileChooser : public FileChooser {
 public:
  DesktopFileChooser() {
    m_dialogs.push_back(make_portal_file_chooser());
    m_dialogs.push_back(make_zenity_file_chooser());
    m_dialogs.push_back(make_kdialog_file_chooser());
  }
  FileChoice open_file(const OpenFileRequest& request) override {
    for (const auto& dialog : m_dialogs) {
      FileChoice choice = dialog->open_file(request);
      // A cancel is an answer too: going on after it would show the user a second dialog.
      if (choice.result != FileChoice::Result::unavailable) return choice;
    }
    return {};
  }

 private:
  std::vector<std::unique_ptr<FileChooser>> m_dialogs;
};

}  // namespace

FileChooser& file_chooser() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_chooser) g_chooser = make_desktop_file_chooser();
  return *g_chooser;
}

void set_file_chooser(std::unique_ptr<FileChooser> chooser) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_chooser = std::move(chooser);
}

std::unique_ptr<FileChooser> make_desktop_file_chooser() { return std::make_unique<DesktopFileChooser>(); }

FileChoice AnsweringFileChooser::open_file(const OpenFileRequest& request) {
  // The request is stored and while_open runs before answers is looked at, so the callback can
  // still queue the answer to this very call.
  requests.push_back(request);
  if (while_open) while_open();
  if (answers.empty()) return {};
  FileChoice choice = std::move(answers.front());
  answers.pop_front();
  return choice;
}

std::u16string path_of_file_uri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size()) return {};
  for (size_t i = 0; i < kScheme.size(); ++i) {
    const char c = uri[i];
    if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != kScheme[i]) return {};
  }
  uri.remove_prefix(kScheme.size());
  // Only a local file: no host, or "localhost".
  const size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return {};
  const std::string_view host = uri.substr(0, slash);
  if (!host.empty() && host != "localhost") return {};
  std::string path;
  for (size_t i = slash; i < uri.size(); ++i) {
    const char c = uri[i];
    if (c == '?' || c == '#') return {};  // a query or fragment names no file
    if (c != '%') {
      path.push_back(c);
      continue;
    }
    // Both digits must lie inside the URI; one that ends in "%4" gives an empty result.
    if (i + 2 >= uri.size()) return {};
    const int high = hex_value(uri[i + 1]), low = hex_value(uri[i + 2]);
    // "%00" is refused because a zero byte would end the path early in C calls.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return {};
    // "%20" gives 2 * 16 + 0 = 32, a blank. Bytes are collected first and converted together at
    // the end, since one character may span several escapes.
    path.push_back(char(high * 16 + low));
    i += 2;
  }
  return from_host_bytes(path);
}

}  // namespace teldora
