// The runner's --script and --trace: a script steers the run, its first run is traced to the
// --trace file (or a time-stamped file in the current folder), and a refused script stops the
// runner with status 4 before anything is written.
#ifdef VELDMOOR_CLI_PATH

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

// A new world starts at midnight, when its fed beings sleep; the first awake being, and so
// the first run of a script, comes with the dawn.
const char* const kDawn = "360";

// The stream closes when the function returns, so the text is fully on disk before a test starts
// the runner on it. Binary mode writes the bytes exactly as given, with no line-end translation.
void file_put(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Gives bare names, without the folder, so they compare directly with names such as "bad.txt". A
// directory iterator promises no order; callers therefore check a count, look for a prefix or
// expect a single name.
std::vector<fs::path> folder_files(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    files.push_back(entry.path().filename());
  return files;
}

TEST(CliScript, TraceGoesToTheTraceFile) {
  temp_directory folder;
  file_put(folder.path / "east.txt", "function ( being ) { facing = 0 ; speed = 300 / 100 ; }");
  // The script's first run needs an awake being, so this run must last until dawn; with fewer
  // cycles there might be nothing to trace.
  const cli_result r = cli_run(folder.path, {"run", "--seed", "42", "--cycles", kDawn, "--script",
                                             "east.txt", "--trace", "trace.txt", "--quiet"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The trace is not a copy of the source: it has its own line breaks and indents, and it shows
  // computed values, so `300 / 100` in the script appears as 3.
  EXPECT_EQ(cli_file_text(folder.path / "trace.txt"),
            "function( being ){\n  facing = 0 ;\n  speed = 3 ;\n  }\n");
  // nothing else is written, no time-stamped log either
  EXPECT_EQ(folder_files(folder.path).size(), 2u);
}

TEST(CliScript, WithoutTraceTheLogTakesItsTimeStampedName) {
  temp_directory folder;
  file_put(folder.path / "s.txt", "function(being){}");
  const cli_result r =
      cli_run(folder.path, {"run", "--seed", "42", "--cycles", kDawn, "--script", "s.txt"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The name depends on the clock and cannot be known beforehand, so the log is picked out by its
  // fixed prefix.
  std::vector<fs::path> logs;
  for (const fs::path& name : folder_files(folder.path))
    if (name.string().rfind("as_run_", 0) == 0) logs.push_back(name);
  ASSERT_EQ(logs.size(), 1u);
  // The digits differ from run to run, so just the length is compared with a sample name: 7
  // characters of prefix, 12 digits and 4 of extension make 23.
  EXPECT_EQ(logs[0].string().size(), std::string("as_run_261222093000.txt").size());
  EXPECT_EQ(cli_file_text(folder.path / logs[0]), "function( being ){\n  }\n");
}

TEST(CliScript, ARefusedScriptGivesStatusFourAndWritesNothing) {
  struct row {
    const char* text;
    const char* reason;
  };
  // Three ways to be refused: a number too large, syntax the script language does not know, and a
  // file that exists but is empty. Each must give the same status with its own reason.
  const row rows[] = {
      {"function(being){ a = 70000 ; }", "Number out of range"},
      {"function(being){ a = b . c ; }", "Unknown syntax"},
      {"", "No file presented"},
  };
  for (const row& c : rows) {
    // A fresh folder for each row, so that a file left by one case cannot spoil the listing of the
    // next.
    temp_directory folder;
    file_put(folder.path / "bad.txt", c.text);
    const cli_result r =
        cli_run(folder.path, {"run", "--seed", "42", "--cycles", "5", "--script", "bad.txt",
                              "--trace", "t.txt", "--save", "w.vld", "--stats", "s.csv"});
    EXPECT_EQ(r.status, 4) << c.text;
    EXPECT_NE(r.err.find("bad.txt"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    // Trace, save and statistics were all asked for, so a listing of the script alone shows that
    // the refusal came before any of those files was created.
    EXPECT_EQ(folder_files(folder.path), std::vector<fs::path>{"bad.txt"}) << c.text;
  }
  // A script file that does not exist counts as a refused script, status 4, and not as a faulty
  // command line, status 2. The folder must stay empty although a save was asked for.
  temp_directory folder;
  const cli_result missing =
      cli_run(folder.path, {"run", "--cycles", "1", "--script", "absent.txt", "--save", "w.vld"});
  EXPECT_EQ(missing.status, 4);
  EXPECT_NE(missing.err.find("absent.txt"), std::string::npos) << missing.err;
  EXPECT_TRUE(folder_files(folder.path).empty());
}

TEST(CliScript, AFailingRunIsReportedAndTheRunGoesOn) {
  temp_directory folder;
  // A new world has 22 beings, and the count itself used as a selection is out of range, which
  // makes the script fail while it runs although it was accepted when read.
  file_put(folder.path / "s.txt", "function(being){ select_being = number_beings ; a = state ; }");
  const cli_result r = cli_run(folder.path, {"run", "--seed", "42", "--cycles", kDawn, "--script",
                                             "s.txt", "--trace", "t.txt", "--save", "w.vld"});
  // Unlike a refusal, a failure during a run is only reported: the runner still ends with status 0
  // and writes the saved world.
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.err.find("Selected being out of range"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("First value failed"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(folder.path / "w.vld"));
  // The trace breaks off at the error. Neither the assignment to `a` nor the closing brace
  // follows, which tells a failed run from a finished one.
  EXPECT_EQ(
      cli_file_text(folder.path / "t.txt"),
      "function( being ){\n  select_being = 22 ;\n   [ ERROR : Selected being out of range ]\n  ");
}

TEST(CliScript, TraceNeedsAScriptAndItsOwnFile) {
  temp_directory folder;
  EXPECT_EQ(cli_run(folder.path, {"run", "--cycles", "1", "--trace", "t.txt"}).status, 2);
  file_put(folder.path / "s.txt", "function(being){}");
  // Trace and save name the same file, where one would overwrite the other. Like a trace without a
  // script, this is a mistake in the command line and gives status 2.
  EXPECT_EQ(cli_run(folder.path, {"run", "--cycles", "1", "--script", "s.txt", "--trace", "w.vld",
                                  "--save", "w.vld"})
                .status,
            2);
  const cli_result help = cli_run(folder.path, {"run", "--help"});
  EXPECT_NE(help.out.find("--script"), std::string::npos);
  EXPECT_NE(help.out.find("docs/scripting.md"), std::string::npos);
  EXPECT_NE(help.out.find("--trace"), std::string::npos);
  EXPECT_NE(help.out.find("4 the script was refused"), std::string::npos);
}

}  // namespace

#endif
