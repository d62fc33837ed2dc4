/*
 * Runs the log of a diagnostics record through a file sink and compares the bytes that reach the
 * disk. Each test sets up a run_log_file, attaches its sink and only then opens the log, since
 * opening is what creates the file. The target is a fixed path, a name of the log's own inside a
 * folder, or that name in the current folder.
 */
#include "io/run_log_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/error_report.h"
#include "file_contents.h"
#include "temp_directory.h"

namespace {

// A short trace cut off by an error, as a script's first run writes it.
void trace_write(diagnostics& report) {
  run_log_switch(report.log, run_log_mode::open);
  run_log_text(report.log, "main");
  run_log_indent(report.log, 1);
  run_log_newline(report.log);
  run_log_number(report.log, -7);
  // The error goes into the open log and also closes it, so no close call follows. After the
  // message come a newline and the two spaces of indent 1, which is why the expected text ends in
  // blanks.
  report_error(report, "Land Unset");
}

TEST(RunLogFile, CreatesTheLogsOwnNameInTheFolder) {
  temp_directory dir;
  run_log_file file;
  file.folder = dir.path.string();
  diagnostics report = {};
  run_log_sink_set(report.log, run_log_file_sink(file));
  trace_write(report);
  const std::filesystem::path path = dir.path / run_log_file_name(report.log);
  EXPECT_EQ(file.path, path.string());
  EXPECT_EQ(file_text(path), "main\n  -7 [ ERROR : Land Unset ]\n  ");
  EXPECT_EQ(file.file, nullptr) << "the error closed the log and its file";
}

TEST(RunLogFile, FixedPathTakesEveryLog) {
  temp_directory dir;
  run_log_file file;
  file.fixed_path = (dir.path / "trace.txt").string();
  diagnostics report = {};
  run_log_sink_set(report.log, run_log_file_sink(file));
  run_log_switch(report.log, run_log_mode::open);
  run_log_text(report.log, "old");
  run_log_switch(report.log, run_log_mode::open);  // a new log empties the file
  run_log_text(report.log, "new");
  run_log_switch(report.log, run_log_mode::close);
  EXPECT_EQ(file_text(dir.path / "trace.txt"), "new");
  // A single entry shows that both logs went to the fixed path and that none was created under the
  // log's own name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(RunLogFile, UncreatableFileLeavesTheLogClosed) {
  temp_directory dir;
  run_log_file file;
  file.folder = (dir.path / "missing").string();
  diagnostics report = {};
  run_log_sink_set(report.log, run_log_file_sink(file));
  run_log_switch(report.log, run_log_mode::open);
  EXPECT_FALSE(run_log_is_open(report.log));
  // Text, newline and close after a failed open must do nothing, and the missing folder must not
  // be created on the way.
  run_log_text(report.log, "nothing");
  run_log_newline(report.log);
  run_log_switch(report.log, run_log_mode::close);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "missing"));
}

// The programs' default: the current folder. A child process moves there, so this process
// keeps its own folder.
TEST(RunLogFile, WithoutAFolderWritesIntoTheCurrentOne) {
  temp_directory dir;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so the destructor of dir and the test framework's shutdown run
  // in the parent alone. Its status carries the result: 0 for the expected text, 1 for other text,
  // 2 when the folder could not be entered.
  if (child == 0) {
    if (chdir(dir.path.c_str()) != 0) _exit(2);
    run_log_file file;
    diagnostics report = {};
    run_log_sink_set(report.log, run_log_file_sink(file));
    trace_write(report);
    // Opened by its bare name, so the file is found only if it landed in the current folder.
    std::ifstream in(run_log_file_name(report.log), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    _exit(text.str() == "main\n  -7 [ ERROR : Land Unset ]\n  " ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::size_t logs = 0;
  // The parent looks through the folder's full path; rfind at position 0 tests for the prefix, and
  // each match adds 1.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    logs += entry.path().filename().string().rfind("as_run_", 0) == 0;
  EXPECT_EQ(logs, 1u);
}

}  // namespace
