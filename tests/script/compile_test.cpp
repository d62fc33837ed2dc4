/*
 * Checks the compiler from text to bytes: the exact code for small scripts, the limits on tokens,
 * names, numbers and code size, and the message given for each refusal. Compiled code is a
 * two-byte end offset, then the tokens, then a two-byte count and the numbers, with low bytes
 * first. Most tests compile through one of two helpers, the first returning only the tokens and
 * the second demanding an empty result and returning the errors. Errors pile up in the shared
 * report, so a test that provokes several refusals clears it between them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/block_memory.h"
#include "limited_allocator.h"
#include "script_fixture.h"

namespace {

using bytes = std::vector<std::uint8_t>;

class ScriptCompile : public ::testing::Test {
 protected:
  diagnostics report{};
  void SetUp() override { diagnostics_fresh(report); }
  // The memory tests install an allocator that refuses large requests; removing it here, even
  // after a failed check, keeps it from reaching the next test.
  void TearDown() override {
    block_allocator_set(nullptr);
    limited_allocation::reset();
  }

  // The code part only: the tokens between the header and the number part.
  bytes tokens(const std::string& text) {
    const bytes code = compiled_bytes(report, text);
    if (code.size() < 2) return {};
    const std::size_t end = code[0] | (code[1] << 8);
    return bytes(code.begin() + 2, code.begin() + static_cast<std::ptrdiff_t>(end));
  }
  std::vector<std::string> refusal(const std::string& text) {
    EXPECT_TRUE(compiled_bytes(report, text).empty()) << text;
    return reported_errors(report);
  }
};

TEST_F(ScriptCompile, WorkedExampleGivesItsTwentyOneBytes) {
  // Names are 0x74 and a row, operators 0x3D and an index, numbers 0x6E and an index, and brackets
  // and semicolons stand for themselves. The tokens end at 17; then comes a count of 2, because
  // number 0 always holds the value zero and is not stored, and after it the single stored value
  // 10.
  const bytes expected = {0x11, 0x00, 0x74, 0x00, 0x28, 0x74, 0x32, 0x29, 0x7B, 0x74, 0x27,
                          0x3D, 0x12, 0x6E, 0x01, 0x3B, 0x7D, 0x02, 0x00, 0x0A, 0x00};
  EXPECT_EQ(compiled_bytes(report, "function(being){facing=10;}"), expected);
  EXPECT_TRUE(reported_errors(report).empty());
}

TEST_F(ScriptCompile, EmptyTextIsHeaderAndNoNumbers) {
  EXPECT_EQ(compiled_bytes(report, ""), (bytes{0x02, 0x00, 0x01, 0x00}));
}

TEST_F(ScriptCompile, TokenShapes) {
  struct row {
    const char* text;
    bytes tokens;
  };
  // Numbers are shared by value, so 007 reuses the entry of 7, and names by exact spelling, so
  // Facing is a new name and not row 39. New names start at 51, and a digit ends a name, which
  // makes a1 two tokens.
  const row rows[] = {
      {"0", {0x6E, 0x00}},
      {"65535", {0x6E, 0x01}},
      {"7;007", {0x6E, 0x01, 0x3B, 0x6E, 0x01}},
      {"3;9;3", {0x6E, 0x01, 0x3B, 0x6E, 0x02, 0x3B, 0x6E, 0x01}},
      {"a;b;a", {0x74, 51, 0x3B, 0x74, 52, 0x3B, 0x74, 51}},
      {"facing;Facing", {0x74, 39, 0x3B, 0x74, 51}},
      {"a1", {0x74, 51, 0x6E, 0x01}},
      {"%", {0x3D, 13}},
      {"((a))", {0x28, 0x28, 0x74, 51, 0x29, 0x29}},
      {";;", {0x3B, 0x3B}},
      {"a<=b", {0x74, 51, 0x3D, 16, 0x74, 52}},
      {"a||b", {0x74, 51, 0x3D, 11, 0x74, 52}},
      {"being", {0x74, 50}},
      {"biology_operator", {0x74, 49}},
      {"function", {0x74, 0}},
  };
  for (const row& r : rows) EXPECT_EQ(tokens(r.text), r.tokens) << r.text;
  EXPECT_TRUE(reported_errors(report).empty());
}

TEST_F(ScriptCompile, EveryOperatorHasItsIndex) {
  const char* texts[] = {"-",  "+",  "*", "&", "^",  "|",  ">",  "<",  "==", "!=",
                         "&&", "||", "/", "%", ">>", "<<", "<=", ">=", "="};
  // The index is the operator's place in this list, so the order of the list is part of the code
  // format.
  for (std::uint8_t i = 0; i < 19; ++i)
    EXPECT_EQ(tokens(std::string("a") + texts[i] + "b"), (bytes{0x74, 51, 0x3D, i, 0x74, 52}))
        << texts[i];
}

TEST_F(ScriptCompile, NumbersAreStoredInTheNumberPart) {
  const bytes code = compiled_bytes(report, "300;65535;300");
  // 300 is 0x012C and is stored as 2C 01. The count of 3 covers the unstored zero, 300 and 65535;
  // the second 300 only repeats index 1.
  const bytes expected = {0x0A, 0x00, 0x6E, 0x01, 0x3B, 0x6E, 0x02, 0x3B,
                          0x6E, 0x01, 0x03, 0x00, 0x2C, 0x01, 0xFF, 0xFF};
  EXPECT_EQ(code, expected);
}

TEST_F(ScriptCompile, RefusalsAndTheirMessages) {
  struct row {
    std::string text;
    const char* message;
  };
  // Operator characters in a row are taken as one token, so <=- and =! match no operator. Equal
  // brackets are gathered in the same way, and 31 of them break the length limit even though each
  // would become a token of its own.
  const row rows[] = {
      {"65536", "Number out of range"},
      {"000000000000000000000000065536", "Number out of range"},
      {"99999999999999999999999999", "Number out of range"},
      {"a<=-b", "Unknown syntax"},
      {"!", "Unknown syntax"},
      {"a=!b", "Unknown syntax"},
      {"a.b", "Unknown syntax"},
      {"a b", "Unknown syntax"},  // white space is the stripper's to remove
      {std::string(31, 'a'), "Maximum script size reached"},
      {std::string(31, '1'), "Maximum script size reached"},
      {std::string(31, ')'), "Maximum script size reached"},
  };
  for (const row& r : rows) {
    diagnostics_fresh(report);
    EXPECT_EQ(refusal(r.text), (std::vector<std::string>{r.message})) << r.text;
  }
}

TEST_F(ScriptCompile, ThirtyCharactersIsTheLongestToken) {
  // One more character of the same kind is refused. The thirty brackets come out as thirty
  // one-byte tokens, unlike the name and the number.
  EXPECT_EQ(tokens(std::string(30, 'a')), (bytes{0x74, 51}));
  EXPECT_EQ(tokens(std::string(30, '0')), (bytes{0x6E, 0x00}));
  EXPECT_EQ(tokens(std::string(30, ')')).size(), 30u);
}

TEST_F(ScriptCompile, LineBreakInsideANameJoinsIt) {
  // Stripping removes the break, the tab and the note, so what gets compiled is facing=facing;
  // with row 39 on both sides.
  EXPECT_EQ(tokens(script_stripped("fa\ncing = fac\tin/* note */g ;")),
            (bytes{0x74, 39, 0x3D, 18, 0x74, 39, 0x3B}));
}

