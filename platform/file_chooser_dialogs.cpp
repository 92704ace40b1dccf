// The file dialogs of zenity and kdialog: run to their end, the chosen path
// on standard output.

#include <stdlib.h>

#include "platform/child_process.h"
#include "platform/file_chooser.h"
#include "platform/utf.h"

namespace teldora {

namespace {

bool has_display() {
  const char* x11 = ::getenv("DISPLAY");
  const char* wayland = ::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// Joins the filter's patterns with blanks ("*.jpg *.png").
std::string joined_patterns(const FileFilter& filter) {
  std::string out;
  for (const std::string& pattern : filter.patterns) {
    if (!out.empty()) out += ' ';
    out += pattern;
  }
  return out;
}

// The path a dialog printed: its output up to the first line end.
std::u16string printed_path(const std::string& out) {
  const size_t end = out.find('\n');
  return from_host_bytes(out.substr(0, end));
}

// Exit code 0 with a path: chosen; 1: cancelled (or closed); anything else,
// or no program: the dialog could not show.
FileChoice answer_of(const ChildOutput& run, const char* dialog) {
  FileChoice choice;
  choice.dialog = dialog;
  if (!run.started) return choice;
  if (run.exit_code == 0) {
    choice.path = printed_path(run.out);
    choice.result = choice.path.empty() ? FileChoice::Result::cancelled : FileChoice::Result::chosen;
  } else if (run.exit_code == 1) {
    choice.result = FileChoice::Result::cancelled;
  }
  return choice;
}

class ZenityFileChooser : public FileChooser {
 public:
  FileChoice open_file(const OpenFileRequest& request) override {
    // Without a display zenity ends with 1, as if cancelled.
    if (!has_display()) return {};
    // Every value goes in its option's own word ("--title=..."), so none is
    // read as an option of its own.
    std::vector<std::string> argv{"zenity", "--file-selection", "--title=" + to_utf8(request.title)};
    for (const FileFilter& filter : request.filters) {
      // zenity splits a filter at '|': the name must not hold one.
      std::string name = to_utf8(filter.name);
      for (char& c : name)
        if (c == '|') c = '/';
      argv.push_back("--file-filter=" + name + " | " + joined_patterns(filter));
    }
    return answer_of(run_child(argv, -1), "zenity");
  }
};

class KdialogFileChooser : public FileChooser {
 public:
  FileChoice open_file(const OpenFileRequest& request) override {
    if (!has_display()) return {};
    // kdialog's filter: "Name (*.a *.b)" entries, one a line.
    std::string filters;
    for (const FileFilter& filter : request.filters) {
      if (!filters.empty()) filters += '\n';
      std::string name = to_utf8(filter.name);
      for (char& c : name)
        if (c == '\n' || c == '(' || c == ')') c = ' ';
      filters += name + " (" + joined_patterns(filter) + ")";
    }
    // The start folder ":teldora-photo" is where the last photo came from.
    std::vector<std::string> argv{"kdialog", "--title", to_utf8(request.title), "--getopenfilename", ":teldora-photo",
                                  filters};
    if (!request.title.empty() && request.title[0] == u'-') argv[2] = " " + argv[2];
    return answer_of(run_child(argv, -1), "kdialog");
  }
};

}  // namespace

std::unique_ptr<FileChooser> make_zenity_file_chooser() { return std::make_unique<ZenityFileChooser>(); }
std::unique_ptr<FileChooser> make_kdialog_file_chooser() { return std::make_unique<KdialogFileChooser>(); }

}  // namespace teldora
