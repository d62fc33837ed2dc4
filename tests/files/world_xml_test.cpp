/*
 * Checks the XML that xml_write_part and world_xml produce, mostly by comparing whole strings down
 * to the tabs and line ends. The fixture fills a world by hand with no beings; the being tests
 * build single records on the stack and write them into the shared buffer, while the summary tests
 * refill the world as they need. The last two tests pass a summary to xmllint and lower
 * refuse_above to see what a refused allocation gives.
 */
#include "files/world_xml.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "files/world_file.h"
#include "hand_world.h"
#include "limited_allocator.h"
#include "temp_directory.h"

namespace {

using limited_allocation::refuse_above;
using limited_allocation::requests;

class WorldXml : public ::testing::Test {
 protected:
  // refuse_above outlives a test, and the last one here leaves it at 0, so it is raised again
  // before world_allocate asks for memory. The error list is cleared last, so that the tests see
  // only reports made by the writers.
  void SetUp() override {
    refuse_above = SIZE_MAX;
    block_allocator_set(limited_allocator);
    ASSERT_NE(world_allocate(sim), nullptr);
    hand_world_fill(sim, 0);
    error_list_clear(report);
    ASSERT_EQ(text_buffer_create(buffer, 2048, 0), 0);
  }
  void TearDown() override {
    text_buffer_free(buffer);
    text_output_free(summary);
    block_allocator_set(nullptr);
    world_block_release(sim);
  }
  std::string content() const {
    return std::string(reinterpret_cast<const char*>(buffer.bytes), buffer.length);
  }
  // Setting length to 0 drops the earlier text but keeps the memory, so a test can describe one
  // being after another and each result starts at the front of the buffer.
  std::string being_xml(const being& b) {
    buffer.length = 0;
    EXPECT_EQ(xml_write_part(sim.w, buffer, &b, xml_being), 0);
    return content();
  }
  text_buffer buffer = {};
  text_output summary = {};
  simulation sim;
  diagnostics& report = sim.w.report;
};

TEST_F(WorldXml, ExampleBeingDescribedExactly) {
  // The scales in numbers: 640 * 0.78125 = 500, 64 * 360 / 256 = 90 and 3840 / 38.4 = 100. The id
  // is printed in decimal, 0x1234 being 4660.
  being b = {};
  b.location_x = 640;
  b.location_y = 0;
  b.facing = 64;
  b.speed = 0;
  b.energy = 3840;
  b.id_number = 0x1234;  // gene 0 is 0: male
  b.date_of_birth = sim.w.land->date;
  b.state = 0;
  EXPECT_EQ(being_xml(b),
            "\t<being id=\"4660\">\r\n"
            "\t\t<location x=\"500.00\" y=\"0.00\"/>\r\n"
            "\t\t<velocity facing=\"90.00\" speed=\"0.00\"/>\r\n"
            "\t\t<sex>male</sex>\r\n"
            "\t\t<energy>100.00</energy>\r\n"
            "\t\t<age>0.00</age>\r\n"
            "\t\t<state>asleep</state>\r\n"
            "\t</being>\r\n"
            "\r\n");
}

TEST_F(WorldXml, BeingValuesOnTheirScales) {
  // Decimals are cut and not rounded: 16383 * 0.78125 = 12799.21875 gives 12799.21. The others are
  // 255 * 360 / 256 = 358.59375, 39 * 46.875 = 1828.125 and 3855 / 38.4 = 100.390625.
  being b = {};
  b.location_x = 16383;
  b.location_y = 64;
  b.facing = 255;
  b.speed = 39;
  b.energy = 3855;
  b.id_number = 3;  // gene 0 is 3: female
  // born 400 days before the day counter last wrapped, now day 100: 500 days
  sim.w.land->date = 100;
  // The counter wraps at 36400, so the age is 36400 - 36000 + 100 = 500 days. Cut to two decimals,
  // 1.37 fits a year of 364 days (1.3736) and not one of 365 (1.3698).
  b.date_of_birth = 36000;
  b.state = state_awake | state_swimming | state_moving;
  EXPECT_EQ(being_xml(b),
            "\t<being id=\"3\">\r\n"
            "\t\t<location x=\"12799.21\" y=\"50.00\"/>\r\n"
            "\t\t<velocity facing=\"358.59\" speed=\"1828.12\"/>\r\n"
            "\t\t<sex>female</sex>\r\n"
            "\t\t<energy>100.39</energy>\r\n"
            "\t\t<age>1.37</age>\r\n"
            "\t\t<state>awake</state>\r\n"
            "\t\t<state>swimming</state>\r\n"
            "\t\t<state>moving</state>\r\n"
            "\t</being>\r\n"
            "\r\n");
}

TEST_F(WorldXml, EveryStateBitInOrder) {
  being b = {};
  b.date_of_birth = sim.w.land->date;
  // 127 sets the seven named bits, from 1 for awake up to 64 for reproducing.
  b.state = 127;
  const std::string text = being_xml(b);
  std::string states;
  // Skips the 7 characters of the opening tag and stops at the next '<'. For awake with the tag at
  // 0, the next '<' is at 12, and 12 - 0 - 7 = 5 letters are taken.
  for (std::size_t at = 0; (at = text.find("<state>", at)) != std::string::npos; ++at)
    states += text.substr(at + 7, text.find('<', at + 1) - at - 7) + " ";
  EXPECT_EQ(states, "awake hungry swimming eating moving speaking reproducing ");
}

// Gene 0 is the low two bits of the id, and only the value 3 is female: 7 ends in binary 11 and is
// female, 0xFFFC ends in 00 and is male. The word asleep needs a state of exactly 0, so the
// unnamed bit 128 on its own leaves no state line at all.
TEST_F(WorldXml, SexAndStateLinesFollowTheBits) {
  struct line_case {
    std::uint16_t id_number;
    std::uint8_t state;
    const char* sex;
    const char* states;  // the state elements' words, in order
  };
  for (const line_case& c : {
           line_case{0, 0, "male", "asleep "},
           line_case{1, 2, "male", "hungry "},  // gene 0 of 1 or 2 is one copy: male
           line_case{2, 64, "male", "reproducing "},
           line_case{0xFFFF, 8, "female", "eating "},  // only gene 0 tells the sex
           line_case{0xFFFC, 33, "male", "awake speaking "},
           line_case{7, 128, "female", ""},  // a bit without a name writes no line, and no asleep
           line_case{3, 128 | 4, "female", "swimming "},
       }) {
    being b = {};
    b.id_number = c.id_number;
    b.date_of_birth = sim.w.land->date;
    b.state = c.state;
    const std::string text = being_xml(b);
    EXPECT_NE(text.find(std::string("\t\t<sex>") + c.sex + "</sex>\r\n"), std::string::npos)
        << c.id_number;
    std::string states;
    for (std::size_t at = 0; (at = text.find("\t\t<state>", at)) != std::string::npos; ++at) {
      // 9 is two tabs plus the 7 characters of the tag. Searching with the tabs and the line end
      // included also checks the layout of each line.
      const std::size_t word = at + 9;
      const std::size_t close = text.find("</state>\r\n", word);
      ASSERT_NE(close, std::string::npos);
      states += text.substr(word, close - word) + " ";
    }
    EXPECT_EQ(states, c.states) << "state " << int(c.state);
  }
}

// An unknown part number and a null record are not errors: the call returns 0 and the buffer stays
// as SetUp left it, empty.
TEST_F(WorldXml, OtherPartsAndMissingRecordsWriteNothing) {
  EXPECT_EQ(xml_write_part(sim.w, buffer, sim.w.land, 5), 0);
  EXPECT_EQ(xml_write_part(sim.w, buffer, nullptr, xml_landscape), 0);
  EXPECT_EQ(xml_write_part(sim.w, buffer, nullptr, xml_being), 0);
  EXPECT_EQ(buffer.length, 0u);
}

TEST_F(WorldXml, WorldWithoutBeings) {
  // The time and generator numbers come from hand_world_fill, so a change to that helper changes
  // the text expected here.
  summary = world_xml(sim.w);
  ASSERT_NE(summary.bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(summary.bytes), summary.length),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "\r\n"
            "<simulation signature=\"22084\" version=\"0\">\r\n"
            "\r\n"
            "\t<landscape>\r\n"
            "\t\t<time minute=\"601\" day=\"1234\" century=\"7\"/>\r\n"
            "\t\t<generator x=\"513\" y=\"40000\"/>\r\n"
            "\t</landscape>\r\n"
            "\r\n"
            "</simulation>\r\n");
}

