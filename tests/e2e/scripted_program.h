#pragma once
// The program run whole in a test's own home: a copy of the built program
// with its languages and skins, the settings with the log on, and a script
// run with what it wrote read back (standard output, standard error, the
// log and the looks of screen_reading.h).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/e2e/screen_reading.h"
#include "tests/support/process.h"
#include "tests/support/temp_env.h"

namespace teldora::e2e {

// The log file is UTF-16LE behind a byte-order mark; its lines here are
// ASCII.
inline std::string log_text(const std::filesystem::path& path) {
  const std::string raw = slurp(path);
  std::string log;
  for (size_t i = 2; i + 1 < raw.size(); i += 2)
    if (raw[i + 1] == 0) log += raw[i];
  return log;
}
inline std::string program_log(const testing::TempEnv& env) { return log_text(env.path("tmp/teldora.txt")); }

// The built program with these files of its folder beside it and these
// skins (each a compiled .skin and its folder of pictures) under skins/bin.
inline void copy_program(const std::filesystem::path& program, std::initializer_list<const char*> files,
                         std::initializer_list<const char*> skins) {
  namespace fsys = std::filesystem;
  fsys::create_directories(program / "skins/bin");
  const fsys::path bin = TELDORA_BIN_DIR;
  for (const char* name : files) fsys::copy_file(bin / name, program / name);
  for (const char* skin : skins) {
    fsys::copy_file(bin / "skins/bin" / (std::string(skin) + ".skin"),
                    program / "skins/bin" / (std::string(skin) + ".skin"));
    fsys::copy(bin / "skins/bin" / skin, program / "skins/bin" / skin, fsys::copy_options::recursive);
  }
}

// The settings file with the log switched on or off (and nothing else).
inline void write_log_setting(const testing::TempEnv& env, bool on) {
  std::filesystem::create_directories(env.path("config/teldora"));
  std::ofstream(env.path("config/teldora/registry.reg"))
      << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quarn]\n"
      << "\"Log\"=dword:0000000" << (on ? 1 : 0) << "\n";
}

// The C locale, with nothing in the environment overriding LANG.
inline void use_c_locale(testing::TempEnv& env) {
  env.set("LANG", "C");
  env.unset("LC_ALL");
  env.unset("LC_MESSAGES");
}

// The program with English and the keyboard table, these skins, the log
// on, the C locale and a screen of this size ("240x320@96").
inline void install_program(testing::TempEnv& env, const std::filesystem::path& program,
                            std::initializer_list<const char*> skins, const std::string& screen) {
  copy_program(program, {"teldora", "english.lng", "keyboard.txt"}, skins);
  write_log_setting(env, true);
  use_c_locale(env);
  env.set("TELDORA_SCREEN", screen);
}

// Stars the contact of this first and last name in the folder with the
// command-line tool, as a user would.
inline ::testing::AssertionResult star_with_cli(const testing::TempEnv& env, const std::filesystem::path& folder,
                                                const std::string& first, const std::string& last) {
  const std::string cli = (std::filesystem::path(TELDORA_BIN_DIR) / "teldora-contacts").string();
  const std::string listed = env.path("cli.txt").string();
  if (testing::run_program_io(cli, {"--folder", folder.string(), "list"}, listed, "") != 0)
    return ::testing::AssertionFailure() << "teldora-contacts list failed";
  std::string id;
  std::istringstream cards(slurp(listed));
  for (std::string line; std::getline(cards, line);)
    if (line.find("\t" + first + "\t" + last + "\t") != std::string::npos) id = line.substr(0, line.find('\t'));
  if (id.empty()) return ::testing::AssertionFailure() << "not listed:\n" << slurp(listed);
  if (testing::run_program_io(cli, {"--folder", folder.string(), "favorite", id}, "", "") != 0)
    return ::testing::AssertionFailure() << "teldora-contacts favorite " << id << " failed";
  return ::testing::AssertionSuccess();
}

// What one scripted run left.
struct Outcome {
  int exit_code = -1;
  std::string out, err, log;
  std::vector<Snapshot> seen;
  // The i-th look, or an empty one past the last.
  const Snapshot& look(size_t i) const {
    static const Snapshot none;
    return i < seen.size() ? seen[i] : none;
  }
};

// Runs the program of the folder program with the script; during_run (when
// given) gets the standard output's path while the program runs, and
// child_setup runs in the child before the program starts.
inline Outcome run_script(testing::TempEnv& env, const std::filesystem::path& program, const std::string& script,
                          const std::function<void(const std::filesystem::path&)>& during_run = {},
                          const std::function<void()>& child_setup = {}) {
  testing::use_script(env, script);
  const std::filesystem::path out = env.path("stdout.txt"), err = env.path("stderr.txt");
  std::filesystem::remove(out);  // the last run's output must not be taken for this one's
  const pid_t child =
      testing::start_program_io((program / "teldora").string(), {}, out.string(), err.string(), child_setup);
  if (during_run) during_run(out);
  Outcome r;
  r.exit_code = testing::wait_program(child);
  r.out = slurp(out);
  r.err = slurp(err);
  r.log = program_log(env);
  r.seen = snapshots(r.out);
  return r;
}

}  // namespace teldora::e2e
