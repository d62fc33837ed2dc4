/*
 * Checks the tagged text reader and writer against file_tags, the table that says which tag stores
 * how many values at which byte of a record. The reading tests feed short texts through a
 * reader_fixture and compare the result code, the stored bytes and the reported messages; the
 * writing tests compare the exact text left in a text_buffer. Messages pile up in the fixture's
 * report, so the tables that expect one message clear it before each case. The last test joins
 * both halves: write, strip, read back.
 */
#include "files/tagged_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "beings/being.h"
#include "core/error_report.h"
#include "world/world_block.h"

namespace {

// The reported texts, oldest first.
std::vector<std::string> reported(const diagnostics& report) {
  std::vector<std::string> texts;
  for (int i = 0; i < report.errors.error_count; ++i) texts.emplace_back(report.errors.slots[i]);
  return texts;
}

// A reader over its own copy of a text, held in memory of exactly the text's size.
struct reader_fixture {
  // bytes stands before reader because the reader points into it; a copied fixture would still
  // point into the bytes of the one it came from.
  std::vector<std::uint8_t> bytes;
  text_reader reader;
  explicit reader_fixture(const std::string& text) : bytes(text.begin(), text.end()) {
    reader = {static_cast<std::uint32_t>(bytes.size()), 0, bytes.data()};
  }
};

class TaggedText : public ::testing::Test {
 protected:
  void SetUp() override { error_list_clear(report); }
  diagnostics report = {};
};

TEST_F(TaggedText, TableLaysOutTheSavedRecords) {
  // the being rows address the saved part of the being record, field by field
  struct row_case {
    std::size_t row;
    const char* tag;
    std::size_t offset;
  };
  for (const row_case& c :
       {row_case{8, "loc=", offsetof(being, location_x)},
        row_case{9, "fac=", offsetof(being, facing)}, row_case{10, "spd=", offsetof(being, speed)},
        row_case{11, "nrg=", offsetof(being, energy)},
        row_case{12, "idn=", offsetof(being, id_number)},
        row_case{13, "dob=", offsetof(being, date_of_birth)},
        row_case{14, "spk=", offsetof(being, speak)}, row_case{15, "rnd=", offsetof(being, seed)},
        row_case{16, "brn=", offsetof(being, brain_state)}}) {
    EXPECT_EQ(std::string(file_tags[c.row].tag, 4), c.tag);
    EXPECT_EQ(file_tags[c.row].offset, c.offset) << c.tag;
  }
  // the last value of the last row ends the saved part
  const file_tag& brn = file_tags[16];
  // Each brn value takes two bytes; with its six values the row covers the last 12 bytes of the
  // saved part.
  EXPECT_EQ(brn.offset + brn.count * 2u, being_saved_bytes);
  const file_tag end = file_tags[file_tag_rows - 1];
  EXPECT_EQ(std::memcmp(&end, "\0\0\0\0\0\0\0\0", 8), 0);
}

TEST_F(TaggedText, ReadTagResults) {
  struct tag_case {
    const char* text;
    std::int32_t expected;
  };
  // A known tag gives its row, so the sections start at 0, 3 and 7; 257 stands for the closing
  // mark, 256 for the end of the text and -1 for a tag not in the table, where upper and lower
  // case differ.
  for (const tag_case& c :
       {tag_case{"sim{", 0}, tag_case{"lnd{", 3}, tag_case{"gen=", 6}, tag_case{"bng{", 7},
        tag_case{"brn=", 16}, tag_case{"};", 257}, tag_case{"", 256}, tag_case{"xyz=", -1},
        tag_case{"SIM{", -1}, tag_case{"si", -1}}) {  // missing bytes read as zero
    reader_fixture f(c.text);
    EXPECT_EQ(tagged_read_tag(f.reader, file_tags), c.expected) << c.text;
  }
  // The list is not cleared between the cases, so this covers them all: even an unknown tag is
  // refused without a message.
  EXPECT_TRUE(reported(report).empty());

  // a zero byte ends the text as the end itself does
  reader_fixture f(std::string("\0sim{", 5));
  EXPECT_EQ(tagged_read_tag(f.reader, file_tags), 256);
}

TEST_F(TaggedText, ReadNumberStoresOrReportsOnce) {
  struct number_case {
    const char* text;
    std::uint8_t flags;
    const char* message;  // none: read and stored
    std::uint16_t stored;
  };
  // The low three bits of flags give the size in bytes, 1 or 2, and 128 asks for a comma after the
  // number instead of a semicolon. At most five digits are read after leading zeros: 65536 is read
  // whole and found too big, while in 655350 the last 0 stands where the semicolon is due.
  for (const number_case& c : {
           number_case{"255;", 1, nullptr, 255},
           number_case{"0;", 1, nullptr, 0},
           number_case{"256;", 1, "Expected byte too big", 0},
           number_case{"65535;", 2, nullptr, 65535},
           number_case{"0000065535;", 2, nullptr, 65535},
           number_case{"65536;", 2, "Expected two byte too big", 0},
           number_case{"99999;", 2, "Expected two byte too big", 0},
           number_case{"655350;", 2, "Number ends incorrectly", 0},  // a digit left over
           number_case{"12,", 2 | 128, nullptr, 12},
           number_case{"12;", 2 | 128, "Number ends incorrectly", 0},
           number_case{"12,", 2, "Number ends incorrectly", 0},
           number_case{"12", 2, "Number ends incorrectly", 0},
           number_case{";", 2, "Expected number not found", 0},
           number_case{"", 2, "Expected number not found", 0},
           number_case{"-1;", 2, "Expected number not found", 0},
           number_case{"1;", 0, "Type not found", 0},
           number_case{"1;", 3, "Type not found", 0},
       }) {
    error_list_clear(report);
    reader_fixture f(c.text);
    // The 0xAA fill lets the one byte cases show that the second byte was left alone.
    std::uint8_t destination[2] = {0xAA, 0xAA};
    const std::int32_t result = tagged_read_number(report, f.reader, c.flags, destination);
    if (c.message == nullptr) {
      EXPECT_EQ(result, 0) << c.text;
      EXPECT_TRUE(reported(report).empty()) << c.text;
      const std::uint8_t type = c.flags & 7;
      std::uint16_t value = destination[0];
      if (type == 2) std::memcpy(&value, destination, 2);
      EXPECT_EQ(value, c.stored) << c.text;
      if (type == 1) {
        EXPECT_EQ(destination[1], 0xAA) << "a byte value stores one byte";
      }
    } else {
      EXPECT_EQ(result, -1) << c.text;
      EXPECT_EQ(reported(report), std::vector<std::string>{c.message}) << c.text;
    }
  }
}

TEST_F(TaggedText, ReadNumberStoresInMachineOrder) {
  // 258 is 1 * 256 + 2, so its two bytes differ and a swapped store would read as 513.
  reader_fixture f("258;");
  std::uint8_t destination[2] = {};
  ASSERT_EQ(tagged_read_number(report, f.reader, 2, destination), 0);
  std::uint16_t expected = 258;
  EXPECT_EQ(std::memcmp(destination, &expected, 2), 0);
}

TEST_F(TaggedText, ReadRecordResults) {
  struct record_case {
    const char* text;
    std::int32_t expected;
    const char* message;  // none: nothing reported
  };
  // A complete section gives 1 for sim, 2 for lnd and 3 for bng, which are not the rows that
  // tagged_read_tag returns. 256 means that the text ended before a closing mark, 65535 that a
  // closing mark came with no section open. A field is accepted only inside its own section, so
  // tim, a land field, fails in sim.
  for (const record_case& c : {
           record_case{"sim{sig=1;ver=2;};", 1, nullptr},
           record_case{"lnd{};", 2, nullptr},
           record_case{"sim{sim{sig=1;};", 1, nullptr},  // its own start again reads nothing
           record_case{"", 256, nullptr},
           record_case{"sim{sig=1;", 256, nullptr},  // cut off: not reported complete
           record_case{"};", 65535, nullptr},
           record_case{"tim=5;", -1, "{ expected in the file"},
           record_case{"sim{tim=5;};", -1, "Wrong start in file"},
           record_case{"sim{lnd{", -1, "Wrong start in file"},
           record_case{"sim{xyz=1;};", -1, nullptr},  // unknown tag: no message
           record_case{"bng{loc=3;};", -1, "Number ends incorrectly"},
           record_case{"bng{fac=256;};", -1, "Expected byte too big"},
           record_case{"bng{nrg=;};", -1, "Expected number not found"},
       }) {
    error_list_clear(report);
    reader_fixture f(c.text);
    std::uint8_t record[32] = {};
    EXPECT_EQ(tagged_read_record(report, f.reader, record, file_tags), c.expected) << c.text;
    if (c.message == nullptr) {
      EXPECT_TRUE(reported(report).empty()) << c.text;
    } else {
      EXPECT_EQ(reported(report), std::vector<std::string>{c.message}) << c.text;
    }
  }
}

TEST_F(TaggedText, ReadRecordFillsEveryFieldOfABeing) {
  reader_fixture f(
      "bng{loc=1,2;fac=3;spd=4;nrg=5;idn=6;dob=7;spk=8;rnd=9,10;brn=11,12,13,14,15,16;};");
  being b;
  // The fill makes a half written field visible: a two byte 1 with one byte left at 0xEE would not
  // compare equal to 1.
  std::memset(&b, 0xEE, sizeof b);
  ASSERT_EQ(tagged_read_record(report, f.reader, reinterpret_cast<std::uint8_t*>(&b), file_tags),
            3);
  EXPECT_EQ(b.location_x, 1);
  EXPECT_EQ(b.location_y, 2);
  EXPECT_EQ(b.facing, 3);
  EXPECT_EQ(b.speed, 4);
  EXPECT_EQ(b.energy, 5);
  EXPECT_EQ(b.id_number, 6);
  EXPECT_EQ(b.date_of_birth, 7);
  EXPECT_EQ(b.speak, 8);
  EXPECT_EQ(b.seed.w[0], 9);
  EXPECT_EQ(b.seed.w[1], 10);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(b.brain_state[k], 11 + k);
  // past the saved part nothing is written
  EXPECT_EQ(b.unused_30[0], 0xEE);
  EXPECT_EQ(b.brain, 0xEEEEEEEEu);
  EXPECT_EQ(b.state, 0xEE);
}

TEST_F(TaggedText, ReadRecordTakesFieldsInAnyOrderAndTheLaterValue) {
  reader_fixture f("lnd{gen=3,4;tim=1;tim=9;};lnd{dat=5,6;};");
  // Land bytes: tim at 0, the two dat values at 2 and 4, the two gen values at 6 and 8.
  std::uint8_t record[32] = {};
  std::memset(record + 2, 0x77, 4);  // dat= leaves these in the first section
  ASSERT_EQ(tagged_read_record(report, f.reader, record, file_tags), 2);
  EXPECT_EQ(record[0] | record[1] << 8, 9);
  EXPECT_EQ(record[2], 0x77);
  EXPECT_EQ(record[6] | record[7] << 8, 3);
  EXPECT_EQ(record[8] | record[9] << 8, 4);
  // the next call starts after the "};" and reads the second section
  ASSERT_EQ(tagged_read_record(report, f.reader, record, file_tags), 2);
  EXPECT_EQ(record[2] | record[3] << 8, 5);
  EXPECT_EQ(record[4] | record[5] << 8, 6);
  EXPECT_EQ(tagged_read_record(report, f.reader, record, file_tags), 256);
}

class TaggedWrite : public TaggedText {
 protected:
  void SetUp() override {
    TaggedText::SetUp();
    ASSERT_EQ(text_buffer_create(buffer, 2048, 0), 0);
  }
  void TearDown() override {
    text_buffer_free(buffer);
    // Takes out the refusing allocator that one test installs; left in place it would make the
    // next SetUp fail.
    block_allocator_set(nullptr);
  }
  std::string content() const {
    return std::string(reinterpret_cast<const char*>(buffer.bytes), buffer.length);
  }
  text_buffer buffer = {};
};

TEST_F(TaggedWrite, LandSectionLineByLine) {
  const std::uint16_t land[5] = {600, 12, 3, 513, 1027};
  ASSERT_EQ(tagged_write_record(report, buffer, reinterpret_cast<const std::uint8_t*>(land),
                                file_tags, nullptr, 2),
            0);
  // A tab follows a line end while another field comes; after the last field it is left out, so
  // the closing mark stands at the margin.
  EXPECT_EQ(content(), "lnd{\r\n\ttim=600;\r\n\tdat=12,3;\r\n\tgen=513,1027;\r\n};\r\n\r\n");
}

TEST_F(TaggedWrite, BeingSectionWritesBytesAndTwoByteValues) {
  being b = {};
  b.location_x = 16383;
  b.facing = 255;
  b.speed = 39;
  // 3855 is 15 * 256 + 15, so writing it as a one byte value would give 15.
  b.energy = 3855;
  b.seed = {{65535, 0}};
  b.brain_state[5] = 7;
  ASSERT_EQ(tagged_write_record(report, buffer, reinterpret_cast<const std::uint8_t*>(&b),
                                file_tags, nullptr, 3),
            0);
  EXPECT_EQ(content(),
            "bng{\r\n\tloc=16383,0;\r\n\tfac=255;\r\n\tspd=39;\r\n\tnrg=3855;\r\n\tidn=0;\r\n"
            "\tdob=0;\r\n\tspk=0;\r\n\trnd=65535,0;\r\n\tbrn=0,0,0,0,0,7;\r\n};\r\n\r\n");
}

TEST_F(TaggedWrite, HeaderCommentFromFiveTexts) {
  // Kind 0 is the comment and uses no record, so null is passed. The first two texts share one
  // line and the other three the next.
  const char* const texts[5] = {"P ", "V", "a", "b", "c"};
  ASSERT_EQ(tagged_write_record(report, buffer, nullptr, file_tags, texts, 0), 0);
  EXPECT_EQ(content(), "/*\r\n\tP V\r\n\tabc\r\n*/\r\n\r\n");
}

TEST_F(TaggedWrite, UnknownSectionIsReported) {
  const std::uint8_t record[32] = {};
  EXPECT_EQ(tagged_write_record(report, buffer, record, file_tags, nullptr, 4), -1);
  EXPECT_EQ(reported(report), std::vector<std::string>{"File command not found"});
  EXPECT_EQ(buffer.length, 0u);
}

TEST_F(TaggedWrite, NumberThenSeparator) {
  EXPECT_EQ(tagged_write_number(report, buffer, 65535, ',', 0), 0);
  EXPECT_EQ(tagged_write_number(report, buffer, 0, ';', 3), 0);
  EXPECT_EQ(content(), "65535,0;\r\n\t");
}

void* refusing_allocator(std::size_t) {
  return nullptr;
}

TEST_F(TaggedWrite, FailsWhenTheBufferCannotGrow) {
  text_buffer_free(buffer);
  ASSERT_EQ(text_buffer_create(buffer, 8, 0), 0);
  block_allocator_set(refusing_allocator);
  const std::uint16_t land[5] = {};
  EXPECT_EQ(tagged_write_record(report, buffer, reinterpret_cast<const std::uint8_t*>(land),
                                file_tags, nullptr, 2),
            -1);
  EXPECT_EQ(reported(report), std::vector<std::string>{"Attempted file overwrite"});
  // Four characters, CR, LF and a tab make 7 bytes; the eighth is kept spare, so the t of tim
  // would need growth. What was written stays in the buffer.
  EXPECT_EQ(content(), "lnd{\r\n\t");
}

TEST_F(TaggedWrite, WrittenTextReadsBackThroughTheStripper) {
  std::uint8_t record[32];
  // Wraps at 256 and gives 32 different values, so a field stored at the wrong offset shows.
  for (int i = 0; i < 32; ++i) record[i] = static_cast<std::uint8_t>(i * 37 + 11);
  ASSERT_EQ(tagged_write_record(report, buffer, record, file_tags, nullptr, 3), 0);
  // The reader works on the buffer's own memory: text_strip removes the line ends and tabs there
  // and lowers reader.size, while buffer.length keeps the old length.
  text_reader reader = {buffer.length, 0, buffer.bytes};
  text_strip(reader);
  std::uint8_t back[32] = {};
  ASSERT_EQ(tagged_read_record(report, reader, back, file_tags), 3);
  EXPECT_EQ(std::memcmp(back, record, being_saved_bytes), 0);
  // record[30] is 97, so a 0 here shows that nothing past the saved part came through.
  EXPECT_EQ(back[30], 0);
}

}  // namespace
