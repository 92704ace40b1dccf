/*
 * Gives a test replaceable surroundings: a memory settings store, a recording launcher, an
 * Application and, on request, a Document over a memory folder. Store messages are only queued by
 * the callback, and pump delivers them, so a test that changes the folder must pump before it
 * looks at the Document. recorder and folder point into objects whose ownership has been handed
 * on.
 */
#include "tests/actions/actions_fixture.h"

#include <fstream>
#include <sstream>

#include "model/contact_store.h"
#include "platform/call_log_source.h"
#include "platform/settings_store.h"
#include "platform/utf.h"

namespace teldora::test {

void ActionsTest::SetUp() {
  set_settings_store(make_memory_settings_store());
  auto launcher = std::make_unique<RecordingLauncher>();
  recorder = launcher.get();
  set_launcher(std::move(launcher));
  restart_application();
}

void ActionsTest::TearDown() {
  // Document and Application go before the launcher and settings store they ran with are replaced.
  document.reset();
  app.reset();
  // Nothing a later test does may start a real program by accident.
  set_launcher(std::make_unique<RecordingLauncher>());
  set_settings_store(make_memory_settings_store());
}

void ActionsTest::restart_application() {
  // Without this reset the new Application would be constructed while the old one still exists.
  app.reset();
  app = std::make_unique<Application>(u"Teldora", make_headless_window(ScreenMetrics{240, 320, 96}));
  app->set_fullscreen(0);
}

void ActionsTest::start_document(const std::vector<std::pair<std::u16string, std::string>>& cards) {
  auto memory = std::make_unique<MemoryContactFolder>();
  folder = memory.get();
  // The cards go in before the callback is registered, so load finds them already present.
  for (const auto& [name, text] : cards) folder->put(name, text);
  write_bytes(env.path("keyboard.txt"), "2=abc\n");
  DocumentSetup setup;
  setup.folder = std::move(memory);
  setup.call_log = std::make_unique<MemoryCallLog>();
  setup.keyboard_path = from_utf8(env.path("keyboard.txt").string());
  setup.favorites_path = from_utf8(env.path("favorites.dat").string());
  document = std::make_unique<Document>(std::move(setup));
  document->store().logon([this](Message m) { queue.push_back(std::move(m)); });
  document->load();
  pump();
}

void ActionsTest::pump() {
  while (!queue.empty()) {
    // The message is copied and removed first because handling it may append to queue and
    // invalidate a reference.
    Message m = queue.front();
    queue.erase(queue.begin());
    document->handle_store_message(m);
  }
}

uint32_t ActionsTest::id_of(const std::u16string& file) const {
  for (const ContactEntry* e : document->sorted())
    if (document->store().file_of(e->contact.id) == file) return e->contact.id;
  // This marks the test failed but does not stop it; the caller goes on with id 0.
  ADD_FAILURE() << "no card " << to_utf8(file);
  return 0;
}

// extra must consist of whole lines ending in CRLF, since END:VCARD follows it directly.
std::string vcard(const std::string& version, const std::string& uid, const std::string& first,
                  const std::string& extra) {
  return "BEGIN:VCARD\r\nVERSION:" + version + "\r\nUID:" + uid + "\r\nN:Berg;" + first + ";;;\r\nFN:" + first +
         " Berg\r\n" + extra + "END:VCARD\r\n";
}

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace teldora::test
