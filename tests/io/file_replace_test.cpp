// Links, descriptors and staged replaces: where an output's bytes really land, and that a
// staged replace leaves the old file until it is committed.
#include "io/file_replace.h"
#include "file_contents.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/disk_file.h"
#include "io/file_target.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

std::int32_t text_write(const std::string& path, const std::string& text, disk_problem& problem) {
  return disk_file_write(path.c_str(), reinterpret_cast<const std::uint8_t*>(text.data()),
                         text.size(), problem);
}

std::int32_t text_stage(file_replace& replace, const std::string& path, const std::string& text,
                        disk_problem& problem) {
  return file_replace_stage(replace, path.c_str(),
                            reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                            problem);
}

bool is_link(const fs::path& path) {
  return fs::is_symlink(fs::symlink_status(path));
}

// A link keeps being a link, whether it points to a file elsewhere, through a chain, or at
// nothing yet; the temporary file lives beside the resolved target, never beside the link.
TEST(FileReplaceLinks, TheLinkStaysAndItsTargetGetsTheContent) {
  temp_directory dir;
  fs::create_directory(dir.path / "links");
  fs::create_directory(dir.path / "data");
  file_put(dir.path / "data" / "target.xml", "old");
  fs::permissions(dir.path / "data" / "target.xml", fs::perms(0640));
  fs::create_symlink("../data/target.xml", dir.path / "links" / "relative.xml");
  fs::create_symlink(dir.path / "links" / "relative.xml", dir.path / "links" / "chain.xml");
  fs::create_symlink("../data/later.xml", dir.path / "links" / "dangling.xml");

  struct through {
    const char* link;
    const char* target;
  };
  const through cases[] = {
      {"relative.xml", "target.xml"}, {"chain.xml", "target.xml"}, {"dangling.xml", "later.xml"}};
  for (const through& c : cases) {
    SCOPED_TRACE(c.link);
    const std::string content = std::string("new through ") + c.link;
    disk_problem problem;
    ASSERT_EQ(text_write((dir.path / "links" / c.link).string(), content, problem), 0)
        << disk_problem_text(problem);
    EXPECT_TRUE(is_link(dir.path / "links" / c.link));
    EXPECT_EQ(file_text(dir.path / "data" / c.target), content);
    EXPECT_FALSE(is_link(dir.path / "data" / c.target));
  }
  EXPECT_EQ(folder_names(dir.path / "links"),
            (std::vector<std::string>{"chain.xml", "dangling.xml", "relative.xml"}));
  EXPECT_EQ(folder_names(dir.path / "data"), (std::vector<std::string>{"later.xml", "target.xml"}));
  // the replaced file kept its permissions through the link
  EXPECT_EQ(fs::status(dir.path / "data" / "target.xml").permissions(), fs::perms(0640));
}

TEST(FileReplaceLinks, ALinkLoopIsRefusedAndLeftAlone) {
  temp_directory dir;
  fs::create_symlink("b", dir.path / "a");
  fs::create_symlink("a", dir.path / "b");
  disk_problem problem;
  EXPECT_EQ(text_write((dir.path / "a").string(), "x", problem), -1);
  EXPECT_EQ(problem.error_number, ELOOP);
  EXPECT_TRUE(is_link(dir.path / "a"));
  EXPECT_EQ(folder_names(dir.path), (std::vector<std::string>{"a", "b"}));
}

