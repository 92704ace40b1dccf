#pragma once
// Watching one folder for changes of its card files (inotify on Linux),
// reported as msg::StoreChange messages (see contact_folder.h).
//
// Only finished files count: a file's content is reported when it is closed
// after writing or renamed into place, never while it is being written; the
// temporary names of atomic writers (hidden names, or names not ending in
// ".vcf") are not reported, their rename onto a card name is. Events on one
// name that come within a short quiet time are reported once.

#include <functional>
#include <memory>
#include <string>

#include "platform/window.h"

namespace teldora {

class FolderWatch {
 public:
  virtual ~FolderWatch() = default;
};

// Null when the folder cannot be watched. post is called from the watch's
// own thread. quiet_ms: how long a name must stay quiet before it is posted.
std::unique_ptr<FolderWatch> make_inotify_folder_watch(const std::string& host_folder,
                                                       std::function<void(Message)> post,
                                                       int quiet_ms = 40);

}  // namespace teldora
