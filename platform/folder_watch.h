#pragma once
// Watching one folder for changes of its card files (inotify on Linux),
// reported as msg::StoreChange messages (see contact_folder.h).
//
// Only finished files count: a file's content is reported when it is closed
// after writing or renamed into place, never while it is being written; the
// temporary names of atomic writers (hidden names, or names not ending in
// ".vcf") are not reported, their rename onto a card name is. Events on one
// name that come within a short quiet time are reported once.
//
// The watch follows the path, not the folder: when the folder is moved away
// or deleted (a sync tool may replace the whole folder), a look at the whole
// folder is reported, and the watch waits for a folder to appear at the path
// again; once it does, it watches that one and reports another look at the
// whole folder, so that nothing written in between is missed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/window.h"

namespace teldora {

class FolderWatch {
 public:
  virtual ~FolderWatch() = default;
};

struct FolderWatchOptions {
  // What the posted StoreChange messages report on.
  msg::StoreChange::Source source = msg::StoreChange::Source::Cards;
  // Which file names are reported (the card names when empty).
  std::function<bool(std::u16string_view)> reported;
  // How long a name must stay quiet before it is posted.
  int quiet_ms = 40;
  // How often a vanished folder is looked for again.
  int retry_ms = 100;
};

// Null when the folder cannot be watched. post is called from the watch's
// own thread.
std::unique_ptr<FolderWatch> make_inotify_folder_watch(const std::string& host_folder,
                                                       std::function<void(Message)> post,
                                                       FolderWatchOptions options);
// The card files of a contacts folder, as StoreChange messages.
std::unique_ptr<FolderWatch> make_inotify_folder_watch(const std::string& host_folder,
                                                       std::function<void(Message)> post,
                                                       int quiet_ms = 40);

}  // namespace teldora
