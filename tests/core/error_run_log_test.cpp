/*
 * Checks the error list and the run log that one diagnostics value holds together. An error goes
 * into a text slot and, while the log is open, also into the log as its last line. The log writes
 * through three callbacks into a memory_sink, which lets the tests compare exact bytes and count
 * closes. Text, numbers and depth changes take effect only while a log is open, so most log tests
 * begin with open_log.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/error_report.h"
#include "core/run_log.h"

namespace {

// A sink that keeps in memory what each log receives, and can refuse to open.
struct memory_sink {
  bool refuse = false;
  std::vector<std::string> names;  // one per opened log
  std::vector<std::string> texts;  // what each opened log received
  int closes = 0;
};

// The context is the sink's address as given to run_log_sink_set. A refusal returns before either
// list grows, so names and texts stay equally long.
bool memory_open(void* context, const char* name) {
  memory_sink& sink = *static_cast<memory_sink*>(context);
  if (sink.refuse) return false;
  sink.names.emplace_back(name);
  sink.texts.emplace_back();
  return true;
}

// Appends to the newest text, so an open must have succeeded before: back() on an empty vector is
// undefined.
void memory_write(void* context, const char* text, std::size_t length) {
  static_cast<memory_sink*>(context)->texts.back().append(text, length);
}

void memory_close(void* context) {
  static_cast<memory_sink*>(context)->closes += 1;
}

class ErrorList : public ::testing::Test {
 protected:
  diagnostics report = {};
};

TEST_F(ErrorList, KeepsTextAndReturnsMinusOne) {
  EXPECT_EQ(report_error(report, "Land Unset"), -1);
  EXPECT_EQ(report.errors.error_count, 1);
  EXPECT_STREQ(report.errors.slots[0], "Land Unset");
}

// Of the 40 digits the first 30 stay, three full rounds of 0 to 9.
TEST_F(ErrorList, CutsAtThirtyCharacters) {
  report_error(report, "0123456789012345678901234567890123456789");
  EXPECT_STREQ(report.errors.slots[0], "012345678901234567890123456789");
}

// Eighteen errors fill slots 0 to 17. Each later one leaves the count at 18 and the marker in slot
// 18, so the slot array reaches one past the highest count and the last real error is not
// overwritten.
TEST_F(ErrorList, CapAndMarker) {
  for (int i = 0; i < 18; ++i) report_error(report, "error");
  EXPECT_EQ(report.errors.error_count, 18);
  EXPECT_STREQ(report.errors.slots[17], "error");
  for (int i = 0; i < 3; ++i) {
    report_error(report, "later");
    EXPECT_EQ(report.errors.error_count, 18);
    EXPECT_STREQ(report.errors.slots[18], " ** Maximum errors reached **");
  }
  EXPECT_STREQ(report.errors.slots[17], "error");
}

// A null text is the reset and returns 0 instead of -1. Old texts remain in their slots, so
// error_count alone tells which are valid; the next error goes into slot 0 again.
TEST_F(ErrorList, ResetEmptiesTheCountOnly) {
  report_error(report, "first");
  EXPECT_EQ(report_error(report, nullptr), 0);
  EXPECT_EQ(report.errors.error_count, 0);
  EXPECT_STREQ(report.errors.slots[0], "first");
  report_error(report, "second");
  error_list_clear(report);
  EXPECT_EQ(report.errors.error_count, 0);
  EXPECT_STREQ(report.errors.slots[0], "second");
}

TEST_F(ErrorList, TwoListsKeepTheirOwnTexts) {
  diagnostics other = {};
  report_error(report, "mine");
  report_error(other, "theirs");
  report_error(other, "theirs again");
  EXPECT_EQ(report.errors.error_count, 1);
  EXPECT_EQ(other.errors.error_count, 2);
  EXPECT_STREQ(report.errors.slots[0], "mine");
  EXPECT_STREQ(other.errors.slots[0], "theirs");
}

class RunLog : public ::testing::Test {
 protected:
  // The sink is a member of the same fixture as the log, so the context pointer stays valid for
  // the whole test.
  void SetUp() override { run_log_sink_set(log, {&sink, memory_open, memory_write, memory_close}); }
  // Opens a log and resets the depth to 0; what it receives lands in sink.texts.back().
  void open_log() {
    run_log_switch(log, run_log_mode::open);
    ASSERT_TRUE(run_log_is_open(log));
    // Indenting is relative, so adding the negated depth gives 0. It must follow the open, because
    // a closed log ignores depth changes.
    run_log_indent(log, -run_log_depth(log));
  }
  const std::string& received() const { return sink.texts.back(); }

  memory_sink sink;
  diagnostics report = {};
  // Refers to the log inside report, so report_error and the run_log calls of a test act on the
  // same log. It is declared after report because members are initialised in that order.
  run_log& log = report.log;
};

TEST_F(RunLog, NameFollowsTheTimePattern) {
  open_log();
  const std::string name = run_log_file_name(log);
  ASSERT_EQ(sink.names, std::vector<std::string>{name});
  // 7 characters of prefix, 12 digits and 4 for the extension: the digits take positions 7 to 18
  // and ".txt" starts at 19.
  ASSERT_EQ(name.size(), std::strlen("as_run_") + 12 + 4);
  EXPECT_EQ(name.substr(0, 7), "as_run_");
  EXPECT_EQ(name.substr(19), ".txt");
  for (char c : name.substr(7, 12)) EXPECT_TRUE(c >= '0' && c <= '9') << name;
}

// A depth change writes nothing itself; the next newline writes two spaces per level. Depth 2 puts
// four spaces before "b", and after -1 two stand before 7. Numbers get no separator, and a null
// text adds nothing.
TEST_F(RunLog, WritesExactBytes) {
  open_log();
  run_log_text(log, "a = ");
  run_log_number(log, -42);
  run_log_indent(log, 2);
  run_log_newline(log);
  run_log_text(log, "b");
  run_log_indent(log, -1);
  run_log_newline(log);
  run_log_number(log, 7);
  // The smallest 32-bit int is written as a subtraction because 2147483648 itself does not fit an
  // int.
  run_log_number(log, -2147483647 - 1);
  run_log_text(log, nullptr);
  run_log_switch(log, run_log_mode::close);
  EXPECT_EQ(received(), "a = -42\n    b\n  7-2147483648");
  EXPECT_EQ(sink.closes, 1);
}

// The error line has to reach the sink before the close, and the list keeps the bare text without
// the log's decoration.
TEST_F(RunLog, ErrorLineClosesTheLog) {
  open_log();
  run_log_text(log, "trace");
  run_log_newline(log);
  EXPECT_EQ(report_error(report, "Land Unset"), -1);
  EXPECT_FALSE(run_log_is_open(log));
  EXPECT_EQ(sink.closes, 1);
  run_log_text(log, "after");  // closed: nothing more arrives
  EXPECT_EQ(received(), "trace\n [ ERROR : Land Unset ]\n");
  EXPECT_STREQ(report.errors.slots[0], "Land Unset");
}

TEST_F(RunLog, ResetWritesNothing) {
  open_log();
  report_error(report, nullptr);
  EXPECT_TRUE(run_log_is_open(log));
  run_log_switch(log, run_log_mode::close);
  EXPECT_EQ(received(), "");
}

// Depth outlives a close: it is set to 2, the +1 while closed is ignored, and the second log's
// first newline is followed by 2 * 2 = 4 spaces.
TEST_F(RunLog, DepthRulesWhileClosed) {
  open_log();
  run_log_indent(log, 2);
  run_log_switch(log, run_log_mode::close);
  run_log_indent(log, 1);  // closed: unchanged
  EXPECT_EQ(run_log_depth(log), 2);
  run_log_newline(log);  // closed: nothing, no crash
  run_log_number(log, 5);
  // the next log starts at the depth the last one left
  run_log_switch(log, run_log_mode::open);
  EXPECT_EQ(run_log_depth(log), 2);
  run_log_newline(log);
  run_log_switch(log, run_log_mode::close);
  ASSERT_EQ(sink.texts.size(), 2u);
  EXPECT_EQ(sink.texts[0], "");
  EXPECT_EQ(sink.texts[1], "\n    ");
}

TEST_F(RunLog, NegativeDepthIndentsNothing) {
  open_log();
  run_log_indent(log, -3);
  run_log_newline(log);
  run_log_text(log, "x");
  run_log_indent(log, 3);
  run_log_switch(log, run_log_mode::close);
  EXPECT_EQ(received(), "\nx");
}

TEST_F(RunLog, NamesFromTheRegisteredTable) {
  // 256 entries of 32 bytes each, so entry 255 starts at byte 8160. Indexes outside 0 to 255 give
  // null.
  char names[256 * 32] = {};
  std::strcpy(names + 0 * 32, "alpha");
  std::strcpy(names + 255 * 32, "omega");
  run_log_register_names(log, names);
  EXPECT_EQ(run_log_name(log, 0), nullptr);  // closed
  open_log();
  EXPECT_STREQ(run_log_name(log, 0), "alpha");
  EXPECT_STREQ(run_log_name(log, 255), "omega");
  EXPECT_EQ(run_log_name(log, 256), nullptr);
  EXPECT_EQ(run_log_name(log, -1), nullptr);
  run_log_switch(log, run_log_mode::close);
  // Ends the use of the local array before it goes out of scope.
  run_log_register_names(log, nullptr);
}

TEST_F(RunLog, RefusedOpenLeavesTheLogClosed) {
  sink.refuse = true;
  run_log_switch(log, run_log_mode::open);
  EXPECT_FALSE(run_log_is_open(log));
  run_log_text(log, "nothing");
  run_log_newline(log);
  run_log_indent(log, 4);
  EXPECT_EQ(run_log_depth(log), 0);
  run_log_switch(log, run_log_mode::close);
  EXPECT_TRUE(sink.texts.empty());
  EXPECT_EQ(sink.closes, 0) << "a log that never opened is not closed";
}

// Two closes are expected: one made by the second open, one by the explicit switch.
TEST_F(RunLog, OpeningAgainClosesTheEarlierLog) {
  open_log();
  run_log_text(log, "first");
  run_log_switch(log, run_log_mode::open);
  run_log_text(log, "second");
  run_log_switch(log, run_log_mode::close);
  EXPECT_EQ(sink.texts, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(sink.closes, 2);
}

// Without callbacks an open has no effect, yet errors are still listed.
TEST(RunLogWithoutSink, NeverOpens) {
  diagnostics report = {};
  run_log_switch(report.log, run_log_mode::open);
  EXPECT_FALSE(run_log_is_open(report.log));
  run_log_text(report.log, "lost");
  EXPECT_EQ(report_error(report, "Land Unset"), -1);
  EXPECT_STREQ(report.errors.slots[0], "Land Unset");
}

}  // namespace