// A descriptor named by path is written through, wherever it leads: into a pipe, or at the
// current end of a file that stays the same file. A link to such a name stays a link.
TEST(FileReplaceDescriptors, NamedDescriptorsAreWrittenThrough) {
  temp_directory dir;
  fs::path log = dir.path / "log.txt";
  file_put(log, "start;");
  int fd = open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  struct stat before;
  ASSERT_EQ(stat(log.c_str(), &before), 0);
  const std::string number = std::to_string(fd);
  fs::create_symlink("/proc/self/fd/" + number, dir.path / "to-fd");
  for (const std::string& name :
       {"/proc/self/fd/" + number, "/dev/fd/" + number, (dir.path / "to-fd").string()}) {
    SCOPED_TRACE(name);
    disk_problem problem;
    EXPECT_EQ(text_write(name, "row;", problem), 0) << disk_problem_text(problem);
  }
  close(fd);
  EXPECT_EQ(file_text(log), "start;row;row;row;");
  struct stat after;
  ASSERT_EQ(stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(is_link(dir.path / "to-fd"));
  EXPECT_EQ(folder_names(dir.path), (std::vector<std::string>{"log.txt", "to-fd"}));

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  disk_problem problem;
  EXPECT_EQ(text_write("/proc/self/fd/" + std::to_string(ends[1]), "piped", problem), 0);
  close(ends[1]);
  char got[16] = {};
  ssize_t length = read(ends[0], got, sizeof got);
  close(ends[0]);
  EXPECT_EQ(std::string(got, length > 0 ? static_cast<std::size_t>(length) : 0), "piped");
}

TEST(FileReplaceDescriptors, ResolvingNamesTheKindOfTarget) {
  temp_directory dir;
  file_put(dir.path / "plain", "x");
  struct expected {
    std::string path;
    file_target_kind kind;
  };
  const expected cases[] = {
      {"/dev/stdout", file_target_kind::descriptor},
      {"/dev/stderr", file_target_kind::descriptor},
      {"/dev/null", file_target_kind::stream},
      {(dir.path / "plain").string(), file_target_kind::file},
      {(dir.path / "new").string(), file_target_kind::file},
  };
  for (const expected& c : cases) {
    SCOPED_TRACE(c.path);
    file_target target;
    disk_problem problem;
    ASSERT_EQ(file_target_resolve(c.path.c_str(), target, problem), 0)
        << disk_problem_text(problem);
    EXPECT_EQ(target.kind, c.kind);
  }
  // a descriptor that is not open is refused before anything is written
  file_target target;
  disk_problem problem;
  EXPECT_EQ(file_target_resolve("/proc/self/fd/987654", target, problem), -1);
  EXPECT_EQ(problem.error_number, EBADF);
  // a missing folder is found when resolving, not after the work
  EXPECT_EQ(file_target_resolve((dir.path / "no" / "x").c_str(), target, problem), -1);
  EXPECT_STREQ(problem.action, "cannot create");
  EXPECT_EQ(problem.error_number, ENOENT);
}

// Staged content replaces nothing until it is committed, and an abandon leaves no trace.
TEST(FileReplaceStaging, OldFilesStayUntilTheCommit) {
  temp_directory dir;
  file_put(dir.path / "a.vld", "old a");
  file_put(dir.path / "b.xml", "old b");
  file_replace a, b;
  disk_problem problem;
  ASSERT_EQ(text_stage(a, (dir.path / "a.vld").string(), "new a", problem), 0);
  ASSERT_EQ(text_stage(b, (dir.path / "b.xml").string(), "new b", problem), 0);
  EXPECT_FALSE(file_replace_is_stream(a));
  EXPECT_EQ(file_text(dir.path / "a.vld"), "old a");
  EXPECT_EQ(file_text(dir.path / "b.xml"), "old b");
  file_replace_abandon(a);
  ASSERT_EQ(file_replace_commit(b, problem), 0) << disk_problem_text(problem);
  EXPECT_EQ(file_text(dir.path / "a.vld"), "old a");
  EXPECT_EQ(file_text(dir.path / "b.xml"), "new b");
  EXPECT_EQ(folder_names(dir.path), (std::vector<std::string>{"a.vld", "b.xml"}));

  // a stream keeps its bytes until the commit
  file_replace stream;
  ASSERT_EQ(text_stage(stream, "/dev/null", "gone", problem), 0);
  EXPECT_TRUE(file_replace_is_stream(stream));
  EXPECT_EQ(file_replace_commit(stream, problem), 0);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
