// Interop with khard, a command-line address book over the same kind of
// folder: a card khard makes is read by Teldora, and a card Teldora edits is
// read back by khard with the edit and with everything else it had.
#include <gtest/gtest.h>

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
std::string run(const std::vector<std::string>& args, const std::string& config_home, int& status) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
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

TEST(KhardInterop, BothWays) {
  if (!stdfs::exists("/usr/bin/khard")) GTEST_SKIP() << "khard is not installed";
  const std::string root = temp_path("khard");
  stdfs::remove_all(root);
  stdfs::create_directories(root + "/cfg/khard");
  stdfs::create_directories(root + "/book");
  write_file(root + "/cfg/khard/khard.conf",
             "[addressbooks]\n[[test]]\npath = " + root + "/book\n[general]\neditor = /bin/false\n"
             "merge_editor = /bin/false\n[vcard]\npreferred_version = 3.0\n");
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

}  // namespace
}  // namespace teldora::test
