// The runner's outputs on disks that refuse them for real: a full tmpfs, a read-only one and
// /dev/full. Every output option, each on its own: status 5, messages that name the file and
// the system's reason, the old file as it was and nothing new in its folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "file_contents.h"
#include "mounted_tmpfs.h"

#ifdef VELDMOOR_CLI_PATH

namespace {

namespace fs = std::filesystem;

struct output_case {
  const char* option;
  const char* file;  // inside the disk; it holds an old file, except for the snapshot folder
};

const output_case outputs[] = {
    {"--save", "world.vld"},         {"--xml", "world.xml"},      {"--stats", "stats.csv"},
    {"--dump-brains", "brains.bin"}, {"--dump-land", "land.bin"}, {"--dump-weather", "weather.bin"},
    {"--snapshot", "pictures"},
};

// Every line is one of the runner's messages, and one names the file (or, for a folder, a
// file in it) with the reason.
void expect_messages(const cli_result& r, const std::string& file, const std::string& reason) {
  bool named = false;
  for (const std::string& line : cli_lines(r.err)) {
    EXPECT_EQ(line.rfind("veldmoor-cli: ", 0), 0u) << line;
    named = named || ((line.find("'" + file + "'") != std::string::npos ||
                       line.find("'" + file + "/") != std::string::npos) &&
                      line.find(reason) != std::string::npos);
  }
  EXPECT_TRUE(named) << "no line names '" << file << "' with \"" << reason << "\":\n" << r.err;
}

// One mounted disk for every output; read_only makes it read-only, otherwise full, or read-only
// after the old files are in place.
void outputs_on_refusing_disk(bool read_only) {
  mounted_tmpfs disk;
  if (!disk.refused.empty()) GTEST_SKIP() << disk.refused;
  for (const output_case& o : outputs)
    if (std::string(o.option) != "--snapshot")
      std::ofstream(disk.path / o.file, std::ios::binary) << "old " << o.file;
  ASSERT_TRUE(read_only ? disk.make_read_only() : disk.fill());
  const std::vector<std::string> before = folder_names(disk.path);
  const std::string reason = read_only ? "Read-only file system" : "No space left on device";

  for (const output_case& o : outputs) {
    SCOPED_TRACE(o.option);
    const std::string path = (disk.path / o.file).string();
    const cli_result r =
        cli_run(disk.base.path, {"run", "--seed", "5", "--cycles", "2", o.option, path, "--quiet"});
    EXPECT_EQ(r.status, 5) << r.err;
    expect_messages(r, path, reason);
    if (std::string(o.option) != "--snapshot") {
      EXPECT_EQ(cli_file_text(disk.path / o.file), std::string("old ") + o.file);
    } else if (!read_only) {
      // the folder is made before the run, as for any run; it stays, with nothing in it
      EXPECT_TRUE(fs::is_directory(disk.path / o.file));
      EXPECT_TRUE(folder_names(disk.path / o.file).empty()) << "no picture is left half-written";
      fs::remove(disk.path / o.file);
    }
    EXPECT_EQ(folder_names(disk.path), before) << "nothing new is left on the disk";
  }

  // all outputs at once: none of them replaces its old file
  std::vector<std::string> all = {"run", "--seed", "5", "--cycles", "2", "--quiet"};
  for (const output_case& o : outputs) {
    all.push_back(o.option);
    all.push_back((disk.path / o.file).string());
  }
  const cli_result r = cli_run(disk.base.path, all);
  EXPECT_EQ(r.status, 5) << r.err;
  if (!read_only) {
    EXPECT_TRUE(folder_names(disk.path / "pictures").empty());
    fs::remove(disk.path / "pictures");
  }
  EXPECT_EQ(folder_names(disk.path), before);
  for (const output_case& o : outputs)
    if (std::string(o.option) != "--snapshot") {
      EXPECT_EQ(cli_file_text(disk.path / o.file), std::string("old ") + o.file) << o.option;
    }
}

TEST(CliDiskFull, EveryOutputOnAFullDiskFailsWithStatusFiveAndKeepsTheOldFile) {
  outputs_on_refusing_disk(false);
}

TEST(CliDiskFull, EveryOutputInAReadOnlyFolderFailsBeforeTheRun) {
  outputs_on_refusing_disk(true);
}

// A checkpoint that the full disk refuses is reported by its cycle and the run goes on; the
// final save fails too, and the old world is still the one on the disk.
TEST(CliDiskFull, CheckpointsOnAFullDiskAreReportedAndTheOldWorldStays) {
  mounted_tmpfs disk;
  if (!disk.refused.empty()) GTEST_SKIP() << disk.refused;
  std::ofstream(disk.path / "long.vld", std::ios::binary) << "old world";
  ASSERT_TRUE(disk.fill());
  const std::vector<std::string> before = folder_names(disk.path);
  const std::string path = (disk.path / "long.vld").string();
  const cli_result r = cli_run(disk.base.path, {"run", "--seed", "5", "--cycles", "50", "--save",
                                                path, "--save-every", "20", "--quiet"});
  EXPECT_EQ(r.status, 5) << r.err;
  EXPECT_NE(r.err.find("checkpoint of cycle 20 was not written"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("checkpoint of cycle 40 was not written"), std::string::npos) << r.err;
  expect_messages(r, path, "No space left on device");
  EXPECT_EQ(cli_file_text(disk.path / "long.vld"), "old world");
  EXPECT_EQ(folder_names(disk.path), before);
}

// /dev/full takes nothing: each output written straight into it fails with status 5.
TEST(CliDiskFull, DevFullAsEachOutputGivesStatusFive) {
  temp_directory dir;
  for (const output_case& o : outputs) {
    if (std::string(o.option) == "--snapshot") continue;  // a folder, never a device
    SCOPED_TRACE(o.option);
    const cli_result r = cli_run(
        dir.path, {"run", "--seed", "5", "--cycles", "2", o.option, "/dev/full", "--quiet"});
    EXPECT_EQ(r.status, 5) << r.err;
    expect_messages(r, "/dev/full", "No space left on device");
    EXPECT_TRUE(folder_names(dir.path).empty());
  }
}

}  // namespace

#endif
