#pragma once
// What the actions tests share: a scratch home (the XDG folders, a memory
// settings store), the recording launcher, the program's Application over a
// headless window (for its pause and display modes), and a Document over an
// in-memory contacts folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/document.h"
#include "platform/contact_folder.h"
#include "platform/launcher.h"
#include "platform/window.h"
#include "shell/application.h"
#include "tests/support/temp_env.h"

namespace teldora::test {

class ActionsTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // A fresh Application, not paused, in full-screen mode.
  void restart_application();
  bool paused() { return app->main_window().paused(); }

  // A Document over these card files (name → vCard text), loaded.
  void start_document(const std::vector<std::pair<std::u16string, std::string>>& cards);
  // Hands the folder's change messages to the Document, as the window does.
  void pump();
  uint32_t id_of(const std::u16string& file) const;

  testing::TempEnv env;
  RecordingLauncher* recorder = nullptr;
  std::unique_ptr<Application> app;
  MemoryContactFolder* folder = nullptr;
  std::unique_ptr<Document> document;
  std::vector<Message> queue;
};

// A vCard of the version ("3.0", "4.0") with a name and optional lines.
std::string vcard(const std::string& version, const std::string& uid, const std::string& first,
                  const std::string& extra = "");

std::string slurp(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace teldora::test