// Names a, b, ..., z, aa, ab, ...: letters only, since a digit would start a number.
std::string letters_name(std::uint32_t k) {
  std::string name;
  // Counts without a zero digit: 26 adds an a, becomes 1, is lowered to 0 by the loop test and
  // adds another a, giving aa. The names used below end at gx, before the keyword if would turn up
  // at 239.
  do {
    name.insert(name.begin(), static_cast<char>('a' + k % 26));
    k = k / 26;
  } while (k-- != 0);
  return name;
}

TEST_F(ScriptCompile, TwoHundredFiveScriptNamesFit) {
  std::string text;
  for (std::uint32_t k = 0; k < 205; ++k) text += letters_name(k) + ";";
  const bytes code = compiled_bytes(report, text);
  ASSERT_FALSE(code.empty());
  // Each name with its semicolon takes three bytes, so the last name starts at 614 and its row is
  // at 615. Rows 51 to 255 are 205 names, and one more would not fit in a byte.
  EXPECT_EQ(code[2 + 204 * 3 + 1], 255);
  EXPECT_EQ(refusal(text + letters_name(205) + ";"),
            (std::vector<std::string>{"Maximum variables reached"}));
}

TEST_F(ScriptCompile, TwoHundredFiftyFiveNumbersFit) {
  std::string text;
  for (std::uint32_t k = 1; k <= 255; ++k) text += std::to_string(k) + ";";
  // Zero and a repeated 255 add no entries, so the table holds the zero and 255 others, as many as
  // a one-byte index can reach.
  const bytes code = compiled_bytes(report, text + "0;255;");
  ASSERT_FALSE(code.empty());
  const std::size_t end = code[0] | (code[1] << 8);
  EXPECT_EQ(code[end] | (code[end + 1] << 8), 256);
  EXPECT_EQ(refusal(text + "256;"), (std::vector<std::string>{"Maximum numbers reached"}));
}

