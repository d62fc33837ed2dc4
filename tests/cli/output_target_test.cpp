// Where a run's outputs land when their names are links or descriptors: a link stays a link
// and its target gets the content; /dev/stdout is the runner's own standard output, wherever
// that was redirected to, and is never renamed or replaced.
#ifdef VELDMOOR_CLI_PATH

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli_process.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

bool is_link(const fs::path& path) {
  return fs::is_symlink(fs::symlink_status(path));
}

TEST(CliOutputTarget, LinksStayAndTheirTargetsGetTheContent) {
  temp_directory dir;
  fs::create_directory(dir.path / "data");
  std::ofstream(dir.path / "target.xml") << "old summary";
  fs::create_symlink("target.xml", dir.path / "link.xml");
  fs::create_symlink("data/later.vld", dir.path / "dangling.vld");
  cli_result r = cli_run(dir.path, {"run", "--seed", "1", "--cycles", "1", "--xml", "link.xml",
                                    "--save", "dangling.vld", "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(is_link(dir.path / "link.xml"));
  EXPECT_EQ(fs::read_symlink(dir.path / "link.xml"), "target.xml");
  EXPECT_EQ(cli_file_text(dir.path / "target.xml").rfind("<?xml", 0), 0u);
  EXPECT_TRUE(is_link(dir.path / "dangling.vld"));
  EXPECT_EQ(cli_file_text(dir.path / "data" / "later.vld").rfind("/*", 0), 0u);
}

// Two names that lead to one file through links would leave only the output written last.
TEST(CliOutputTarget, TwoOutputsLeadingToOneFileAreRefused) {
  temp_directory dir;
  fs::create_symlink("t.xml", dir.path / "a.xml");
  fs::create_symlink("t.xml", dir.path / "b.vld");
  cli_result r = cli_run(dir.path, {"run", "--seed", "1", "--cycles", "1", "--xml", "a.xml",
                                    "--save", "b.vld", "--quiet"});
  EXPECT_EQ(r.status, 2);
  ASSERT_EQ(cli_lines(r.err).size(), 1u) << r.err;
  EXPECT_NE(r.err.find("--save 'b.vld' and --xml 'a.xml' lead to the same file"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir.path / "t.xml"));
}

TEST(CliOutputTarget, StandardOutputByNameIsWrittenThrough) {
  struct stat before;
  ASSERT_EQ(lstat("/dev/stdout", &before), 0);
  temp_directory dir;
  fs::create_symlink("/proc/self/fd/1", dir.path / "to-stdout.csv");
  for (const char* name : {"/dev/stdout", "to-stdout.csv"}) {
    SCOPED_TRACE(name);
    cli_result r = cli_run(dir.path, {"run", "--seed", "1", "--cycles", "120", "--stats", name});
    ASSERT_EQ(r.status, 0) << r.err;
    // the CSV reached the file standard output was redirected to, and nothing else did
    EXPECT_EQ(r.out.rfind("seed,cycle,day,minute,", 0), 0u) << r.out;
    EXPECT_EQ(cli_lines(r.out).size(), 4u) << r.out;
    EXPECT_NE(r.err.find("wrote '"), std::string::npos) << r.err;
  }
  EXPECT_TRUE(is_link(dir.path / "to-stdout.csv"));
  struct stat after;
  ASSERT_EQ(lstat("/dev/stdout", &after), 0);
  EXPECT_TRUE(S_ISLNK(after.st_mode));
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(fs::read_symlink("/dev/stdout"), "/proc/self/fd/1");
}

}  // namespace

#endif
