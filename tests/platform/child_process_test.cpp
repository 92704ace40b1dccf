/*
 * Runs real programs through run_child and checks start, exit code and output of each against one
 * table row.
 */
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <chrono>

namespace teldora {
namespace {

TEST(ChildProcess, RunsToItsEndOrIsStoppedAtTheLimit) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    int timeout_ms;
    bool started;
    int exit_code;
    std::string out;
  };
  // A program that never started and one stopped at the limit both give -1, so only started tells
  // them apart.
  const Case cases[] = {
      {"output", {"printf", "%s|", "one word", "$(no shell)"}, 5000, true, 0, "one word|$(no shell)|"},
      {"exit code", {"sh", "-c", "exit 3"}, 5000, true, 3, ""},
      {"no limit", {"true"}, -1, true, 0, ""},
      {"no such program", {"teldora-no-such-program"}, 5000, false, -1, ""},
      {"hung", {"sleep", "30"}, 200, true, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = std::chrono::steady_clock::now();
    const ChildOutput run = run_child(c.argv, c.timeout_ms);
    EXPECT_EQ(run.started, c.started);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.out, c.out);
    // Ten seconds lies between the 200 ms limit and the 30 s sleep, so waiting the hung child out
    // fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  }
}

}  // namespace
}  // namespace teldora
