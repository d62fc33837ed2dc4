// Stopping a long run: SIGINT or SIGTERM lets the cycle under way finish and writes whole
// outputs of the cycle reached; a run killed outright goes on from its last --save-every
// checkpoint and ends exactly as the unbroken run does.
#ifdef VELDMOOR_CLI_PATH

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_process.h"
#include "file_contents.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// True once the child has ended (it is not reaped, so cli_finish still collects it).
bool child_ended(pid_t child) {
  siginfo_t info = {};
  return waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == child;
}

// Waits up to a minute for the condition while the runner runs; false if it never held. A
// runner still going then is stopped, so that no test leaves one behind.
template <typename condition>
bool wait_until(const cli_running& running, condition holds) {
  for (auto deadline = std::chrono::steady_clock::now() + 60s;
       std::chrono::steady_clock::now() < deadline && !child_ended(running.child);
       std::this_thread::sleep_for(10ms)) {
    if (holds()) return true;
  }
  if (holds()) return true;
  kill(running.child, SIGKILL);
  cli_finish(running);
  return false;
}

std::uint64_t number_after(const std::string& text, const std::string& before) {
  std::size_t at = text.find(before);
  if (at == std::string::npos) return UINT64_MAX;
  return std::stoull(text.substr(at + before.size()));
}

// Cycles from the start of a new world (minute 0 of day 0) to the clock of a saved world.
std::uint64_t saved_cycle(const std::string& saved) {
  return number_after(saved, "dat=") * 1440 + number_after(saved, "tim=");
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(CliInterrupt, ASignalFinishesTheCycleAndWritesWholeOutputs) {
  struct stop {
    int signal_number;
    const char* name;
    int status;
  };
  for (const stop& s : {stop{SIGINT, "SIGINT", 130}, stop{SIGTERM, "SIGTERM", 143}}) {
    SCOPED_TRACE(s.name);
    temp_directory dir, capture;
    std::ofstream(dir.path / "w.vld") << "old world";
    // no seed: the seed line comes once the signals are caught
    cli_running running =
        cli_start(dir.path,
                  {"run", "--days", "1000", "--save", "w.vld", "--xml", "w.xml", "--stats", "s.csv",
                   "--stats-every", "1", "--quiet"},
                  (capture.path / "out").string(), (capture.path / "err").string());
    ASSERT_GT(running.child, 0);
    ASSERT_TRUE(wait_until(running, [&] {
      return cli_file_text(running.err_path).find("seed ") != std::string::npos;
    })) << cli_file_text(running.err_path);
    std::this_thread::sleep_for(50ms);
    kill(running.child, s.signal_number);
    cli_result r = cli_finish(running);

    EXPECT_EQ(r.status, s.status) << r.err;
    const std::string said = std::string("interrupted by ") + s.name + " after cycle ";
    ASSERT_NE(r.err.find(said), std::string::npos) << r.err;
    const std::uint64_t reached = number_after(r.err, said);
    EXPECT_LT(reached, 1000u * 1440) << r.err;

    // every output is whole and of the cycle reached
    const std::string saved = cli_file_text(dir.path / "w.vld");
    EXPECT_EQ(saved.rfind("/*", 0), 0u);
    EXPECT_EQ(saved_cycle(saved), reached);
    EXPECT_EQ(count_of(saved, "bng{") + 2, count_of(saved, "};"));
    const std::string xml = cli_file_text(dir.path / "w.xml");
    EXPECT_GE(xml.size(), 15u);
    EXPECT_EQ(xml.substr(xml.size() - 15), "</simulation>\r\n");
    std::vector<std::string> rows = cli_lines(cli_file_text(dir.path / "s.csv"));
    ASSERT_EQ(rows.size(), reached + 2);
    EXPECT_EQ(number_after(rows.back(), ","), reached);
    EXPECT_EQ(folder_names(dir.path), (std::vector<std::string>{"s.csv", "w.vld", "w.xml"}));
  }
}

TEST(CliCheckpoint, AResumedRunEndsAsTheUnbrokenOne) {
  temp_directory broken, unbroken, capture;
  cli_running running = cli_start(broken.path,
                                  {"run", "--seed", "11", "--days", "1000", "--save", "ck.vld",
                                   "--save-every", "500", "--quiet"},
                                  (capture.path / "out").string(), (capture.path / "err").string());
  ASSERT_GT(running.child, 0);
  ASSERT_TRUE(wait_until(running, [&] { return fs::exists(broken.path / "ck.vld"); }))
      << cli_file_text(running.err_path);
  kill(running.child, SIGKILL);
  EXPECT_EQ(cli_finish(running).status, 128 + SIGKILL);

  // a checkpoint is always whole, and falls on a multiple of the interval
  const std::string checkpoint = cli_file_text(broken.path / "ck.vld");
  const std::uint64_t reached = saved_cycle(checkpoint);
  ASSERT_GT(reached, 0u);
  EXPECT_EQ(reached % 500, 0u);
  EXPECT_EQ(count_of(checkpoint, "bng{") + 2, count_of(checkpoint, "};"));

  cli_result resumed = cli_run(broken.path, {"run", "--load", "ck.vld", "--cycles", "700", "--save",
                                             "end.vld", "--xml", "end.xml", "--quiet"});
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  cli_result straight = cli_run(
      unbroken.path, {"run", "--seed", "11", "--cycles", std::to_string(reached + 700), "--save",
                      "end.vld", "--save-every", "500", "--xml", "end.xml", "--quiet"});
  ASSERT_EQ(straight.status, 0) << straight.err;
  const std::string end = cli_file_text(unbroken.path / "end.vld");
  EXPECT_EQ(saved_cycle(end), reached + 700);
  EXPECT_EQ(cli_file_text(broken.path / "end.vld"), end);
  EXPECT_EQ(cli_file_text(broken.path / "end.xml"), cli_file_text(unbroken.path / "end.xml"));
}

}  // namespace

#endif