TEST_F(WorldXml, SummaryIsWellFormedAndNamesEveryBeing) {
  hand_world_fill(sim, sim.w.max_beings - 1);
  // Writing a summary must only read the world, which the snapshot confirms.
  const world_snapshot before = world_snapshot_take(sim);
  summary = world_xml(sim.w);
  ASSERT_NE(summary.bytes, nullptr);
  world_snapshot_expect_same(sim, before, "summary");
  const std::string text(reinterpret_cast<const char*>(summary.bytes), summary.length);
  std::size_t beings = 0;
  for (std::size_t at = 0; (at = text.find("<being id=", at)) != std::string::npos; ++at) ++beings;
  EXPECT_EQ(beings, sim.w.max_beings - 1);

  temp_directory directory;
  const std::string whole = (directory.path / "summary.xml").string();
  const std::string cut = (directory.path / "cut.xml").string();
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before xmllint opens it. A machine without xmllint fails the next check, since the shell then
  // returns a non-zero status.
  std::ofstream(whole, std::ios::binary) << text;
  EXPECT_EQ(std::system(("xmllint --noout '" + whole + "'").c_str()), 0);
  // the check itself can fail: a document cut short is refused
  std::ofstream(cut, std::ios::binary) << text.substr(0, text.size() / 2);
  EXPECT_NE(std::system(("xmllint --noout '" + cut + "' 2>/dev/null").c_str()), 0);
}

TEST_F(WorldXml, SummaryGivesNoneWhenTheTextCannotGrow) {
  hand_world_fill(sim, 20);
  // At 2048 the first buffer is still granted and the growth needed for 20 beings is refused,
  // which is reported. At 0 the first buffer itself is refused, and that reports nothing.
  refuse_above = 2048;
  summary = world_xml(sim.w);
  EXPECT_EQ(summary.bytes, nullptr);
  EXPECT_EQ(reported_texts(sim), std::vector<std::string>{"Attempted file overwrite"})
      << "reported once, and the writing stops there";

  error_list_clear(report);
  refuse_above = 0;
  summary = world_xml(sim.w);
  EXPECT_EQ(summary.bytes, nullptr);
  EXPECT_TRUE(reported_texts(sim).empty());
}

}  // namespace
