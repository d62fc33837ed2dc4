// Installs the build into a temporary prefix and runs the installed programs from there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

// status is the exit code, or -1 when the command could not be started or did not exit normally,
// so 0 always means a normal, successful end.
struct command_result {
  int status;
  std::string output;
};

// Runs the command through the shell and reads its output to the end before pclose waits for it; a
// command with much to say would otherwise block on a full pipe. The redirect is added at the end
// of the text, so in a chain joined by && it covers the last command.
command_result command_run(const std::string& command) {
  command_result result{-1, {}};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, got);
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// Keeps spaces and shell characters in a path literal. The path itself must hold no single quote.
std::string quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

TEST(Install, ThePrefixHoldsBothProgramsTheDocsAndTheDesktopEntry) {
  temp_directory prefix;
  command_result install =
      command_run(std::string(VELDMOOR_CMAKE_COMMAND) + " --install " + quoted(VELDMOOR_BUILD_DIR) +
                  " --prefix " + quoted(prefix.path));
  ASSERT_EQ(install.status, 0) << install.output;

  fs::path bin = prefix.path / "bin";
  EXPECT_TRUE(fs::exists(bin / "veldmoor"));
  // ASSERT and not EXPECT, since the run below depends on this program.
  ASSERT_TRUE(fs::exists(bin / "veldmoor-cli"));
  EXPECT_TRUE(fs::exists(prefix.path / "share/doc/veldmoor/README.md"));
  EXPECT_TRUE(fs::exists(prefix.path / "share/doc/veldmoor/world-format.md"));
  EXPECT_TRUE(fs::exists(prefix.path / "share/doc/veldmoor/examples/wanderer.txt"));
  fs::path entry = prefix.path / "share/applications/veldmoor.desktop";
  ASSERT_TRUE(fs::exists(entry));
  EXPECT_TRUE(fs::exists(prefix.path / "share/icons/hicolor/scalable/apps/veldmoor.svg"));

  // The installed runner works from anywhere.
  temp_directory work;
  fs::path saved = work.path / "world.vld";
  fs::path example = prefix.path / "share/doc/veldmoor/examples/wanderer.txt";
  command_result run = command_run(
      "cd " + quoted(work.path) + " && " + quoted(bin / "veldmoor-cli") +
      " run --quiet --seed 7 --cycles 30 --script " + quoted(example) + " --save " + quoted(saved));
  ASSERT_EQ(run.status, 0) << run.output;
  // Only shows that a world of some size was written; its content is not looked at.
  EXPECT_GT(fs::file_size(saved), 100u);

  // The desktop program answers --help without a display.
  command_result help =
      command_run("env -u DISPLAY -u WAYLAND_DISPLAY " + quoted(bin / "veldmoor") + " --help");
  EXPECT_EQ(help.status, 0) << help.output;
  EXPECT_NE(help.output.find("VELDMOOR_SEED"), std::string::npos);
  // Matches any version that starts with 0, so a minor release needs no change here.
  EXPECT_NE(help.output.find("veldmoor 0."), std::string::npos) << help.output;

  // This comes last because the skip ends the test: everything above has been checked by then,
  // with or without the tool.
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "desktop-file-validate is not installed (scripts/bootstrap installs it)";
  }
  command_result valid = command_run("desktop-file-validate " + quoted(entry));
  EXPECT_EQ(valid.status, 0) << valid.output;
  // The tool can print hints and still exit with 0, so the output has to be empty as well.
  EXPECT_EQ(valid.output, "") << "no warnings or hints";
}

}  // namespace
