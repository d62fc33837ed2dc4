// A signal while the runner waits for its --load file: a named pipe with no writer keeps the
// open waiting for ever, and handlers that restart interrupted calls would never see the
// signal through. Before the run the runner ends at once instead, as an uncaught signal would,
// and nothing is written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cli_process.h"

#ifdef VELDMOOR_CLI_PATH

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// True once the child has ended, within the time given; it is not reaped.
bool ends_within(pid_t child, std::chrono::milliseconds limit) {
  for (auto deadline = std::chrono::steady_clock::now() + limit;
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
    siginfo_t info = {};
    if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child)
      return true;
  }
  return false;
}

TEST(CliInterruptWait, ASignalWhileWaitingForAPipeToLoadEndsTheRunnerAtOnce) {
  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    temp_directory dir, capture;
    ASSERT_EQ(mkfifo((dir.path / "world.pipe").c_str(), 0600), 0);
    std::ofstream(dir.path / "w.vld") << "old world";
    cli_running running =
        cli_start(dir.path,
                  {"run", "--seed", "5", "--load", "world.pipe", "--save", "w.vld", "--cycles",
                   "10", "--quiet"},
                  (capture.path / "out").string(), (capture.path / "err").string());
    ASSERT_GT(running.child, 0);
    EXPECT_FALSE(ends_within(running.child, 300ms)) << "the runner waits for a writer";
    kill(running.child, signal_number);
    const bool ended = ends_within(running.child, 10s);
    if (!ended) kill(running.child, SIGKILL);  // no test leaves a runner behind
    const cli_result r = cli_finish(running);
    EXPECT_TRUE(ended) << "the signal did not end the wait";
    EXPECT_EQ(r.status, 128 + signal_number) << r.err;
    EXPECT_EQ(cli_file_text(dir.path / "w.vld"), "old world");
  }
}

}  // namespace

#endif
