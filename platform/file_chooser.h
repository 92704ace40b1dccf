#pragma once
// The desktop's dialog for opening one file. The real one is the first that
// can show of: the XDG desktop portal's file chooser over the session bus
// (whatever dialog the desktop brings, sandboxed or not), zenity, kdialog.
// The headless one answers from a list (tests, the script driver).
//
// A dialog is modal: open_file returns when the user has chosen or
// cancelled, however long that takes; there is no time limit.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace teldora {

// One entry of the dialog's file-type list: files of these MIME types (the
// portal's way) or matching these patterns (the dialogs' way, "*.png").
struct FileFilter {
  std::u16string name;
  std::vector<std::string> mime_types;
  std::vector<std::string> patterns;
};

struct OpenFileRequest {
  std::u16string title;
  std::vector<FileFilter> filters;  // the first one is selected at first
};

struct FileChoice {
  enum class Result {
    chosen,       // path names the file the user chose
    cancelled,    // the user closed the dialog without a choice
    unavailable,  // no dialog could be shown
  };
  Result result = Result::unavailable;
  std::u16string path;  // a host path, when chosen
  std::string dialog;   // which dialog answered ("portal", "zenity", ...)
};

class FileChooser {
 public:
  virtual ~FileChooser() = default;
  virtual FileChoice open_file(const OpenFileRequest& request) = 0;
};

// The chooser the program uses; the desktop's until one is set.
FileChooser& file_chooser();
void set_file_chooser(std::unique_ptr<FileChooser> chooser);

// Tries the portal, then zenity, then kdialog; unavailable when none shows.
std::unique_ptr<FileChooser> make_desktop_file_chooser();
// Each dialog alone. The portal needs a session bus with
// org.freedesktop.portal.Desktop on it; zenity and kdialog need a display.
std::unique_ptr<FileChooser> make_portal_file_chooser();
std::unique_ptr<FileChooser> make_zenity_file_chooser();
std::unique_ptr<FileChooser> make_kdialog_file_chooser();

// Headless: answers with the first of answers (taken), unavailable when
// there is none. Keeps every request; while_open runs while the "dialog"
// shows (a test's other program acting meanwhile).
class AnsweringFileChooser : public FileChooser {
 public:
  FileChoice open_file(const OpenFileRequest& request) override;
  std::deque<FileChoice> answers;
  std::vector<OpenFileRequest> requests;
  std::function<void()> while_open;
};

// The host path of a local file: URI ("file:///a%20b" gives "/a b"), or
// empty for anything else.
std::u16string path_of_file_uri(std::string_view uri);

}  // namespace teldora
