// Every built-in name in each place a script can put it, and the copy-back limits and heading
// components over their whole ranges. Expected values were worked out by hand and with an
// independent model from the rules of the language, not taken from this implementation; the
// few world readings that belong to other folders (the generator, the biology scores, sight,
// the weather, a brain cell) come from those folders' own functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beings/brain_cells.h"
#include "beings/island_fixture.h"
#include "beings/sight.h"
#include "core/random.h"
#include "land/land_query.h"
#include "script_fixture.h"

namespace {

using messages = std::vector<std::string>;

// The index of a name here is its number in the script name table, and the tests below choose what
// they expect by ranges of that index, such as n < 4 or n <= 17. A name moved or inserted in the
// middle shifts those ranges and the cases of reading().
constexpr const char* names[51] = {
    "function",
    "run",
    "while",
    "if",
    "vector_x",
    "vector_y",
    "random",
    "water_level",
    "biology_area",
    "biology_height",
    "biology_water",
    "biology_moving_sun",
    "biology_total_sun",
    "biology_bush",
    "biology_grass",
    "biology_tree",
    "biology_insect",
    "biology_mouse",
    "biology_parrot",
    "biology_lizard",
    "biology_eagle",
    "biology_output",
    "hungry",
    "location_z",
    "test_z",
    "is_visible",
    "time",
    "date",
    "current_being",
    "number_beings",
    "location_x",
    "location_y",
    "state",
    "listen",
    "id_number",
    "date_of_birth",
    "weather",
    "brain_value",
    "vector_angle",
    "facing",
    "speed",
    "energy",
    "speak",
    "brain_x",
    "brain_y",
    "brain_z",
    "select_being",
    "test_x",
    "test_y",
    "biology_operator",
    "being",
};

// A small island: slot 0 on land at cell (10, 20), slot 1 elsewhere on land, slot 2 at sea.
class ScriptNames : public island_fixture {
 protected:
  void SetUp() override {
    island_fixture::SetUp();
    land_raise(0, 128, 0, 256);
    being_add(64 * 10 + 5, 64 * 20 + 7, 5);
    // Slot 1 gets an id of 3 and a spoken value of 4321, so that a reading taken from it can be
    // told from slot 0's, whose id is 2 and which speaks 0.
    being_add(64 * 30, 64 * 40, 100, 3).speak = 4321;
    being_add(64 * 150, 64 * 60, 200);
    land->time = 600;
    land->date = 77;
  }
  // The machine goes first, while the report it is unloaded with still belongs to a live island.
  void TearDown() override {
    script_unload(session.machine, session.report);
    island_fixture::TearDown();
  }

  // Loads the whole text and runs it for slot 0; the errors it reported.
  messages run(const std::string& text, std::int32_t& result) {
    // Unloading drops the previous script with its variables, and the fresh report keeps its
    // messages out of the list returned. The world is not reset: what a successful run copied back
    // into a being stays for the next call.
    script_unload(session.machine, session.report);
    diagnostics_fresh(session.report);
    EXPECT_EQ(session.load(text), 0) << text;
    // When loading left no machine the result is -2, which no test expects, so it cannot pass for
    // the 0 of a good run or the -1 of a failed one.
    result = session.machine == nullptr ? -2 : script_run_being(session.machine, w, 0);
    return session.errors();
  }

  // What slot 0 reads for name n in a fresh run, by the rules of the name table.
  std::int32_t reading(std::uint8_t n) {
    // A copy, because random_next moves the seed it is given; working out the expected value must
    // not advance the being's own generator.
    random_seed seed = w.beings[0].seed;
    // Names without a case fall to the default: 8 to 20 are constants counted from biology_area,
    // so biology_grass, 14, reads 6, and the rest read 0 in a fresh run. The 0 for select_being is
    // the running slot itself.
    switch (n) {
      case 4:
        return 840;  // vector_angle 0
      case 5:
        return 0;
      case 6:
        return random_next(seed);
      case 7:
        return 128;
      case 21:
        // Test location and operator start at 0 in a fresh run, so this is operator 0 at cell (0,
        // 0).
        return biology_value_at(report, *w.land, *w.weather, 0, 0, 0);
      case 22:
        return 1280;
      case 23:
        return 200;  // cell (10, 20) is land
      case 24:
        return 200;  // cell (0, 0)
      case 25:
        return line_of_sight(w, 0, 0, 0);
      case 26:
        return 600;
      case 27:
        return 77;
      case 28:
        return 0;
      case 29:
        return 3;
      case 30:
        return 64 * 10 + 5;
      case 31:
        return 64 * 20 + 7;
      case 32:
        return 0;
      case 33:
        // Until a script selects another being, listen gives what slot 0 itself speaks, and that
        // is 0.
        return 0;
      case 34:
        return 2;
      case 35:
        return 0;
      case 36:
        return weather_class_at(report, w.land, w.weather, 0, 0);
      case 37:
        return brain_cell_read(w, 0, 0);
      case 39:
        return 5;  // facing
      case 41:
        return 3000;  // energy
      default:
        return n >= 8 && n <= 20 ? n - 8 : 0;
    }
  }

