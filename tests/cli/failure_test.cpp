// The runner's refusals: each bad argument, unreadable or refused world file and unwritable
// output gives one line on standard error naming it, and its own exit status.
#ifdef VELDMOOR_CLI_PATH

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "file_contents.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

void expect_one_line_naming(const cli_result& r, const std::string& named) {
  std::vector<std::string> lines = cli_lines(r.err);
  ASSERT_EQ(lines.size(), 1u) << r.err;
  EXPECT_EQ(lines[0].rfind("veldmoor-cli: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(named), std::string::npos) << lines[0];
}

struct refusal {
  std::vector<std::string> args;
  std::string named;  // the argument or file the message must name
};

TEST(CliArguments, EachBadArgumentGivesOneLineAndStatusTwo) {
  const refusal cases[] = {
      {{}, "subcommand"},
      {{"walk"}, "walk"},
      {{"run", "--bogus"}, "--bogus"},
      {{"run", "--seed", "abc"}, "--seed"},
      {{"run", "--seed", "-1"}, "--seed"},
      {{"run", "--seed", "4294967296"}, "--seed"},
      {{"run", "--seed", "12x"}, "--seed"},
      {{"run", "--seed"}, "--seed"},
      {{"run", "--cycles", "ten"}, "--cycles"},
      {{"run", "--cycles", "-5"}, "--cycles"},
      {{"run", "--days", "1.5"}, "--days"},
      {{"run", "--days", "99999999999999999999"}, "--days"},
      {{"run", "--cycles", "10", "--days", "1"}, "--days"},
      {{"run", "--stats-every", "0", "--stats", "s.csv"}, "--stats-every"},
      {{"run", "--stats-every", "10"}, "--stats"},
      {{"run", "--save", ""}, "--save"},
      {{"run", "--save", "same.out", "--xml", "./same.out"}, "same.out"},
      {{"run", "--stats", "x.bin", "--dump-land", "x.bin"}, "x.bin"},
      {{"bench", "--beings", "0"}, "--beings"},
      {{"bench", "--cycles", "0"}, "--cycles"},
      {{"bench", "--beings", "90"}, "89"},
      // the runner's own words for these, and where to look for help
      {{"run", "--seed", "1", "--cycles", "5", "--seed", "2"}, "--seed is given twice"},
      {{"run", "--xml=a.xml", "--xml=b.xml"}, "--xml is given twice"},
      {{"run", "--bogus"}, "see veldmoor-cli run --help"},
      {{"bench", "--beings", "90"}, "from 1 to 89"},
      {{"run", "--save-every", "10"}, "--save FILE"},
      {{"run", "--save", "a.vld", "--save-every", "0"}, "--save-every"},
  };
  for (const refusal& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    temp_directory dir;
    cli_result r = cli_run(dir.path, c.args);
    EXPECT_EQ(r.status, 2);
    expect_one_line_naming(r, c.named);
    // nothing was run, so nothing was written
    EXPECT_TRUE(fs::is_empty(dir.path));
  }
}

TEST(CliArguments, HelpDocumentsEveryOptionWithAnExample) {
  temp_directory dir;
  cli_result top = cli_run(dir.path, {"--help"});
  EXPECT_EQ(top.status, 0);
  EXPECT_NE(top.out.find("run"), std::string::npos);
  EXPECT_NE(top.out.find("bench"), std::string::npos);
  EXPECT_NE(top.out.find("Example"), std::string::npos);

  cli_result run = cli_run(dir.path, {"run", "--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"--seed", "--cycles", "--days", "--load", "--save", "--save-every",
                             "--xml", "--dump-brains", "--dump-land", "--dump-weather", "--stats",
                             "--stats-every", "--quiet", "Example", "Exit status", "130", "143"}) {
    EXPECT_NE(run.out.find(option), std::string::npos) << option;
  }
  cli_result bench = cli_run(dir.path, {"bench", "--help"});
  EXPECT_EQ(bench.status, 0);
  for (const char* option : {"--beings", "1 to 89", "--cycles", "Example"}) {
    EXPECT_NE(bench.out.find(option), std::string::npos) << option;
  }

  cli_result version = cli_run(dir.path, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("veldmoor-cli ", 0), 0u) << version.out;
  EXPECT_NE(version.out.find("signature 22084, format version 0"), std::string::npos)
      << version.out;
}

class CliWorldFile : public ::testing::Test {
 protected:
  // A real saved world of a few beings to cut refused files from.
  void SetUp() override {
    cli_result r = cli_run(dir.path, {"run", "--seed", "5", "--cycles", "0", "--save", "good.vld"});
    ASSERT_EQ(r.status, 0) << r.err;
    good = cli_file_text(dir.path / "good.vld");
    std::size_t start = good.find("bng{");
    ASSERT_NE(start, std::string::npos);
    std::size_t end = good.find("};", start);
    ASSERT_NE(end, std::string::npos);
    being_section = good.substr(start, end + 2 - start) + "\r\n";
  }
  temp_directory dir;
  std::string good;
  std::string being_section;
};

TEST_F(CliWorldFile, UnreadableOrRefusedFilesGiveOneLineAndStatusThree) {
  const std::string simulation = "sim{\r\n\tsig=22084;\r\n\tver=0;\r\n};\r\n";
  std::string crowd = simulation;
  for (int i = 0; i < 90; ++i) crowd += being_section;
  fs::create_directory(dir.path / "folder.vld");
  struct bad_file {
    const char* name;
    std::string content;  // none: the file is not made
    bool made;
    const char* reason;  // a part of the message
  };
  const bad_file cases[] = {
      {"missing.vld", "", false, "No such file"},
      {"folder.vld", "", false, "Is a directory"},
      {"empty.vld", "", true, "refused"},
      {"land-first.vld", "lnd{\r\n\ttim=5;\r\n};\r\n", true, "simulation section (sim{)"},
      {"version.vld", "sim{\r\n\tsig=22084;\r\n\tver=1;\r\n};\r\n", true, "signature"},
      {"signature.vld", "sim{\r\n\tsig=22085;\r\n\tver=0;\r\n};\r\n", true, "signature"},
      {"unknown-tag.vld", simulation + "lnd{\r\n\txyz=5;\r\n};\r\n", true, "unknown tag \"xyz=\""},
      {"crowd.vld", crowd, true, "Too many apes"},
      {"text.vld", "hello, world\n", true, "refused"},
  };
  for (const bad_file& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.made) file_put(dir.path / c.name, c.content);
    cli_result r = cli_run(
        dir.path, {"run", "--seed", "1", "--cycles", "5", "--load", c.name, "--save", "out.vld"});
    EXPECT_EQ(r.status, 3);
    expect_one_line_naming(r, std::string("'") + c.name + "'");
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    // a refused world is not run, and not saved over anything
    EXPECT_FALSE(fs::exists(dir.path / "out.vld"));
  }
}

TEST_F(CliWorldFile, SimulationSectionAloneOpensAnEmptyWorld) {
  file_put(dir.path / "none.vld", "sim{\r\n\tsig=22084;\r\n\tver=0;\r\n};\r\n");
  cli_result r = cli_run(dir.path, {"run", "--load", "none.vld", "--cycles", "3", "--stats",
                                    "s.csv", "--stats-every", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines = cli_lines(cli_file_text(dir.path / "s.csv"));
  ASSERT_EQ(lines.size(), 5u);
  // after seed, cycle, day and minute: population, females, males, awake, mean energy,
  // births and deaths all 0 in every row
  for (std::size_t k = 1; k < lines.size(); ++k) {
    std::string counts = lines[k];
    for (int field = 0; field < 4; ++field) counts = counts.substr(counts.find(',') + 1);
    EXPECT_EQ(counts, "0,0,0,0,0,0,0") << lines[k];
  }
}

// Every output is checked before the first cycle, so a typo costs no run: a hundred days are
// not simulated only to fail at the end, and nothing is written.
TEST_F(CliWorldFile, UnwritableOutputsAreFoundBeforeTheRun) {
  fs::create_directory(dir.path / "folder");
  file_put(dir.path / "folder" / "inside", "kept");
  file_put(dir.path / "old.csv", "old statistics");
  file_put(dir.path / "keep.vld", "old world");
  cli_result r =
      cli_run(dir.path, {"run", "--seed", "5", "--days", "100", "--save", "keep.vld", "--xml",
                         "no-folder/w.xml", "--dump-land", "folder", "--stats", "old.csv"});
  EXPECT_EQ(r.status, 5);
  std::vector<std::string> lines = cli_lines(r.err);
  ASSERT_EQ(lines.size(), 2u) << r.err;
  EXPECT_NE(lines[0].find("'no-folder/w.xml'"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("No such file or directory"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("'folder'"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("Is a directory"), std::string::npos) << lines[1];
  // nothing was written over, and the folder in the way is untouched
  EXPECT_EQ(cli_file_text(dir.path / "keep.vld"), "old world");
  EXPECT_EQ(cli_file_text(dir.path / "old.csv"), "old statistics");
  EXPECT_EQ(cli_file_text(dir.path / "folder" / "inside"), "kept");
  EXPECT_FALSE(fs::exists(dir.path / "no-folder"));
}

// The runner in dir under a file-size limit of `limit` bytes, standard output and error into
// files of the folder above dir's files.
cli_result cli_run_limited(const fs::path& folder, const fs::path& capture,
                           std::vector<std::string> args, rlim_t limit) {
  const std::string program = VELDMOOR_CLI_PATH;
  const std::string out_path = (capture / "out").string();
  const std::string err_path = (capture / "err").string();
  std::vector<char*> argv = cli_argv(program, args);
  pid_t child = fork();
  if (child == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    struct rlimit small = {limit, limit};
    if (out < 0 || err < 0 || chdir(folder.c_str()) != 0 || setrlimit(RLIMIT_FSIZE, &small) != 0)
      _exit(126);
    signal(SIGXFSZ, SIG_DFL);
    dup2(out, 1);
    dup2(err, 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (child <= 0) return {-1, "", ""};
  return {cli_wait_status(child), cli_file_text(out_path), cli_file_text(err_path)};
}

// Past the process's file-size limit a write fails like any other (status 5, one line), rather
// than the signal ending the runner with a half-written temporary file beside the old one.
TEST_F(CliWorldFile, FileSizeLimitIsAnOutputFailure) {
  file_put(dir.path / "w.xml", "old summary");
  temp_directory capture;
  cli_result r =
      cli_run_limited(dir.path, capture.path,
                      {"run", "--seed", "5", "--cycles", "0", "--xml", "w.xml", "--quiet"}, 4096);
  EXPECT_EQ(r.status, 5);
  expect_one_line_naming(r, "'w.xml'");
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_EQ(cli_file_text(dir.path / "w.xml"), "old summary");
  EXPECT_EQ(folder_names(dir.path), (std::vector<std::string>{"good.vld", "w.xml"}));
}

// All or nothing: when one output fails at the end (here the land dump, past a file-size limit
// that the saved world fits under), no other output replaces its old file, and nothing goes
// into standard output either.
TEST_F(CliWorldFile, AFailedOutputReplacesNoOtherFile) {
  file_put(dir.path / "keep.vld", "old world");
  temp_directory capture;
  cli_result r = cli_run_limited(dir.path, capture.path,
                                 {"run", "--seed", "5", "--cycles", "3", "--save", "keep.vld",
                                  "--dump-land", "land.bin", "--stats", "/dev/stdout", "--quiet"},
                                 16384);
  EXPECT_EQ(r.status, 5);
  EXPECT_NE(r.err.find("'land.bin'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_EQ(cli_file_text(dir.path / "keep.vld"), "old world");
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(folder_names(dir.path), (std::vector<std::string>{"good.vld", "keep.vld"}));

  // the same outputs without the limit are all written
  cli_result whole = cli_run(dir.path, {"run", "--seed", "5", "--cycles", "3", "--save", "keep.vld",
                                        "--dump-land", "land.bin", "--quiet"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(cli_file_text(dir.path / "keep.vld").rfind("/*", 0), 0u);
  EXPECT_EQ(cli_file_text(dir.path / "land.bin").size(), 65536u);
}

TEST_F(CliWorldFile, ControlCharactersInANameStayInOneLine) {
  cli_result r = cli_run(dir.path, {"run", "--load", "bad\nname\033[2J.vld"});
  EXPECT_EQ(r.status, 3);
  expect_one_line_naming(r, "'bad\\x0aname\\x1b[2J.vld'");
}

}  // namespace

#endif
