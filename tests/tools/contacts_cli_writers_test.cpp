// Several teldora-contacts processes writing one card at the same time.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

namespace fsys = std::filesystem;

using testing::slurp;

// The round number of a value "<letter><round>" on the card's line that
// starts with head ("TITLE:"), or none when the card has no such line.
std::optional<int> round_on_card(const std::string& card, const std::string& head) {
  size_t at = card.find("\n" + head);
  if (at == std::string::npos) return std::nullopt;
  at += 1 + head.size() + 1;  // the letter
  size_t end = card.find_first_of("\r\n", at);
  try {
    return std::stoi(card.substr(at, end - at));
  } catch (...) {
    return std::nullopt;
  }
}

class CardWriters : public ::testing::Test {
 public:
  void SetUp() override { fsys::create_directories(folder); }

  // Runs teldora-contacts on the test's folder: its exit code, standard
  // output and standard error in out and err (files of the caller's own,
  // so that forked writers do not share them).
  int tool(std::vector<std::string> args, const std::string& tag, std::string* out = nullptr,
           std::string* err = nullptr) {
    args.insert(args.begin(), {"--folder", folder.string()});
    const fsys::path out_path = env.path("out-" + tag), err_path = env.path("err-" + tag);
    int code = testing::run_program_io(std::string(TELDORA_BIN_DIR) + "/teldora-contacts", args, out_path.string(),
                                       err_path.string());
    if (out) *out = slurp(out_path);
    if (err) *err = slurp(err_path);
    return code;
  }
  std::string add(const std::vector<std::string>& contact) {
    std::vector<std::string> args = {"add"};
    args.insert(args.end(), contact.begin(), contact.end());
    std::string out, err;
    EXPECT_EQ(tool(args, "add", &out, &err), 0) << err;
    return out.substr(0, out.find('\n'));
  }
  fsys::path only_card() {
    std::vector<fsys::path> cards;
    for (const auto& entry : fsys::directory_iterator(folder)) cards.push_back(entry.path());
    EXPECT_EQ(cards.size(), 1u);
    return cards.empty() ? fsys::path() : cards[0];
  }

  testing::TempEnv env;
  fsys::path folder = env.path("book");
};

// Two writers set different fields of one card, round after round. After
// each of its rounds a writer looks at the card: its own value must be the
// one it just set, and the other writer's round may only go up. A lost
// update shows as a value that went back.
TEST_F(CardWriters, TwoWritersKeepEachOthersValues) {
  constexpr int kRounds = 50;
  const std::string id = add({"Wanda", "Writer", "", "Mobile", "a-1", "JobTitle", "b-1"});
  const fsys::path card = only_card();
  struct Writer {
    const char* kind;
    const char* letter;
    const char* own_head;
    const char* other_head;
  };
  const Writer writers[] = {{"Mobile", "a", "TEL;TYPE=CELL:", "TITLE:"}, {"JobTitle", "b", "TITLE:", "TEL;TYPE=CELL:"}};
  std::vector<pid_t> children;
  for (int w = 0; w < 2; ++w) {
    const Writer& writer = writers[w];
    const std::string tag = std::to_string(w);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::ofstream log(env.path("writer-" + tag + ".log"));
      int other_seen = -1;
      for (int round = 0; round < kRounds; ++round) {
        std::string err;
        if (tool({"set", id, writer.kind, writer.letter + std::to_string(round)}, tag, nullptr, &err) != 0) {
          log << "round " << round << ": set failed: " << err;
          continue;
        }
        const std::string now = slurp(card);
        std::optional<int> own = round_on_card(now, writer.own_head);
        std::optional<int> other = round_on_card(now, writer.other_head);
        if (own != round) log << "round " << round << ": own value is " << own.value_or(-2) << "\n";
        if (!other || *other < other_seen) {
          log << "round " << round << ": the other value went back to " << other.value_or(-2) << " from "
              << other_seen << "\n";
        }
        if (other) other_seen = std::max(other_seen, *other);
      }
      log.close();
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) EXPECT_EQ(testing::wait_program(child), 0);
  for (int w = 0; w < 2; ++w) EXPECT_EQ(slurp(env.path("writer-" + std::to_string(w) + ".log")), "") << "writer " << w;
  const std::string last = slurp(card);
  EXPECT_EQ(round_on_card(last, "TEL;TYPE=CELL:"), kRounds - 1) << last;
  EXPECT_EQ(round_on_card(last, "TITLE:"), kRounds - 1) << last;
}

// A set that races a delete never brings the card back: either it lands
// before the deletion, or it says the contact is gone (or was never found).
TEST_F(CardWriters, SetAgainstDeleteLeavesTheCardDeleted) {
  constexpr int kTries = 20;
  for (int t = 0; t < kTries; ++t) {
    SCOPED_TRACE(t);
    const std::string id = add({"Dora", "Doomed", "", "Mobile", "1"});
    pid_t setter = fork();
    ASSERT_GE(setter, 0);
    if (setter == 0) {
      std::string err;
      int code = tool({"set", id, "JobTitle", "Ghost"}, "set", nullptr, &err);
      std::ofstream(env.path("set.log")) << code << "\n" << err;
      _exit(0);
    }
    std::string err;
    EXPECT_EQ(tool({"delete", id}, "delete", nullptr, &err), 0) << err;
    ASSERT_EQ(testing::wait_program(setter), 0);
    const std::string set_log = slurp(env.path("set.log"));
    EXPECT_TRUE(fsys::is_empty(folder)) << "the card came back; set said: " << set_log;
    if (set_log.rfind("0\n", 0) != 0) {
      const bool gone = set_log.find("contact " + id + " is gone") != std::string::npos;
      const bool unknown = set_log.find("unknown contact: " + id) != std::string::npos;
      EXPECT_TRUE(gone || unknown) << set_log;
    }
    for (const auto& entry : fsys::directory_iterator(folder)) fsys::remove(entry.path());
  }
}

}  // namespace
}  // namespace teldora
