#pragma once
// The Document the screen benchmarks draw from: loaded from an address book
// (and a call history) the benchmark made in memory, with the build's
// keyboard.txt.

#include <memory>

#include "model/document.h"
#include "platform/call_log_source.h"
#include "platform/contact_folder.h"

namespace teldora::bench {

inline std::unique_ptr<Document> loaded_document(
    std::unique_ptr<ContactFolder> folder,
    std::unique_ptr<CallLogSource> calls = std::make_unique<MemoryCallLog>()) {
  DocumentSetup setup;
  setup.folder = std::move(folder);
  setup.call_log = std::move(calls);
  setup.keyboard_path = u"%app_path%/../bin/keyboard.txt";
  auto document = std::make_unique<Document>(std::move(setup));
  document->load();
  return document;
}

}  // namespace teldora::bench