  script_session session{&sim.w.report};
};

TEST_F(ScriptNames, AssigningEachName) {
  // From brain_value, 37, upward the names take an assignment, so expected stays empty and the run
  // must give 0. Below that the message depends on the group: keywords under 4, computed values
  // and constants up to 17, world and being readings up to 36.
  for (std::uint8_t n = 0; n <= 50; ++n) {
    const std::string name = names[n];
    std::int32_t result = 0;
    // inside the entry function
    messages inside = run("function(being){" + name + "=1;}", result);
    messages expected;
    if (n < 4)
      expected = {"if/while not followed by ("};
    else if (n <= 17)
      expected = {"Output set as input variable"};
    else if (n <= 36)
      expected = {"Unknown syntax"};
    EXPECT_EQ(inside, expected) << name;
    EXPECT_EQ(result, expected.empty() ? 0 : -1) << name;
    if (n == 37) {
      // An assignment to brain_value lands in the running being's cell 0, since the three brain
      // coordinates start at 0.
      EXPECT_EQ(brain_cell_read(w, 0, 0), 1);
    }
    // before it
    messages outside = run(name + "=1;function(being){}", result);
    // Names below 18 are refused with the same message on either side of the function, so expected
    // is replaced only from 18 up. That includes the assignable names, which is why the result is
    // -1 for each name here.
    if (n >= 18) expected = {"Code outside function"};
    EXPECT_EQ(outside, expected) << name;
    EXPECT_EQ(result, -1) << name;
  }
}

TEST_F(ScriptNames, ReadingEachName) {
  for (std::uint8_t n = 0; n <= 50; ++n) {
    const std::string name = names[n];
    std::int32_t result = 0;
    // The 9 is an offset into the compiled code: two header bytes, two for function, one for the
    // bracket, two for being, one for the closing bracket and one for the brace fill 0 to 8, so
    // the body starts at 9.
    const std::int32_t expected = n == 50 ? 9 : reading(n);  // being holds its body's position
    const messages errors = run("function(being){r=" + name + ";}", result);
    // A keyword is no value, so the assignment fails and r has nothing to compare.
    if (n < 4) {
      EXPECT_EQ(errors, messages{"First value failed"}) << name;
      continue;
    }
    EXPECT_EQ(errors, messages{}) << name;
    EXPECT_EQ(session.value("r"), expected) << name;
  }
}

TEST_F(ScriptNames, DefiningAFunctionOfEachName) {
  // The loop stops short of being, since the script defines that name itself; the double
  // definition after the loop covers it.
  for (std::uint8_t n = 0; n < 50; ++n) {
    const std::string name = names[n];
    // Read before the run, because a definition that succeeds overwrites this cell and would hide
    // which outcome was due.
    const std::uint8_t cell_before = brain_cell_read(w, 0, 0);
    std::int32_t result = 0;
    const messages errors = run("function(" + name + "){}function(being){}", result);
    messages expected;
    // Defining a function stores its body's position in the name, and a name that already reads
    // nonzero counts as defined. So biology_height, which reads 1, is "defined prior";
    // biology_area reads 0 but cannot be written, so setting it fails; speed reads 0 and is
    // writable, so it is accepted.
    if (n < 4)
      expected = {"First value failed"};
    else if (reading(n) != 0 && n != 37)
      expected = {"Function defined prior"};
    else if (n == 37 && cell_before != 0)
      expected = {"Function defined prior"};
    else if (n < 37)
      expected = {"Function setting failed"};
    EXPECT_EQ(errors, expected) << name;
    EXPECT_EQ(result, expected.empty() ? 0 : -1) << name;
    // brain_value takes the body's position, 9, as the value of the running being's cell
    if (n == 37 && cell_before == 0) {
      EXPECT_EQ(brain_cell_read(w, 0, 0), 9);
    }
  }
  std::int32_t result = 0;
  // The first definition leaves 9 in being, and that nonzero value is what refuses the second.
  EXPECT_EQ(run("function(being){}function(being){}", result), messages{"Function defined prior"});
}

// Selecting another being moves only the six selected readings; the running being's own
// readings, its generator, its brain and the copy-back stay with the running being.
TEST_F(ScriptNames, SelectionMovesOnlyTheSelectedReadings) {
  // Slot 0's cell gets a height of its own, 171, while slot 1 stands on land at 200, so the
  // reading of location_z shows whose ground was used.
  cell_set(10, 20, 171);
  w.beings[1].state = 3;
  w.beings[1].date_of_birth = 55;
  // A recognisable seed in the selected being: if random drew from the selection, these two words
  // would change.
  w.beings[1].seed = random_seed{{7, 9}};
  brain_cell_write(w, 0, 0, 42);
  brain_cell_write(w, 1, 0, 24);
  // Drawing from a copy gives the number the script should see and leaves the being's seed where
  // the run has to find it.
  random_seed own = w.beings[0].seed;
  const std::int32_t own_random = random_next(own);
  std::int32_t result = 0;
  EXPECT_EQ(run("function(being){select_being=1;a=location_x;b=location_y;c=state;d=listen;"
                "e=id_number;f=date_of_birth;g=location_z;h=current_being;i=random;"
                "j=brain_value;facing=77;}",
                result),
            messages{});
  // In the order of a to j: six values from slot 1, then four from slot 0, which are its ground
  // height, slot number, first random draw and brain cell.
  const std::int32_t expected[] = {64 * 30, 64 * 40, 3, 4321, 3, 55, 171, 0, own_random, 42};
  const char* names_read[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(session.value(names_read[k]), expected[k]) << k;
  // The assignment to facing came after slot 1 was selected, yet it must arrive in slot 0 and
  // leave slot 1 at 100.
  EXPECT_EQ(w.beings[0].facing, 77);
  EXPECT_EQ(w.beings[1].facing, 100);
  EXPECT_EQ(w.beings[1].seed.w[0], 7);
  EXPECT_EQ(w.beings[1].seed.w[1], 9);
}

TEST_F(ScriptNames, CopyBackOverTheWholeRange) {
  struct row {
    const char* value;  // statements leaving the value in a
    std::int32_t facing, speed, energy, speak;
  };
  // Speed is held to 0..39, energy to 0..3840 and speak to 0..65535, while facing wraps. A
  // positive facing keeps its remainder by 256, so 300 gives 44; a negative one gives 255 plus the
  // signed remainder, so -5 gives 250 and -256 gives 255, not 0. Literals end at 65535, so larger
  // values are built by arithmetic, up to the two ends of a signed 32-bit integer in the rows with
  // 32768.
  const row rows[] = {
      {"a=0;", 0, 0, 0, 0},
      {"a=1;", 1, 1, 1, 1},
      {"a=39;", 39, 39, 39, 39},
      {"a=40;", 40, 39, 40, 40},
      {"a=255;", 255, 39, 255, 255},
      {"a=256;", 0, 39, 256, 256},
      {"a=300;", 44, 39, 300, 300},
      {"a=3840;", 0, 39, 3840, 3840},
      {"a=3841;", 1, 39, 3840, 3841},
      {"a=65535;", 255, 39, 3840, 65535},
      {"a=65535+1;", 0, 39, 3840, 65535},
      {"a=0-1;", 254, 0, 0, 0},
      {"a=0-5;", 250, 0, 0, 0},
      {"a=0-255;", 0, 0, 0, 0},
      {"a=0-256;", 255, 0, 0, 0},
      {"a=0-257;", 254, 0, 0, 0},
      {"a=65535*32768;a=a+32767;", 255, 39, 3840, 65535},
      {"a=0-65535;a=a*32768;a=a-32768;", 255, 0, 0, 0},
      {"a=0-65535;a=a-1;", 255, 0, 0, 0},
  };
  // Each row assigns the four fields afresh, so nothing left by the row before can affect it and
  // no reset is needed.
  for (const row& r : rows) {
    std::int32_t result = 0;
    const std::string text =
        std::string("function(being){") + r.value + "facing=a;speed=a;energy=a;speak=a;}";
    EXPECT_EQ(run(text, result), messages{}) << r.value;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(w.beings[0].facing, r.facing) << r.value;
    EXPECT_EQ(w.beings[0].speed, r.speed) << r.value;
    EXPECT_EQ(w.beings[0].energy, r.energy) << r.value;
    EXPECT_EQ(w.beings[0].speak, r.speak) << r.value;
  }
}

// floor(26880 sin(2 pi i / 256)) >> 5, worked out apart from the engine's table.
constexpr std::int32_t component[256] = {
    0,    20,   41,   61,   82,   102,  123,  143,  163,  184,  204,  224,  243,  263,  282,  302,
    321,  340,  359,  377,  395,  414,  431,  449,  466,  483,  500,  516,  532,  548,  564,  579,
    593,  608,  622,  636,  649,  662,  674,  686,  698,  709,  720,  730,  740,  750,  759,  767,
    776,  783,  790,  797,  803,  809,  814,  819,  823,  827,  830,  833,  835,  837,  838,  839,
    840,  839,  838,  837,  835,  833,  830,  827,  823,  819,  814,  809,  803,  797,  790,  783,
    776,  767,  759,  750,  740,  730,  720,  709,  698,  686,  674,  662,  649,  636,  622,  608,
    593,  579,  564,  548,  532,  516,  500,  483,  466,  449,  431,  414,  395,  377,  359,  340,
    321,  302,  282,  263,  243,  224,  204,  184,  163,  143,  123,  102,  82,   61,   41,   20,
    0,    -21,  -42,  -62,  -83,  -103, -124, -144, -164, -185, -205, -225, -244, -264, -283, -303,
    -322, -341, -360, -378, -396, -415, -432, -450, -467, -484, -501, -517, -533, -549, -565, -580,
    -594, -609, -623, -637, -650, -663, -675, -687, -699, -710, -721, -731, -741, -751, -760, -768,
    -777, -784, -791, -798, -804, -810, -815, -820, -824, -828, -831, -834, -836, -838, -839, -840,
    -840, -840, -839, -838, -836, -834, -831, -828, -824, -820, -815, -810, -804, -798, -791, -784,
    -777, -768, -760, -751, -741, -731, -721, -710, -699, -687, -675, -663, -650, -637, -623, -609,
    -594, -580, -565, -549, -533, -517, -501, -484, -467, -450, -432, -415, -396, -378, -360, -341,
    -322, -303, -283, -264, -244, -225, -205, -185, -164, -144, -124, -103, -83,  -62,  -42,  -21,
};

TEST_F(ScriptNames, HeadingComponentsOfEveryAngle) {
  // one run reads both components of many angles, negative and past 255 too
  std::string body;
  std::vector<std::int32_t> angles;
  // Steps of 7 from -300 to 554 give 123 angles, and 65535 below makes 124.
  for (std::int32_t a = -300; a < 560; a += 7) angles.push_back(a);
  angles.push_back(65535);
  std::int32_t result = 0;
  // Up to 40 angles share a script, which takes 80 variable names and stays well under the 205 a
  // script may add.
  for (std::size_t start = 0; start < angles.size(); start += 40) {
    std::string text = "function(being){";
    for (std::size_t i = start; i < angles.size() && i < start + 40; ++i) {
      const std::int32_t a = angles[i];
      // A negative angle is written as 0-300, because a minus directly after the equals sign would
      // join it into one unknown operator.
      text += a < 0 ? "vector_angle=0-" + std::to_string(-a) + ";"
                    : "vector_angle=" + std::to_string(a) + ";";
      // The suffix is two letters, as a digit would end the name and start a number. Position 0
      // gives xaa, 26 gives xab and 39 gives xnb, so names do not repeat within a script.
      text += "x" + std::string(1, static_cast<char>('a' + (i - start) % 26)) +
              std::string(1, static_cast<char>('a' + (i - start) / 26)) + "=vector_x;";
      text += "y" + std::string(1, static_cast<char>('a' + (i - start) % 26)) +
              std::string(1, static_cast<char>('a' + (i - start) / 26)) + "=vector_y;";
    }
    ASSERT_EQ(run(text + "}", result), messages{});
    for (std::size_t i = start; i < angles.size() && i < start + 40; ++i) {
      // The remainder keeps the sign in C++, hence the second step: -300 gives -44, then 212.
      const std::int32_t index = ((angles[i] % 256) + 256) % 256;
      const std::string suffix = std::string(1, static_cast<char>('a' + (i - start) % 26)) +
                                 std::string(1, static_cast<char>('a' + (i - start) / 26));
      // The x component is the sine a quarter turn, 64 steps, further on, and the index has to
      // wrap: angle -300 is index 212, so x is entry 20, which is 395.
      EXPECT_EQ(session.value(("x" + suffix).c_str()), component[(index + 64) % 256]) << angles[i];
      EXPECT_EQ(session.value(("y" + suffix).c_str()), component[index]) << angles[i];
    }
  }
}

}  // namespace
