// Where the tagged reader says it stopped: the kind, the offset in the stripped text, the
// bytes found there and the value read, for each way a section can end or fail; and that
// asking for the stop changes neither the result, the record nor the reported errors.
#include "files/read_stop.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "beings/being.h"
#include "core/error_report.h"
#include "files/tagged_text.h"
#include "files/text_reader.h"
#include "files/world_file.h"
#include "world/world_block.h"
#include "world/world_cycle.h"
#include "world/world_open.h"

namespace {

std::vector<std::string> reported(const diagnostics& report) {
  std::vector<std::string> texts;
  for (int i = 0; i < report.errors.error_count; ++i) texts.emplace_back(report.errors.slots[i]);
  return texts;
}

struct section_reading {
  std::vector<std::int32_t> results;  // every tagged_read_record result up to the first stop
  std::vector<std::uint8_t> record;
  std::vector<std::string> errors;
  read_stop stop;
};

// Reads sections of an already stripped text until the end, a fault or "};" with no section.
section_reading sections_read(const std::string& text, bool with_stop) {
  diagnostics report = {};
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  text_reader reader = {static_cast<std::uint32_t>(bytes.size()), 0, bytes.data()};
  section_reading reading;
  reading.record.assign(32, 0xEE);
  std::memset(&reading.stop, 0x5A, sizeof reading.stop);
  for (;;) {
    std::int32_t result = tagged_read_record(report, reader, reading.record.data(), file_tags,
                                             with_stop ? &reading.stop : nullptr);
    reading.results.push_back(result);
    if (result < 1 || result > 3) break;
  }
  reading.errors = reported(report);
  return reading;
}

TEST(ReadStop, SaysWhereAndWhyReadingStopped) {
  struct stop_case {
    std::string text;
    read_stop_kind kind;
    std::uint32_t at;
    std::string found;
    std::uint8_t section;  // open when reading stopped
    std::uint32_t section_at;
    std::uint32_t value;
    std::uint32_t extra;
  };
  const std::string sim = "sim{sig=22084;ver=0;};";  // 22 bytes
  const stop_case cases[] = {
      {sim, read_stop_kind::text_end, 22, "", 0, 0, 0, 0},
      {sim + "lnd{sdp=4;};", read_stop_kind::unknown_tag, 26, "sdp=", 2, 22, 0, 0},
      {sim + "lnd{ti", read_stop_kind::unknown_tag, 26, "ti", 2, 22, 0, 0},
      {sim + "bng{nrg=38", read_stop_kind::number_ends_badly, 32, "", 3, 22, 38, 0},
      {sim + "bng{loc=3;", read_stop_kind::number_ends_badly, 31, ";", 3, 22, 3, 1},
      {sim + "bng{fac=4,", read_stop_kind::number_ends_badly, 31, ",", 3, 22, 4, 0},
      {sim + "lnd{tim=655350;};", read_stop_kind::number_ends_badly, 35, "0", 2, 22, 65535, 0},
      {sim + "lnd{tim=99999;};", read_stop_kind::two_bytes_too_big, 30, "", 2, 22, 99999, 0},
      {sim + "bng{spd=256;};", read_stop_kind::byte_too_big, 30, "", 3, 22, 256, 0},
      {sim + "lnd{tim=;};", read_stop_kind::number_missing, 30, ";", 2, 22, 0, 0},
      {"tim=4;", read_stop_kind::start_expected, 0, "tim=", 0, 0, 0, 0},
      {sim + "lnd{bng{", read_stop_kind::wrong_section, 26, "bng{", 2, 22, 3, 0},
      {sim + "};", read_stop_kind::section_not_started, 22, "};", 0, 0, 0, 0},
      {sim + "bng{loc=1,2;", read_stop_kind::text_end, 34, "", 3, 22, 0, 0},
      {sim + std::string(1, '\0') + "lnd{", read_stop_kind::zero_byte, 22, std::string(1, '\0'), 0,
       0, 0, 0},
  };
  for (const stop_case& c : cases) {
    SCOPED_TRACE(c.text);
    section_reading plain = sections_read(c.text, false);
    section_reading told = sections_read(c.text, true);
    // the stop is pure information: the same results, record and errors either way
    EXPECT_EQ(told.results, plain.results);
    EXPECT_EQ(told.record, plain.record);
    EXPECT_EQ(told.errors, plain.errors);

    const read_stop& s = told.stop;
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(s.at, c.at);
    EXPECT_EQ(std::string(s.found, s.found_length), c.found);
    EXPECT_EQ(s.section, c.section);
    if (c.section != 0) {
      EXPECT_EQ(s.section_at, c.section_at);
    }
    EXPECT_EQ(s.value, c.value);
    EXPECT_EQ(s.extra, c.extra);
  }
}

TEST(ReadStop, NamesTheFieldBeingRead) {
  section_reading r = sections_read("sim{sig=22084;ver=0;};bng{loc=1,2;nrg=x", true);
  EXPECT_EQ(r.stop.kind, read_stop_kind::number_missing);
  ASSERT_GE(r.stop.row, 0);
  EXPECT_EQ(std::string(file_tags[r.stop.row].tag, 4), "nrg=");
}

// Offsets of the stripped text lead back to the line and column they had before stripping.
TEST(TextStripPlace, FindsTheLineAndColumnBeforeStripping) {
  const std::string text =
      "/* a comment\r\n   over two lines */\r\n"  // lines 1, 2
      "sim{\r\n"                                  // line 3: stripped 0..3
      "\tsig = 22084 ;\r\n"                       // line 4: "sig=" from stripped 4
      "  // a\t/b\n"                              // line 5: "//a/b" from stripped 14
      "end";                                      // line 6: from stripped 19
  struct place_case {
    std::uint32_t stripped;
    std::uint32_t line;
    std::uint32_t column;
  };
  const place_case cases[] = {
      {0, 3, 1},   {3, 3, 4},  {4, 4, 2},  {7, 4, 6},  {8, 4, 8},
      {13, 4, 14}, {14, 5, 3}, {15, 5, 4}, {16, 5, 6}, {17, 5, 8},
      {18, 5, 9},  {19, 6, 1}, {21, 6, 3}, {22, 6, 4}, {500, 6, 4},
  };
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (const place_case& c : cases) {
    SCOPED_TRACE(c.stripped);
    text_place place = text_strip_place(bytes, static_cast<std::uint32_t>(text.size()), c.stripped);
    EXPECT_EQ(place.line, c.line);
    EXPECT_EQ(place.column, c.column);
  }
  // the same stripping: the bytes at those places are the stripped bytes
  std::vector<std::uint8_t> copy(text.begin(), text.end());
  text_reader reader = {static_cast<std::uint32_t>(copy.size()), 0, copy.data()};
  text_strip(reader);
  EXPECT_EQ(std::string(copy.begin(), copy.begin() + reader.size), "sim{sig=22084;//a/bend");
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// The world's record and its block from the landscape to the end of the being table.
std::vector<std::uint8_t> world_table_bytes(const simulation& sim) {
  const std::uint8_t* block = sim.engine.block;
  const std::size_t end =
      being_table_offset + static_cast<std::size_t>(sim.w.max_beings) * sizeof(being);
  std::vector<std::uint8_t> bytes(block + landscape_offset, block + end);
  const std::uint8_t* count = reinterpret_cast<const std::uint8_t*>(&sim.w.number_beings);
  bytes.insert(bytes.end(), count, count + sizeof sim.w.number_beings);
  return bytes;
}

// Over every kept fuzz input: the loader does the same with or without a stop to fill, and
// the stop it fills names a reason for every refusal and an end for every success.
TEST(ReadStop, KeptInputsLoadAlikeWithAStop) {
  std::vector<fs::path> inputs;
  const fs::path fuzz = fs::path(VELDMOOR_SOURCE_DIR) / "fuzz";
  for (const fs::path& folder : {fuzz / "corpus", fuzz / "regressions"}) {
    if (!fs::is_directory(folder)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  ASSERT_FALSE(inputs.empty());
  simulation plain, told;
  ASSERT_NE(world_open(plain, open_mode::start, 77), nullptr);
  ASSERT_NE(world_open(told, open_mode::start, 77), nullptr);
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.string());
    std::ifstream in(input, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    if (bytes.empty()) continue;
    std::vector<std::uint8_t> copy = bytes;
    error_list_clear(plain.w.report);
    error_list_clear(told.w.report);
    const std::int32_t a =
        world_load_text(plain.w, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    read_stop stop;
    std::memset(&stop, 0x5A, sizeof stop);
    const std::int32_t b =
        world_load_text(told.w, copy.data(), static_cast<std::uint32_t>(copy.size()), &stop);
    EXPECT_EQ(a, b);
    EXPECT_EQ(reported(plain.w.report), reported(told.w.report));
    EXPECT_EQ(world_table_bytes(plain), world_table_bytes(told));
    if (b == 0) {
      EXPECT_TRUE(stop.kind == read_stop_kind::text_end || stop.kind == read_stop_kind::zero_byte)
          << static_cast<int>(stop.kind);
    } else {
      EXPECT_NE(stop.kind, read_stop_kind::section_read);
      EXPECT_NE(stop.kind, read_stop_kind::text_end);
    }
    EXPECT_LE(stop.found_length, sizeof stop.found);
    EXPECT_LE(stop.at, bytes.size());
  }
  world_release(plain);
  world_release(told);
}

}  // namespace
