/*
 * Checks the growing text buffer through an allocator that logs the sizes asked for and refuses
 * those above a limit. The log and the limit outlive a single test, so SetUp resets both before a
 * test makes its first buffer. Bytes pass from text_buffer_write and text_buffer_number into the
 * buffer, whose length stays below its capacity; a growth that is refused ends the write with -1
 * and one message.
 */
#include "files/text_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_report.h"
#include "limited_allocator.h"
#include "world/world_block.h"

namespace {

using limited_allocation::refuse_above;
using limited_allocation::requests;

class TextBuffer : public ::testing::Test {
 protected:
  void SetUp() override {
    refuse_above = SIZE_MAX;
    requests.clear();
    block_allocator_set(limited_allocator);
    error_list_clear(report);
  }
  // The loops free their buffer themselves, so text_buffer_free gets a buffer here that was freed
  // before; it has to accept that.
  void TearDown() override {
    text_buffer_free(buffer);
    block_allocator_set(nullptr);
  }
  std::string content() const {
    return std::string(reinterpret_cast<const char*>(buffer.bytes), buffer.length);
  }
  text_buffer buffer = {};
  diagnostics report = {};
};

TEST_F(TextBuffer, GrowsFourfoldBeforeStoringIntoTheLastSpareByte) {
  // The third argument is the starting length: two bytes count as text already and are filled in
  // by hand.
  ASSERT_EQ(text_buffer_create(buffer, 4, 2), 0);
  buffer.bytes[0] = 'a';
  buffer.bytes[1] = 'b';
  // two bytes spare: the push takes one and leaves one
  EXPECT_EQ(text_buffer_push(report, buffer, 'c'), 0);
  EXPECT_EQ(buffer.capacity, 4u);
  EXPECT_EQ(buffer.length, 3u);
  // one byte spare: the buffer grows first
  EXPECT_EQ(text_buffer_push(report, buffer, 'd'), 0);
  EXPECT_EQ(buffer.capacity, 16u);
  EXPECT_EQ(buffer.length, 4u);
  EXPECT_EQ(content(), "abcd");
  EXPECT_EQ(requests, (std::vector<std::size_t>{4, 16}));
}

TEST_F(TextBuffer, KeepsOneByteSpareThroughEveryGrowth) {
  ASSERT_EQ(text_buffer_create(buffer, 2048, 0), 0);
  std::vector<std::uint32_t> capacities;
  // 40000 passes 32768, so three growths happen, and the pattern read back afterwards shows that
  // each carried the older bytes over.
  for (std::uint32_t i = 0; i < 40000; ++i) {
    ASSERT_EQ(text_buffer_push(report, buffer, static_cast<std::uint8_t>(i * 7)), 0);
    ASSERT_LT(buffer.length, buffer.capacity);
    if (capacities.empty() || capacities.back() != buffer.capacity)
      capacities.push_back(buffer.capacity);
  }
  EXPECT_EQ(capacities, (std::vector<std::uint32_t>{2048, 8192, 32768, 131072}));
  for (std::uint32_t i = 0; i < 40000; ++i)
    ASSERT_EQ(buffer.bytes[i], static_cast<std::uint8_t>(i * 7)) << i;
}

TEST_F(TextBuffer, RefusedGrowthReportsAndLeavesTheContent) {
  ASSERT_EQ(text_buffer_create(buffer, 4, 0), 0);
  // Creating took 4 bytes; the first growth asks for 16 and is refused.
  refuse_above = 4;
  EXPECT_EQ(text_buffer_write(report, buffer, "abcdef", 0), -1);
  // three bytes fitted; the fourth would have needed the spare byte
  EXPECT_EQ(content(), "abc");
  EXPECT_EQ(buffer.capacity, 4u);
  // One message, though three letters were left: the write stops at the first refusal.
  ASSERT_EQ(report.errors.error_count, 1);
  EXPECT_STREQ(report.errors.slots[0], "Attempted file overwrite");
  EXPECT_EQ(text_buffer_push(report, buffer, 'x'), -1);
  EXPECT_EQ(content(), "abc");
}

TEST_F(TextBuffer, CreateRefusedGivesAnEmptyBufferSilently) {
  refuse_above = 0;
  EXPECT_EQ(text_buffer_create(buffer, 2048, 0), -1);
  EXPECT_EQ(buffer.bytes, nullptr);
  EXPECT_EQ(buffer.capacity, 0u);
  // text_buffer_create is not given the report, so -1 is all the caller gets.
  EXPECT_EQ(report.errors.error_count, 0);
}

TEST_F(TextBuffer, WriteFlagsAddLineEndThenTab) {
  struct write_case {
    const char* text;
    std::uint8_t flags;
    const char* expected;
  };
  // Bit 1 adds CR LF and bit 2 a tab, in that order, also after an empty text.
  for (const write_case& c :
       {write_case{"", 3, "\r\n\t"}, write_case{"abc", 0, "abc"}, write_case{"abc", 1, "abc\r\n"},
        write_case{"abc", 2, "abc\t"}, write_case{"", 0, ""}}) {
    ASSERT_EQ(text_buffer_create(buffer, 2048, 0), 0);
    EXPECT_EQ(text_buffer_write(report, buffer, c.text, c.flags), 0);
    EXPECT_EQ(content(), c.expected) << c.text << " flags " << int(c.flags);
    text_buffer_free(buffer);
  }
}

TEST_F(TextBuffer, NumbersPlainAndWithTwoDecimals) {
  struct number_case {
    std::int32_t value;
    std::int32_t multiplier;
    std::uint32_t divisor;
    const char* expected;
  };
  // With a divisor the result is value * multiplier / divisor, cut to two decimals and not
  // rounded: 65535 * 375 / 8 is 3071953.125 and gives .12. The sign comes from the value, so -1 /
  // 364 keeps its minus before 0.00.
  for (const number_case& c : {
           number_case{-7, 1, 0, "-7"},
           number_case{0, 1, 0, "0"},
           number_case{65535, 0, 0, "65535"},  // no divisor: the multiplier is not used
           number_case{INT_MAX, 1, 0, "2147483647"},
           number_case{INT_MIN, 1, 0, "-2147483648"},
           number_case{640, 25, 32, "500.00"},
           number_case{255, 360, 256, "358.59"},
           number_case{3855, 100, 3840, "100.39"},
           number_case{-1, 1, 364, "-0.00"},
           number_case{0, 1, 364, "0.00"},
           number_case{5, 1, 100, "0.05"},
           number_case{123, 1, 100, "1.23"},
           number_case{500, 1, 364, "1.37"},
           number_case{65535, 375, 8, "3071953.12"},
           number_case{-640, 25, 32, "-500.00"},
       }) {
    ASSERT_EQ(text_buffer_create(buffer, 2048, 0), 0);
    EXPECT_EQ(text_buffer_number(report, buffer, c.value, c.multiplier, c.divisor), 0);
    EXPECT_EQ(content(), c.expected) << c.value << " " << c.multiplier << " " << c.divisor;
    text_buffer_free(buffer);
  }
}

TEST_F(TextBuffer, ScaledNumbersThatOverflowWriteNothing) {
  struct overflow_case {
    std::int32_t value;
    std::int32_t multiplier;
  };
  // The scaled value is worked out times 100 for the decimals, in 32 bits. 50000000 * 100 is
  // 5000000000, which wraps to 705032704; that is more than 50000000, so looking for a result that
  // shrank would not catch it.
  for (const overflow_case& c : {
           overflow_case{5, 0},           // a multiplier of 0 fails every non-zero value
           overflow_case{INT_MIN, 1},     // wraps to 0
           overflow_case{50000000, 1},    // wraps to a value above the magnitude
           overflow_case{1000000000, 1},  // likewise
           overflow_case{1, -1},          // a negative multiplier is a huge unsigned one
       }) {
    ASSERT_EQ(text_buffer_create(buffer, 2048, 0), 0);
    EXPECT_EQ(text_buffer_number(report, buffer, c.value, c.multiplier, 10), -1) << c.value;
    EXPECT_EQ(buffer.length, 0u);
    text_buffer_free(buffer);
  }
  // Overflow is told by the result alone, unlike a refused growth.
  EXPECT_EQ(report.errors.error_count, 0);
}

}  // namespace
