// The write every save goes through (the runner's outputs and checkpoints, the desktop's Save)
// on disks that refuse it for real: a full tmpfs, a read-only one and /dev/full. Each write
// fails with the system's reason, the file that was there keeps its bytes, and nothing else
// is left in the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_contents.h"
#include "io/disk_file.h"
#include "mounted_tmpfs.h"

namespace {

namespace fs = std::filesystem;

struct refusing_disk_case {
  const char* name;
  bool read_only;      // else full
  std::size_t length;  // bytes written over the old file
  int error_number;    // what the system says
};

TEST(DiskFull, AWriteRefusedByTheDiskKeepsTheOldFileAndLeavesNothing) {
  const refusing_disk_case cases[] = {
      {"full disk, a small text", false, 100, ENOSPC},
      {"full disk, a large text", false, 1 << 20, ENOSPC},
      {"read-only disk", true, 100, EROFS},
  };
  for (const refusing_disk_case& c : cases) {
    SCOPED_TRACE(c.name);
    mounted_tmpfs disk;
    if (!disk.refused.empty()) GTEST_SKIP() << disk.refused;
    const fs::path target = disk.path / "world.vld";
    std::ofstream(target, std::ios::binary) << "old world";
    ASSERT_TRUE(c.read_only ? disk.make_read_only() : disk.fill());
    const std::vector<std::string> before = folder_names(disk.path);

    const std::vector<std::uint8_t> bytes(c.length, 'n');
    disk_problem problem = {};
    EXPECT_EQ(disk_file_write(target.c_str(), bytes.data(), bytes.size(), problem), -1);
    EXPECT_EQ(problem.error_number, c.error_number) << disk_problem_text(problem);
    EXPECT_NE(problem.action, nullptr);
    EXPECT_EQ(file_text(target), "old world");
    EXPECT_EQ(folder_names(disk.path), before) << "no temporary file is left";

    // a new file on the same disk fails alike and is not left behind
    EXPECT_EQ(disk_file_write((disk.path / "new.vld").c_str(), bytes.data(), bytes.size(), problem),
              -1);
    EXPECT_EQ(folder_names(disk.path), before);
  }
}

TEST(DiskFull, DevFullRefusesEveryWrite) {
  const std::vector<std::uint8_t> bytes(5000, 'n');
  disk_problem problem = {};
  EXPECT_EQ(disk_file_write("/dev/full", bytes.data(), bytes.size(), problem), -1);
  EXPECT_EQ(problem.error_number, ENOSPC) << disk_problem_text(problem);
  EXPECT_NE(disk_problem_text(problem).find("No space left on device"), std::string::npos)
      << disk_problem_text(problem);
}

}  // namespace
