/*
 * Tests disk_file_read and disk_file_write on real files in temporary folders. A read fills a
 * vector up to a byte limit, and a write replaces a regular file as a whole; both return 0 or -1,
 * and a failure leaves an action and an errno value in a disk_problem, which disk_problem_text
 * turns into one line. Many write tests list the folder as well as reading the file, because a
 * leftover temporary file would show only there. Tests that change the umask or the file-size
 * limit, which belong to the whole process, put them back before their last checks.
 */
#include "io/disk_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_contents.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

std::int32_t text_write(const fs::path& path, const std::string& text, disk_problem& problem) {
  return disk_file_write(path.c_str(), reinterpret_cast<const std::uint8_t*>(text.data()),
                         text.size(), problem);
}

TEST(DiskFileRead, ReadsTheWholeFile) {
  temp_directory dir;
  std::string text(200000, '\0');
  // With i * 7 alone the bytes would repeat every 256, and a lost or doubled block could go
  // unseen. Adding i / 300 shifts the pattern: byte 0 is 0, while byte 1024 is 7168 + 3, which is
  // 3 modulo 256.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(i * 7 + i / 300);
  file_put(dir.path / "w.vld", text);
  // Starts with bytes in it, so a read that appended instead of replacing would fail the
  // comparison.
  std::vector<std::uint8_t> bytes = {1, 2, 3};
  disk_problem problem;
  ASSERT_EQ(disk_file_read((dir.path / "w.vld").c_str(), 1 << 20, bytes, problem), 0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
}

TEST(DiskFileRead, EmptyFileGivesNoBytes) {
  temp_directory dir;
  file_put(dir.path / "empty", "");
  std::vector<std::uint8_t> bytes = {9};
  disk_problem problem;
  EXPECT_EQ(disk_file_read((dir.path / "empty").c_str(), 100, bytes, problem), 0);
  EXPECT_TRUE(bytes.empty());
}

TEST(DiskFileRead, LimitIsInclusive) {
  temp_directory dir;
  file_put(dir.path / "ten", "0123456789");
  std::vector<std::uint8_t> bytes;
  disk_problem problem;
  EXPECT_EQ(disk_file_read((dir.path / "ten").c_str(), 10, bytes, problem), 0);
  EXPECT_EQ(bytes.size(), 10u);
  // One byte under the file size is refused, and the ten bytes left in the vector by the read
  // above must be gone too.
  EXPECT_EQ(disk_file_read((dir.path / "ten").c_str(), 9, bytes, problem), -1);
  EXPECT_STREQ(problem.action, "is too large");
  EXPECT_TRUE(bytes.empty());
}

// A device states no useful size, so the limit has to hold for the bytes actually read; a check of
// the size beforehand would let this read run forever.
TEST(DiskFileRead, EndlessDeviceStopsAtTheLimit) {
  std::vector<std::uint8_t> bytes;
  disk_problem problem;
  EXPECT_EQ(disk_file_read("/dev/zero", 100000, bytes, problem), -1);
  EXPECT_STREQ(problem.action, "is too large");
}

TEST(DiskFileRead, Failures) {
  temp_directory dir;
  fs::create_directory(dir.path / "folder");
  struct failure {
    fs::path path;
    const char* action;
    int error_number;
  };
  // A folder can be opened for reading and fails only at the first read, hence the different
  // action in the last case.
  const failure cases[] = {
      {dir.path / "missing.vld", "cannot open", ENOENT},
      {dir.path / "no-folder" / "w.vld", "cannot open", ENOENT},
      {dir.path / "folder", "cannot read", EISDIR},
  };
  for (const failure& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::uint8_t> bytes = {5};
    disk_problem problem;
    EXPECT_EQ(disk_file_read(c.path.c_str(), 1000, bytes, problem), -1);
    EXPECT_STREQ(problem.action, c.action);
    EXPECT_EQ(problem.error_number, c.error_number);
    EXPECT_TRUE(bytes.empty());
  }
}

TEST(DiskFileWrite, CreatesAndReplaces) {
  temp_directory dir;
  disk_problem problem;
  fs::path target = dir.path / "w.vld";
  ASSERT_EQ(text_write(target, "first", problem), 0);
  EXPECT_EQ(file_text(target), "first");
  // Longer, then empty: the empty write shows that no tail of the earlier text survives.
  ASSERT_EQ(text_write(target, "second, longer", problem), 0);
  EXPECT_EQ(file_text(target), "second, longer");
  ASSERT_EQ(text_write(target, "", problem), 0);
  EXPECT_EQ(file_text(target), "");
  // no temporary file is left beside it
  EXPECT_EQ(folder_names(dir.path), std::vector<std::string>{"w.vld"});
}

// A child process moves into the folder, so this process keeps its own.
TEST(DiskFileWrite, RelativePathWritesIntoTheCurrentFolder) {
  temp_directory dir;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    disk_problem problem;
    if (chdir(dir.path.c_str()) != 0) _exit(2);
    // _exit skips the exit handlers and the buffered output copied from the parent, which would
    // otherwise run and print twice. The code tells the parent what went wrong: 2 for the folder
    // change, 1 for the write.
    _exit(text_write("here.xml", "<x/>", problem) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(file_text(dir.path / "here.xml"), "<x/>");
  EXPECT_EQ(folder_names(dir.path), std::vector<std::string>{"here.xml"});
}

TEST(DiskFileWrite, NewFileFollowsTheUmaskAndReplacedFileKeepsItsMode) {
  temp_directory dir;
  disk_problem problem;
  // The umask is set to a known value because the expected mode follows from it: 0666 without the
  // bits of 022 is 0644.
  mode_t previous = umask(022);
  ASSERT_EQ(text_write(dir.path / "new", "a", problem), 0);
  fs::path kept = dir.path / "kept";
  file_put(kept, "old");
  // 0600 differs from the 0644 that a new file gets here, so a replacement that took a fresh mode
  // would be noticed.
  chmod(kept.c_str(), 0600);
  ASSERT_EQ(text_write(kept, "new", problem), 0);
  umask(previous);

  struct stat status;
  ASSERT_EQ(stat((dir.path / "new").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
  ASSERT_EQ(stat(kept.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(file_text(kept), "new");
}

// Every failed write leaves what was there before and no temporary file.
TEST(DiskFileWrite, FailuresLeaveTheOldFile) {
  temp_directory dir;
  fs::create_directory(dir.path / "folder");
  file_put(dir.path / "folder" / "inside", "kept");
  file_put(dir.path / "old.vld", "old world");
  struct failure {
    fs::path path;
    const char* action;
    int error_number;
  };
  // A parent that is missing or is a plain file fails at creating. A target that is a folder, or a
  // file named with a trailing slash, is reported as a failed write with EISDIR.
  const failure cases[] = {
      {dir.path / "no-folder" / "w.vld", "cannot create", ENOENT},
      {dir.path / "folder", "cannot write", EISDIR},
      {dir.path.string() + "/old.vld/", "cannot write", EISDIR},
      {dir.path / "old.vld" / "w.vld", "cannot create", ENOTDIR},
  };
  for (const failure& c : cases) {
    SCOPED_TRACE(c.path);
    disk_problem problem;
    EXPECT_EQ(text_write(c.path, "new world", problem), -1);
    EXPECT_STREQ(problem.action, c.action);
    EXPECT_EQ(problem.error_number, c.error_number);
    EXPECT_EQ(folder_names(dir.path), (std::vector<std::string>{"folder", "old.vld"}));
    EXPECT_EQ(folder_names(dir.path / "folder"), std::vector<std::string>{"inside"});
    EXPECT_EQ(file_text(dir.path / "old.vld"), "old world");
    EXPECT_EQ(file_text(dir.path / "folder" / "inside"), "kept");
  }
}

// A write that fails halfway (here: the file-size limit of the process) must not cut the old
// file short, which writing in place would.
TEST(DiskFileWrite, FailureHalfwayLeavesTheOldFile) {
  temp_directory dir;
  fs::path target = dir.path / "w.vld";
  file_put(target, "old world");

  struct rlimit previous;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct rlimit small = previous;
  // Below the 10000 bytes written, so the limit is reached partway. Only the soft limit is
  // lowered, which lets the process raise it again afterwards.
  small.rlim_cur = 4096;
  // SIGXFSZ ends the process by default; when it is ignored, the write fails with EFBIG instead
  // and the error can be checked.
  void (*previous_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  disk_problem problem;
  std::int32_t result = text_write(target, std::string(10000, 'x'), problem);
  // Restored before any check, so that the limit cannot touch what the test program itself writes
  // to a file.
  setrlimit(RLIMIT_FSIZE, &previous);
  signal(SIGXFSZ, previous_handler);

  EXPECT_EQ(result, -1);
  EXPECT_STREQ(problem.action, "cannot write");
  EXPECT_EQ(problem.error_number, EFBIG);
  EXPECT_EQ(file_text(target), "old world");
  EXPECT_EQ(folder_names(dir.path), std::vector<std::string>{"w.vld"});
}

// A pipe or a device named as the output (a FIFO here, /dev/null or /dev/stdout in use) takes
// the bytes; renaming a file over it would replace the node itself.
TEST(DiskFileWrite, PipeTargetReceivesTheBytesAndStays) {
  temp_directory dir;
  fs::path pipe_path = dir.path / "pipe";
  ASSERT_EQ(mkfifo(pipe_path.c_str(), 0600), 0);
  // Opened first without blocking, so the writer's open finds a reader.
  int reader = open(pipe_path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  disk_problem problem;
  // The 14 bytes fit in the pipe's own buffer, so the write can finish although nothing reads
  // until afterwards.
  EXPECT_EQ(text_write(pipe_path, "streamed world", problem), 0) << disk_problem_text(problem);
  char got[64] = {};
  ssize_t length = read(reader, got, sizeof got);
  close(reader);
  // A failed read returns -1, which becomes an empty string here and not a huge length.
  EXPECT_EQ(std::string(got, length > 0 ? static_cast<std::size_t>(length) : 0), "streamed world");
  struct stat status;
  // lstat looks at the node itself, without following a link put in its place.
  ASSERT_EQ(lstat(pipe_path.c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_EQ(folder_names(dir.path), std::vector<std::string>{"pipe"});
}

// An error number of 0 means there is no system error to name, so the action stands alone without
// a colon.
TEST(DiskProblemText, NamesTheActionAndTheSystemError) {
  EXPECT_EQ(disk_problem_text({"cannot open", ENOENT}), "cannot open: No such file or directory");
  EXPECT_EQ(disk_problem_text({"is too large", 0}), "is too large");
}

}  // namespace
