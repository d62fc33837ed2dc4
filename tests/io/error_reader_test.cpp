/*
 * Checks that a reader over the diagnostics error list hands on reported errors once, joined by ";
 * ", and tells of lost errors once. Both tests alternate report_error with error_reader_has_new
 * and error_reader_take on one reader, so what a take returns depends on the takes before it.
 * After the list is emptied, error_reader_restart brings the reader back in step with it.
 */
#include "io/error_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ErrorReader, PassesEachEntryOnOnce) {
  diagnostics report{};
  error_reader reader;
  EXPECT_FALSE(error_reader_has_new(reader, report.errors));
  EXPECT_EQ(error_reader_take(reader, report.errors), "");

  report_error(report, "first");
  report_error(report, "second");
  EXPECT_TRUE(error_reader_has_new(reader, report.errors));
  EXPECT_EQ(error_reader_take(reader, report.errors), "first; second");
  EXPECT_FALSE(error_reader_has_new(reader, report.errors));
  EXPECT_EQ(error_reader_take(reader, report.errors), "");

  // The two errors taken above must not come back, so this text has neither them nor a leading
  // separator.
  report_error(report, "third");
  EXPECT_EQ(error_reader_take(reader, report.errors), "third");
}

TEST(ErrorReader, TellsOfAnOverflowOnceAndForgetsItAfterARestart) {
  diagnostics report{};
  error_reader reader;
  for (int i = 0; i < error_count_limit; ++i) report_error(report, "full");
  EXPECT_FALSE(error_list_overflowed(report.errors));
  // Taking the full list first leaves the overflow as the only news, so the next take must return
  // the notice alone.
  error_reader_take(reader, report.errors);

  report_error(report, "lost");
  EXPECT_TRUE(error_list_overflowed(report.errors));
  EXPECT_TRUE(error_reader_has_new(reader, report.errors));
  EXPECT_EQ(error_reader_take(reader, report.errors),
            "more errors were reported than the list keeps");
  EXPECT_FALSE(error_reader_has_new(reader, report.errors));

  // An open empties the list but leaves its old texts, the marker among them.
  error_list_clear(report);
  error_reader_restart(reader, report.errors);
  EXPECT_FALSE(error_list_overflowed(report.errors));
  EXPECT_FALSE(error_reader_has_new(reader, report.errors));
  // Filled again to the limit, without a nineteenth error, the list has lost nothing.
  for (int i = 0; i < error_count_limit; ++i) report_error(report, "again");
  EXPECT_FALSE(error_list_overflowed(report.errors));
  const std::string taken = error_reader_take(reader, report.errors);
  EXPECT_EQ(taken.find("more errors"), std::string::npos) << taken;
}

}  // namespace
