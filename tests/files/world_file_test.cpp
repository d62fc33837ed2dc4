/*
 * Checks that a world can be saved as text and loaded again, and that a refused load leaves it as
 * it was. world_save_text builds the text from the clock, the generator and the beings;
 * world_load_text strips the bytes it is given in place and reads them section by section.
 * hand_world_fill supplies a world with known values, and snapshots taken before a call are
 * compared with the world after it. Messages land in sim.w.report, and a limited allocator makes
 * memory run short on demand.
 */
#include "files/world_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hand_world.h"
#include "limited_allocator.h"

namespace {

using limited_allocation::refuse_above;
using limited_allocation::requests;

std::string as_string(const text_output& text) {
  return std::string(reinterpret_cast<const char*>(text.bytes), text.length);
}

// Loads a copy (the loader strips its bytes in place).
std::int32_t load(simulation& sim, const std::string& text) {
  std::vector<std::uint8_t> bytes(text.begin(), text.end());
  return world_load_text(sim.w, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Splits at CR LF only, so a lone CR or LF stays inside its line and can be found there. A text
// that ends with a line end gives an empty last entry: a single line "a" with its CR LF becomes
// "a" and "".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  lines.push_back(text.substr(start));  // what follows the last line end
  return lines;
}

// The signature and version that the loader accepts; two of the refusal cases change one of them
// at a time.
const std::string sim_section = "sim{sig=22084;ver=0;};";
const std::string land = "lnd{tim=77;dat=88,99;gen=11,22;};";
// A complete being section. Its location differs from those in the hand made world, so a loaded
// slot can be told from an untouched one.
const std::string one_being =
    "bng{loc=5,6;fac=7;spd=8;nrg=900;idn=3;dob=4;spk=1;rnd=1,2;brn=1,2,3,4,5,6;};";

std::string repeated(const std::string& text, std::uint32_t times) {
  std::string all;
  for (std::uint32_t i = 0; i < times; ++i) all += text;
  return all;
}

class WorldFile : public ::testing::Test {
 protected:
  void SetUp() override {
    refuse_above = SIZE_MAX;
    block_allocator_set(limited_allocator);
    ASSERT_NE(world_allocate(sim), nullptr);
    hand_world_fill(sim, 3);
    error_list_clear(report);
  }
  void TearDown() override {
    // Frees the text a test left in saved, or the empty one if it saved nothing; a test that
    // reuses saved while it holds a text has to free it first.
    text_output_free(saved);
    block_allocator_set(nullptr);
    world_block_release(sim);
  }
  text_output saved = {};
  simulation sim;
  diagnostics& report = sim.w.report;
};

TEST_F(WorldFile, SavedTextLineByLine) {
  // The world holds three beings, but only the first number_beings of them are saved.
  sim.w.number_beings = 2;
  saved = world_save_text(sim.w);
  ASSERT_NE(saved.bytes, nullptr);
  const std::string text = as_string(saved);
  EXPECT_EQ(text.find('\n', 0), text.find("\r\n") + 1) << "every line ends with CR LF";
  const std::vector<std::string> lines = lines_of(text);
  // The 16 are four comment lines, four for the simulation, five for the land and a blank line
  // after each of these blocks; a being takes its two bracket lines, nine fields and a blank line;
  // the last 1 is the empty entry after the final line end.
  ASSERT_EQ(lines.size(), 16u + 2 * 12 + 1);
  EXPECT_EQ(lines.back(), "");
  EXPECT_EQ(lines[0], "/*");
  EXPECT_EQ(lines[1].rfind("\tthe Veldmoor Simulation ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].substr(0, 1), "\t");
  EXPECT_GT(lines[2].size(), 1u);
  EXPECT_EQ(lines[3], "*/");
  const std::vector<std::string> rest(lines.begin() + 4, lines.begin() + 28);
  EXPECT_EQ(rest, (std::vector<std::string>{"",
                                            "sim{",
                                            "\tsig=22084;",
                                            "\tver=0;",
                                            "};",
                                            "",
                                            "lnd{",
                                            "\ttim=601;",
                                            "\tdat=1234,7;",
                                            "\tgen=513,40000;",
                                            "};",
                                            "",
                                            "bng{",
                                            "\tloc=1,16383;",
                                            "\tfac=10;",
                                            "\tspd=0;",
                                            "\tnrg=3855;",
                                            "\tidn=4660;",
                                            "\tdob=1000;",
                                            "\tspk=0;",
                                            "\trnd=1,2;",
                                            "\tbrn=10,11,12,13,14,15;",
                                            "};",
                                            ""}));
  EXPECT_EQ(lines[28], "bng{");
  EXPECT_EQ(lines[29], "\tloc=65,16382;");
  for (const std::string& line : lines) EXPECT_EQ(line.find('\r'), std::string::npos) << line;
}

TEST_F(WorldFile, SavingChangesNothing) {
  const world_snapshot before = world_snapshot_take(sim);
  saved = world_save_text(sim.w);
  ASSERT_NE(saved.bytes, nullptr);
  world_snapshot_expect_same(sim, before, "save");
}

TEST_F(WorldFile, RoundTripRestoresClockGeneratorAndBeings) {
  // max_beings - 1 is the fullest world that loads, as AFullTableIsRefusedWithSixtySixSlots shows.
  for (std::uint32_t count : {0u, 1u, 5u, sim.w.max_beings - 1}) {
    hand_world_fill(sim, count);
    text_output_free(saved);
    saved = world_save_text(sim.w);
    ASSERT_NE(saved.bytes, nullptr);
    const world_snapshot before = world_snapshot_take(sim);

    // scramble what the file holds, and mark what it must not touch
    std::memset(sim.w.land, 0x5A, 10);
    // Two fills tell the parts of a slot apart: 0x5A where the file has values, 0xC3 where a load
    // must not write.
    for (std::uint32_t i = 0; i < sim.w.max_beings; ++i) {
      std::uint8_t* slot = reinterpret_cast<std::uint8_t*>(&sim.w.beings[i]);
      std::memset(slot, 0x5A, being_saved_bytes);
      std::memset(slot + being_saved_bytes, 0xC3, sizeof(being) - being_saved_bytes);
    }
    // A count that differs from 0, 5 and the full table, so the load has to set it.
    sim.w.number_beings = 1;

    // The saved bytes are loaded directly and stripped in place, so they are no longer the saved
    // text afterwards; the next pass frees them and saves anew.
    ASSERT_EQ(world_load_text(sim.w, saved.bytes, saved.length), 0) << count;
    EXPECT_TRUE(reported_texts(sim).empty());
    const landscape& land = *sim.w.land;
    EXPECT_EQ(land.time, 601);
    EXPECT_EQ(land.date, 1234);
    EXPECT_EQ(land.century, 7);
    EXPECT_EQ(land.generator.w[0], 513);
    EXPECT_EQ(land.generator.w[1], 40000);
    EXPECT_EQ(land.unused_10[0], 0xAB) << "the record past its saved part is left alone";
    // topography holds a distance from the land record, not an address, and is not part of the
    // file.
    EXPECT_EQ(land.topography, topography_offset - landscape_offset);
    EXPECT_EQ(
        std::memcmp(landscape_topography(land), before.block.data() + topography_offset, map_cells),
        0)
        << "loading does not regrow the island";
    EXPECT_EQ(sim.w.number_beings, count);
    // Goes over the whole table: slots below count must match the bytes from before the scramble,
    // slots from count on must still hold the fill.
    for (std::uint32_t i = 0; i < sim.w.max_beings; ++i) {
      const std::uint8_t* slot = reinterpret_cast<const std::uint8_t*>(&sim.w.beings[i]);
      const std::uint8_t* was = before.block.data() + being_table_offset + i * sizeof(being);
      if (i < count)
        ASSERT_EQ(std::memcmp(slot, was, being_saved_bytes), 0) << "being " << i << " of " << count;
      else
        ASSERT_EQ(slot[0], 0x5A) << "slot " << i << " past the loaded beings";
      for (std::size_t j = being_saved_bytes; j < sizeof(being); ++j)
        ASSERT_EQ(slot[j], 0xC3) << "slot " << i << " byte " << j;
    }
  }
}

TEST_F(WorldFile, RefusedTextsLeaveTheWorldUnchanged) {
  struct refusal_case {
    std::string text;
    const char* message;  // none: refused without a message
  };
  // A text that loads by itself, so a case built on it is refused for what follows. Its land and
  // being sections stand before the fault, and the unchanged world shows that they leave no trace.
  const std::string good = sim_section + land + one_being;
  // A closing mark with no section open gives 65535 and no message from tagged_read_record, so
  // "Process file failed" is added by the loader. The simulation section has to come first and
  // only once.
  const std::vector<refusal_case> cases = {
      {"sim{sig=22085;ver=0;};" + land + one_being, nullptr},
      {"sim{sig=22084;ver=1;};" + land + one_being, nullptr},
      {land + sim_section + one_being, nullptr},
      {one_being, nullptr},
      {"sim{sig=22084;ver=0;", nullptr},  // the simulation section cut off
      {good + sim_section, nullptr},      // a second simulation section
      {good + "lnd{abc=1;};", nullptr},   // unknown tag
      {" \r\n\t/* nothing but a comment */ ", nullptr},
      {good + "bng{fac=256;};", "Expected byte too big"},
      {good + "bng{loc=65536,1;};", "Expected two byte too big"},
      {good + "bng{loc=1;};", "Number ends incorrectly"},
      {good + "bng{nrg=;};", "Expected number not found"},
      {good + "tim=5;};", "{ expected in the file"},
      {good + "lnd{loc=1,2;};", "Wrong start in file"},
      {good + "bng{lnd{};", "Wrong start in file"},
      {good + "};", "Process file failed"},
      {sim_section + repeated(one_being, sim.w.max_beings), "Too many apes for memory"},
  };
  for (const refusal_case& c : cases) {
    hand_world_fill(sim, 3);  // each case starts from the same world
    const world_snapshot before = world_snapshot_take(sim);
    error_list_clear(report);
    EXPECT_EQ(load(sim, c.text), -1) << c.text;
    if (c.message == nullptr) {
      EXPECT_TRUE(reported_texts(sim).empty()) << c.text;
    } else {
      EXPECT_EQ(reported_texts(sim), std::vector<std::string>{c.message}) << c.text;
    }
    world_snapshot_expect_same(sim, before, c.text.substr(0, 80));
  }
}

TEST_F(WorldFile, MissingOrEmptyBytesAreRefused) {
  const world_snapshot before = world_snapshot_take(sim);
  EXPECT_EQ(world_load_text(sim.w, nullptr, 10), -1);
  EXPECT_EQ(reported_texts(sim), std::vector<std::string>{"No file allocated"});
  error_list_clear(report);
  std::uint8_t byte = 's';
  EXPECT_EQ(world_load_text(sim.w, &byte, 0), -1);
  EXPECT_EQ(reported_texts(sim), std::vector<std::string>{"No file presented"});
  world_snapshot_expect_same(sim, before, "no bytes");
}

TEST_F(WorldFile, ChecksComeInTheirOrder) {
  struct order_case {
    std::string label;
    std::vector<std::uint8_t> bytes;
    bool missing;         // hand over no bytes at all
    const char* message;  // none: refused without a message
  };
  const auto bytes_of = [](const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  // Where a text has two faults, the message or its absence tells which check came first. If the
  // land section were read before the signature was judged, the empty tim would report "Expected
  // number not found".
  const std::vector<order_case> cases = {
      // missing bytes are named before a missing length
      {"no bytes, no length", {}, true, "No file allocated"},
      // the simulation section is judged before anything after it is read
      {"wrong signature, then a broken field", bytes_of("sim{sig=1;ver=0;};lnd{tim=;};"), false,
       nullptr},
      {"wrong version, then a field outside any section", bytes_of("sim{sig=22084;ver=9;};tim=5;"),
       false, nullptr},
      // a fault inside the first section is the reader's, reported once
      {"a field before any section", bytes_of("tim=5;" + sim_section), false,
       "{ expected in the file"},
      {"a broken simulation section", bytes_of("sim{sig=22084,0;};"), false,
       "Number ends incorrectly"},
      // white space alone has a length but strips to nothing
      {"white space alone", bytes_of(" \t\r\n "), false, nullptr},
  };
  for (const order_case& c : cases) {
    hand_world_fill(sim, 3);
    const world_snapshot before = world_snapshot_take(sim);
    error_list_clear(report);
    std::vector<std::uint8_t> bytes = c.bytes;
    const std::int32_t result =
        c.missing ? world_load_text(sim.w, nullptr, 0)
                  : world_load_text(sim.w, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    EXPECT_EQ(result, -1) << c.label;
    if (c.message == nullptr) {
      EXPECT_TRUE(reported_texts(sim).empty()) << c.label;
    } else {
      EXPECT_EQ(reported_texts(sim), std::vector<std::string>{c.message}) << c.label;
    }
    world_snapshot_expect_same(sim, before, c.label);
  }
}

TEST_F(WorldFile, AFullTableIsRefusedWithSixtySixSlots) {
  world_block_release(sim);
  // The limit comes to 4718592 bytes; world_allocate still succeeds below it, with a table of 66
  // slots.
  refuse_above = 6291456 * 3 / 4;
  ASSERT_NE(world_allocate(sim), nullptr);
  ASSERT_EQ(sim.w.max_beings, 66u);
  hand_world_fill(sim, 4);
  const world_snapshot before = world_snapshot_take(sim);
  error_list_clear(report);
  // 66 beings would fit the 66 slots exactly, yet they are refused: a loaded world leaves at least
  // one slot free.
  EXPECT_EQ(load(sim, sim_section + land + repeated(one_being, 66)), -1);
  EXPECT_EQ(reported_texts(sim), std::vector<std::string>{"Too many apes for memory"});
  world_snapshot_expect_same(sim, before, "66 beings");

  // one fewer is the fullest world the program makes, and loads
  error_list_clear(report);
  EXPECT_EQ(load(sim, sim_section + land + repeated(one_being, 65)), 0);
  EXPECT_TRUE(reported_texts(sim).empty());
  EXPECT_EQ(sim.w.number_beings, 65u);
  EXPECT_EQ(sim.w.beings[64].energy, 900);
}

TEST_F(WorldFile, SimulationSectionAloneLoadsAnEmptyWorld) {
  const world_snapshot before = world_snapshot_take(sim);
  // The simulation section is the one part that may not be left out; with no being sections the
  // count drops from 3 to 0.
  EXPECT_EQ(load(sim, sim_section), 0);
  EXPECT_EQ(sim.w.number_beings, 0u);
  // no land section: the clock and generator stay
  EXPECT_EQ(std::memcmp(sim.w.land, before.block.data() + landscape_offset, 16), 0);
}

TEST_F(WorldFile, AFieldLeftOutKeepsThePreviousSectionsValue) {
  // There is no brn field here, so the second being takes over the values 1 to 6 from the section
  // before it, not zeros. Dropping a field in a file thus repeats the neighbour's value.
  const std::string second_without_brain =
      "bng{loc=50,60;fac=1;spd=2;nrg=3;idn=4;dob=5;spk=6;rnd=7,8;};";
  ASSERT_EQ(load(sim, sim_section + land + one_being + second_without_brain), 0);
  ASSERT_EQ(sim.w.number_beings, 2u);
  const being& second = sim.w.beings[1];
  EXPECT_EQ(second.location_x, 50);
  EXPECT_EQ(second.seed.w[1], 8);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(second.brain_state[k], 1 + k);
}

TEST_F(WorldFile, ABeingCutOffByTheEndIsDropped) {
  // The third section ends before its closing mark, which counts as the end of the text: the load
  // succeeds without it. A simulation section cut off in the same way is refused instead.
  ASSERT_EQ(load(sim, sim_section + land + one_being + one_being + "bng{loc=9,9;fac=1;"), 0);
  EXPECT_EQ(sim.w.number_beings, 2u);
  EXPECT_EQ(sim.w.beings[1].location_x, 5);
  EXPECT_EQ(sim.w.beings[2].location_x, 129) << "the third slot keeps its being";
}

TEST_F(WorldFile, AZeroByteWhereATagWouldStartEndsTheText) {
  const std::string zero(1, '\0');
  ASSERT_EQ(load(sim, sim_section + land + one_being + zero + one_being), 0);
  EXPECT_TRUE(reported_texts(sim).empty());
  EXPECT_EQ(sim.w.number_beings, 1u);

  // inside a field it is a stray byte like any other
  hand_world_fill(sim, 3);
  const world_snapshot before = world_snapshot_take(sim);
  error_list_clear(report);
  // The number 4 is followed by the zero byte where the semicolon is due. The zero passes the
  // stripper, which takes out white space and comments.
  EXPECT_EQ(load(sim, sim_section + "lnd{tim=4" + zero + ";};"), -1);
  EXPECT_EQ(reported_texts(sim), std::vector<std::string>{"Number ends incorrectly"});
  world_snapshot_expect_same(sim, before, "zero inside a field");
}

TEST_F(WorldFile, HandEditedTextLoads) {
  // Shows what an edited file may contain: comments, blanks and bare LF, fields in another order,
  // the beings before the land, and a field or a land section given twice.
  const std::string text =
      "/* my island */\r\n"
      "sim{ ver = 0 ; sig = 22084 ; };\n\n"
      "bng{\n\tnrg=100; /* tired */ loc = 640 , 64 ;\n\tidn=3; fac=0; spd=0; dob=0; spk=0;\n"
      "\trnd=9,9; brn=0,0,0,0,0,0; nrg=200;\n};\n"
      "lnd{ tim=1; dat=2,3; gen=4,5; };\n"
      "lnd{ tim=1439; dat=36399,65535; gen=65535,0; };\n";
  ASSERT_EQ(load(sim, text), 0);
  EXPECT_TRUE(reported_texts(sim).empty());
  EXPECT_EQ(sim.w.number_beings, 1u);
  EXPECT_EQ(sim.w.beings[0].energy, 200) << "the later value wins";
  EXPECT_EQ(sim.w.beings[0].location_x, 640);
  const landscape& l = *sim.w.land;
  EXPECT_EQ(l.time, 1439) << "the last land section wins";
  EXPECT_EQ(l.date, 36399);
  EXPECT_EQ(l.century, 65535);
  EXPECT_EQ(l.generator.w[0], 65535);
  EXPECT_EQ(l.generator.w[1], 0);
}

TEST_F(WorldFile, SaveGivesNoneWhenTheTextCannotGrow) {
  hand_world_fill(sim, 20);  // more than the first 2048 bytes hold
  const world_snapshot before = world_snapshot_take(sim);
  // Lets the first 2048 byte buffer through and refuses the growth to 8192, so the failure comes
  // in the middle of the text.
  refuse_above = 2048;
  saved = world_save_text(sim.w);
  // The part already written is dropped and not handed out cut short.
  EXPECT_EQ(saved.bytes, nullptr);
  EXPECT_EQ(saved.length, 0u);
  EXPECT_EQ(reported_texts(sim), std::vector<std::string>{"Attempted file overwrite"});

  error_list_clear(report);
  refuse_above = 0;
  saved = world_save_text(sim.w);
  EXPECT_EQ(saved.bytes, nullptr);
  EXPECT_TRUE(reported_texts(sim).empty()) << "a refused first buffer gives none silently";
  refuse_above = SIZE_MAX;
  world_snapshot_expect_same(sim, before, "failed saves");
}

TEST(WorldFileWithoutWorld, NeitherSavesNorLoads) {
  simulation sim;
  diagnostics& report = sim.w.report;
  // Leaves sim without a world block, the state in which both calls must refuse and report.
  world_block_release(sim);
  error_list_clear(report);
  text_output saved = world_save_text(sim.w);
  EXPECT_EQ(saved.bytes, nullptr);
  EXPECT_EQ(load(sim, sim_section), -1);
  EXPECT_EQ(reported_texts(sim), (std::vector<std::string>{"Land Unset", "Land Unset"}));
  text_output_free(saved);
}

}  // namespace
