#include "files/text_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Strips a copy of the text held in memory of exactly its size, so that a read past the end
// shows under the address sanitizer.
std::string stripped(const std::string& text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  text_reader reader = {static_cast<std::uint32_t>(bytes.size()), 0, bytes.data()};
  text_strip(reader);
  return std::string(bytes.begin(), bytes.begin() + reader.size);
}

TEST(TextStrip, RemovesWhiteSpaceAndComments) {
  struct strip_case {
    const char* text;
    const char* expected;
  };
  for (const strip_case& c : {
           strip_case{"sim{ sig = 22084 ;\r\n /* a note */ ver = 0 ;\t};",
                      "sim{sig=22084;ver=0;};"},
           strip_case{"\t\n\v\f\r ", ""},
           strip_case{"", ""},
           strip_case{"abc/*", "abc"},          // an opener at the very end
           strip_case{"a/*never closed", "a"},  // runs to the end of the text
           strip_case{"a/**/b", "ab"},
           strip_case{"a/*/b*/c", "ac"},  // the opener's star does not close it
           strip_case{"a/* x **/b", "ab"},
           strip_case{"a/ *b", "a/*b"},   // blank removed: the opener appears, and stays
           strip_case{"a//*b", "a//*b"},  // after two slashes a star opens nothing
           strip_case{"a/ b", "a/b"},
           strip_case{"x/", "x/"},
           strip_case{"1/2", "1/2"},
       }) {
    EXPECT_EQ(stripped(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(TextStrip, SizeBecomesTheStrippedLength) {
  std::string text = " lnd{ tim = 5 ; } ; ";
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  text_reader reader = {static_cast<std::uint32_t>(bytes.size()), 0, bytes.data()};
  text_strip(reader);
  EXPECT_EQ(reader.size, 12u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 12), "lnd{tim=5;};");
}

TEST(ReaderNextByte, GivesZeroAtTheEndWithoutAdvancing) {
  std::uint8_t bytes[3] = {'a', 'b', 'c'};
  text_reader reader = {2, 0, bytes};
  EXPECT_EQ(reader_next_byte(reader), 'a');
  EXPECT_EQ(reader_next_byte(reader), 'b');
  EXPECT_EQ(reader_next_byte(reader), 0);
  EXPECT_EQ(reader.position, 2u);
  EXPECT_EQ(reader_next_byte(reader), 0);
  EXPECT_EQ(reader.position, 2u);
}

}  // namespace
