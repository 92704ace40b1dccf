#pragma once
// Shared helpers of the model tests: a Document over an in-memory folder and
// call log, and a listener that records the hints it gets.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/contact_store.h"
#include "model/contact_store_listener.h"
#include "model/document.h"
#include "platform/call_log_source.h"
#include "platform/contact_folder.h"
#include "platform/settings_store.h"
#include "platform/utf.h"

namespace teldora::test {

// text as a file in the key=value format writes it: UTF-16 LE after a BOM.
inline std::string utf16(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  return bytes;
}

// A store listener for tests that look at the files, not the notices.
struct QuietStoreListener : ContactStoreListener {
  void on_contact_added(Contact) override {}
  void on_load_progress(int, int) override {}
  void on_contact_changed(uint32_t) override {}
  void on_contact_removed(uint32_t) override {}
  void on_favorites_changed() override {}
};

// "sorted_add 3", "filter_change 7", "favorite_remove 0 id=5" …
std::string describe(const RefreshHint& h);

class HintRecorder : public DocumentListener {
 public:
  void on_document_refresh(const RefreshHint& hint) override { hints.push_back(describe(hint)); }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(hints);
    return out;
  }
  std::vector<std::string> hints;
};

// A minimal vCard 3.0 text.
std::string card(const std::string& uid, const std::string& first, const std::string& last,
                 const std::string& company = "", const std::string& extra = "");

// FILETIME units of a UTC date and time.
int64_t filetime(int year, int month, int day, int hour, int minute, double second);

std::string temp_path(const std::string& name);
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

class DocumentTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // Builds the Document (not loaded yet).
  void make_document();
  // make_document, load, and forget the start-up hints.
  void start();
  // Hands the queued folder messages to the Document, as the window would.
  void pump();
  std::vector<std::string> names_of(const std::vector<ContactEntry*>& list) const;
  uint32_t id_of(const std::string& first) const;

  MemoryContactFolder* folder = nullptr;
  MemoryCallLog* calls = nullptr;
  std::unique_ptr<Document> document;
  HintRecorder recorder;
  std::vector<Message> queue;
  uint32_t removed_id = 0;
  std::string keyboard_file;
  std::string favorites_file;
  std::unique_ptr<MemoryContactFolder> pending_folder;
  std::unique_ptr<MemoryCallLog> pending_calls;
};

}  // namespace teldora::test
