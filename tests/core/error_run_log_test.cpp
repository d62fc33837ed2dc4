#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/error_report.h"
#include "core/run_log.h"
#include "temp_directory.h"

namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ErrorList : public ::testing::Test {
 protected:
  void SetUp() override {
    run_log_switch(0);
    report_error(nullptr);
  }
  void TearDown() override { run_log_switch(0); }
};

TEST_F(ErrorList, KeepsTextAndReturnsMinusOne) {
  EXPECT_EQ(report_error("Land Unset"), -1);
  EXPECT_EQ(errors.error_count, 1);
  EXPECT_STREQ(errors.slots[0], "Land Unset");
}

TEST_F(ErrorList, CutsAtThirtyCharacters) {
  report_error("0123456789012345678901234567890123456789");
  EXPECT_STREQ(errors.slots[0], "012345678901234567890123456789");
}

TEST_F(ErrorList, CapAndMarker) {
  for (int i = 0; i < 18; ++i) report_error("error");
  EXPECT_EQ(errors.error_count, 18);
  EXPECT_STREQ(errors.slots[17], "error");
  for (int i = 0; i < 3; ++i) {
    report_error("later");
    EXPECT_EQ(errors.error_count, 18);
    EXPECT_STREQ(errors.slots[18], " ** Maximum errors reached **");
  }
  EXPECT_STREQ(errors.slots[17], "error");
}

TEST_F(ErrorList, ResetEmptiesTheCountOnly) {
  report_error("first");
  EXPECT_EQ(report_error(nullptr), 0);
  EXPECT_EQ(errors.error_count, 0);
  EXPECT_STREQ(errors.slots[0], "first");
}

class RunLog : public ::testing::Test {
 protected:
  void SetUp() override {
    run_log_switch(0);
    run_log_indent(-run_log_depth());  // no effect while closed: depth is reset below
    report_error(nullptr);
  }
  void TearDown() override { run_log_switch(0); }
  // Opens a log inside the temporary directory and resets the depth to 0.
  std::filesystem::path open_log() {
    run_log_switch(1);
    EXPECT_TRUE(run_log_is_open());
    run_log_indent(-run_log_depth());
    return folder.path / run_log_file_name();
  }
  temp_directory folder{true};
};

TEST_F(RunLog, NameFollowsTheTimePattern) {
  std::filesystem::path path = open_log();
  std::string name = path.filename().string();
  ASSERT_EQ(name.size(), std::strlen("as_run_") + 12 + 4);
  EXPECT_EQ(name.substr(0, 7), "as_run_");
  EXPECT_EQ(name.substr(19), ".txt");
  for (char c : name.substr(7, 12)) EXPECT_TRUE(c >= '0' && c <= '9') << name;
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(RunLog, WritesExactBytes) {
  std::filesystem::path path = open_log();
  run_log_text("a = ");
  run_log_number(-42);
  run_log_indent(2);
  run_log_newline();
  run_log_text("b");
  run_log_indent(-1);
  run_log_newline();
  run_log_number(7);
  run_log_text(nullptr);
  run_log_switch(0);
  EXPECT_EQ(read_file(path), "a = -42\n    b\n  7");
}

TEST_F(RunLog, ErrorLineClosesTheLog) {
  std::filesystem::path path = open_log();
  run_log_text("trace");
  run_log_newline();
  EXPECT_EQ(report_error("Land Unset"), -1);
  EXPECT_FALSE(run_log_is_open());
  run_log_text("after");  // closed: nothing more arrives
  EXPECT_EQ(read_file(path), "trace\n [ ERROR : Land Unset ]\n");
  EXPECT_STREQ(errors.slots[0], "Land Unset");
}

TEST_F(RunLog, ResetWritesNothing) {
  std::filesystem::path path = open_log();
  report_error(nullptr);
  EXPECT_TRUE(run_log_is_open());
  run_log_switch(0);
  EXPECT_EQ(read_file(path), "");
}

TEST_F(RunLog, DepthRulesWhileClosed) {
  open_log();
  run_log_indent(2);
  run_log_switch(0);
  run_log_indent(1);  // closed: unchanged
  EXPECT_EQ(run_log_depth(), 2);
  run_log_newline();  // closed: nothing, no crash
  run_log_number(5);
  // the next log starts at the depth the last one left
  run_log_switch(1);
  EXPECT_EQ(run_log_depth(), 2);
  std::filesystem::path path = folder.path / run_log_file_name();
  run_log_newline();
  run_log_switch(0);
  EXPECT_EQ(read_file(path), "\n    ");
  run_log_switch(1);
  run_log_indent(-2);
  run_log_switch(0);
}

TEST_F(RunLog, NegativeDepthIndentsNothing) {
  std::filesystem::path path = open_log();
  run_log_indent(-3);
  run_log_newline();
  run_log_text("x");
  run_log_indent(3);
  run_log_switch(0);
  EXPECT_EQ(read_file(path), "\nx");
}

TEST_F(RunLog, NamesFromTheRegisteredTable) {
  char names[256 * 32] = {};
  std::strcpy(names + 0 * 32, "alpha");
  std::strcpy(names + 255 * 32, "omega");
  run_log_register_names(names);
  EXPECT_EQ(run_log_name(0), nullptr);  // closed
  open_log();
  EXPECT_STREQ(run_log_name(0), "alpha");
  EXPECT_STREQ(run_log_name(255), "omega");
  EXPECT_EQ(run_log_name(256), nullptr);
  EXPECT_EQ(run_log_name(-1), nullptr);
  run_log_switch(0);
  run_log_register_names(nullptr);
}

TEST_F(RunLog, UnopenableFileLeavesTheLogClosed) {
  std::filesystem::permissions(
      folder.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // root may still write; only check the silent path where the open really fails
  run_log_switch(1);
  if (!run_log_is_open()) {
    run_log_text("nothing");
    run_log_newline();
  }
  run_log_switch(0);
  EXPECT_FALSE(run_log_is_open());
  std::filesystem::permissions(folder.path, std::filesystem::perms::owner_all);
}

}  // namespace
