// Interop with khard, a command-line address book over the same kind of
// folder: a card khard makes is read by Teldora, and a card Teldora edits is
// read back by khard with the edit and with everything else it had.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/contact_store.h"
#include "model/contact_store_listener.h"
#include "model_fixture.h"

extern char** environ;

namespace teldora::test {
namespace {

namespace stdfs = std::filesystem;

// Runs a program with an argument vector (no shell); its standard output.
// Its standard error goes to err_path when one is given.
std::string run(const std::vector<std::string>& args, const std::string& config_home, int& status,
                const std::string& err_path = {}) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  if (!err_path.empty())
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> env_text = {"XDG_CONFIG_HOME=" + config_home, "HOME=" + config_home, "LANG=C.UTF-8",
                                       "PATH=/usr/bin:/bin"};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env_text) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
  close(out[0]);
  status = -1;
  if (spawned == 0) waitpid(pid, &status, 0);
  return text;
}

// A scratch home whose khard configuration names one address book, the
// folder "book" in it.
std::string khard_home(const std::string& name) {
  const std::string root = temp_path(name);
  stdfs::remove_all(root);
  stdfs::create_directories(root + "/cfg/khard");
  stdfs::create_directories(root + "/book");
  write_file(root + "/cfg/khard/khard.conf",
             "[addressbooks]\n[[test]]\npath = " + root + "/book\n[general]\neditor = /bin/false\n"
             "merge_editor = /bin/false\n[vcard]\npreferred_version = 3.0\n");
  return root;
}

TEST(KhardInterop, BothWays) {
  if (!stdfs::exists("/usr/bin/khard")) GTEST_SKIP() << "khard is not installed";
  const std::string root = khard_home("khard");
  write_file(root + "/new.yaml",
             "First name : J\xC3\xB6rg\nLast name : M\xC3\xBCller\nOrganisation : Acme\nPhone :\n"
             "    cell : +49 170 1234567\n    home : 030 9876543\nEmail :\n    work : joerg@acme.example\n"
             "Note : a note\nBirthday : 1970-01-02\n");
  int status = 0;
  run({"/usr/bin/khard", "new", "-a", "test", "-i", root + "/new.yaml"}, root + "/cfg", status);
  ASSERT_EQ(status, 0);

  QuietStoreListener quiet;
  ContactStore store(make_posix_contact_folder(from_utf8(root + "/book"), from_utf8(root + "/books")), quiet);
  std::vector<Contact> all;
  store.load_all(all);
  ASSERT_EQ(all.size(), 1u);
  const Contact base = all[0];
  Contact c = base;
  EXPECT_EQ(c.first_name, u"J\u00f6rg");
  EXPECT_EQ(c.last_name, u"M\u00fcller");
  EXPECT_EQ(c.company, u"Acme");
  EXPECT_EQ(c.value(FieldKind::Mobile), u"+49 170 1234567");
  EXPECT_EQ(c.value(FieldKind::HomeTel), u"030 9876543");
  EXPECT_EQ(c.value(FieldKind::Email1), u"joerg@acme.example");

  c.set_value(FieldKind::Mobile, u"+49 170 7654321");
  c.set_value(FieldKind::JobTitle, u"Chef");
  c.set_value(FieldKind::Email1, u"");
  ASSERT_TRUE(store.update_contact(base, c));

  std::string phones = run({"/usr/bin/khard", "phone", "--parsable"}, root + "/cfg", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(phones.find("+49 170 7654321\tJ\xC3\xB6rg M\xC3\xBCller\tcell"), std::string::npos) << phones;
  EXPECT_NE(phones.find("030 9876543\tJ\xC3\xB6rg M\xC3\xBCller\thome"), std::string::npos) << phones;
  EXPECT_EQ(phones.find("1234567"), std::string::npos) << phones;
  std::string shown = run({"/usr/bin/khard", "show", "--format", "yaml", "J\xC3\xB6rg"}, root + "/cfg", status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(shown.find("Chef"), std::string::npos) << shown;
  EXPECT_NE(shown.find("a note"), std::string::npos) << shown;
  EXPECT_NE(shown.find("1970-01-02"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Acme"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("joerg@acme.example"), std::string::npos) << shown;
  stdfs::remove_all(root);
}

// The cards the screens make: a new contact with a number from a call
// (created with one field), then named, given a second number, an e-mail
// and a photo, as the card and its editors do. khard lists and shows each
// without a word on its standard error.
TEST(KhardInterop, KhardReadsTheCardsTheScreensMake) {
  if (!stdfs::exists("/usr/bin/khard")) GTEST_SKIP() << "khard is not installed";
  const std::string root = khard_home("khard-screens");

  QuietStoreListener quiet;
  ContactStore store(make_posix_contact_folder(from_utf8(root + "/book"), from_utf8(root + "/books")), quiet);
  // From a call: a contact of one number.
  Contact called;
  called.set_value(FieldKind::Mobile, u"+49 30 1234567");
  ASSERT_TRUE(store.create_contact(called));
  // A blank new contact, then named and filled in.
  Contact blank;
  ASSERT_TRUE(store.create_contact(blank));
  // The store knows a card it made once it has read it back, as it does
  // when the folder's change comes in.
  std::vector<Contact> all;
  store.load_all(all);
  ASSERT_EQ(all.size(), 2u);
  Contact named = blank;
  named.first_name = u"\u00c9lodie";
  named.last_name = u"Dubois";
  named.company = u"Caf\u00e9 Lumi\u00e8re";
  named.set_value(FieldKind::HomeTel, u"030 555 0100");
  named.set_value(FieldKind::Email1, u"elodie@example.org");
  named.set_value(FieldKind::WebPage, u"https://example.org/elodie");
  ASSERT_TRUE(store.update_contact(blank, named));
  // A 4 x 4 PNG as her photo.
  static const char kPng[] =
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04\x08\x02"
      "\x00\x00\x00\x26\x93\x09\x29\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\x38\xa1\xa1\x01\x47\x0c\xc4\x71"
      "\x00\xd1\x43\x11\x81\x48\xd2\xc1\xeb\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
  ASSERT_TRUE(store.set_photo(blank.id, std::string_view(kPng, sizeof kPng - 1)));

  const std::string err = root + "/khard-err.txt";
  int status = 0;
  const std::string phones = run({"/usr/bin/khard", "phone", "--parsable"}, root + "/cfg", status, err);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(err), "") << "khard warns about a card Teldora wrote";
  EXPECT_NE(phones.find("+49 30 1234567"), std::string::npos) << phones;
  EXPECT_NE(phones.find("030 555 0100\t\xC3\x89lodie Dubois\tHOME"), std::string::npos) << phones;
  const std::string shown =
      run({"/usr/bin/khard", "show", "--format", "yaml", "Dubois"}, root + "/cfg", status, err);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(err), "") << "khard warns about a card Teldora wrote";
  EXPECT_NE(shown.find("elodie@example.org"), std::string::npos) << shown;
  EXPECT_NE(shown.find("https://example.org/elodie"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Caf\xC3\xA9 Lumi\xC3\xA8re"), std::string::npos) << shown;
  stdfs::remove_all(root);
}

}  // namespace
}  // namespace teldora::test