TEST_F(ScriptCompile, CodePartStopsAtSixtyFiveThousandFiveHundredThirtyFive) {
  // one-byte tokens of alternating classes, so that no token grows long
  std::string text;
  while (text.size() < 65533) text += text.size() % 2 == 0 ? ";" : "(";
  // 65533 tokens and the two header bytes make 65535, the largest end offset that two bytes can
  // hold.
  const bytes code = compiled_bytes(report, text);
  ASSERT_FALSE(code.empty());
  EXPECT_EQ(code[0] | (code[1] << 8), 65535);
  text += text.size() % 2 == 0 ? ";" : "(";
  EXPECT_EQ(refusal(text), (std::vector<std::string>{"Maximum script size reached"}));
  diagnostics_fresh(report);
  // a two-byte token that would end past the limit is refused whole
  text.resize(65532);
  // The text ends at 65534 here; one more byte would fit, but a name needs two.
  EXPECT_EQ(refusal(text + "a"), (std::vector<std::string>{"Maximum script size reached"}));
}

TEST_F(ScriptCompile, RefusedMemoryGivesNoneWithoutAMessage) {
  block_allocator_set(limited_allocator);
  limited_allocation::refuse_above = 4095;  // the first code buffer
  // Running out of memory leaves no message, so an empty report alone does not mean that the
  // script compiled.
  EXPECT_TRUE(compiled_bytes(report, "a;").empty());
  EXPECT_TRUE(reported_errors(report).empty());
}

// The 5000 one-byte tokens outgrow the first buffer, and the failed growth reports its own error
// before the size message.
TEST_F(ScriptCompile, CodeThatCannotGrowIsRefused) {
  block_allocator_set(limited_allocator);
  limited_allocation::refuse_above = 8192;  // the machine and a first buffer, but no growth
  std::string text;
  while (text.size() < 5000) text += text.size() % 2 == 0 ? ";" : "(";
  EXPECT_EQ(refusal(text),
            (std::vector<std::string>{"Attempted file overwrite", "Maximum script size reached"}));
}

TEST_F(ScriptCompile, ClassesOfEveryByte) {
  // The counter is an int because a byte would wrap at 255 and the loop would never end.
  for (int c = 0; c < 256; ++c) {
    const script_token k = char_class(static_cast<std::uint8_t>(c));
    const std::string ops = "!%&*+-/<=>^|";
    if (ops.find(static_cast<char>(c)) != std::string::npos && c != 0)
      EXPECT_EQ(k, token_operator) << c;
    else if (c >= '0' && c <= '9')
      EXPECT_EQ(k, token_number) << c;
    else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
      EXPECT_EQ(k, token_name) << c;
    else if (c == '(' || c == ')' || c == '{' || c == '}' || c == ';')
      EXPECT_EQ(k, static_cast<script_token>(c)) << c;
    else
      EXPECT_EQ(k, token_none) << c;
  }
}

}  // namespace
