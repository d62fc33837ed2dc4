/*
 * Runs short scripts against a small island and checks what passes between the two: what each name
 * reads from the world, which assignments reach it, and which messages a refused access leaves. A
 * body of statements is wrapped in the entry function, compiled into a fresh machine, run for one
 * being, and then judged by its result, the script's variables, the reported errors and the being
 * itself. The island and its report outlive the single scripts, so tests that compare errors clear
 * the report first, and changes copied into a being last until the test ends. A run gives 0 on
 * success and -1 on failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beings/brain_cells.h"
#include "beings/island_fixture.h"
#include "beings/sight.h"
#include "core/fixed_math.h"
#include "core/random.h"
#include "land/land_query.h"
#include "script_fixture.h"

namespace {

using messages = std::vector<std::string>;

// A hand-made island with three beings and a script session beside it.
class ScriptBinding : public island_fixture {
 protected:
  void SetUp() override {
    island_fixture::SetUp();
    land_raise(0, 128, 0, 256);  // the west half is land at 200
    // There are 64 position units to a cell, so this is cell (10, 20) with an offset of (5, 7)
    // inside it; the third argument is the facing.
    being_add(64 * 10 + 5, 64 * 20 + 7, 5);
    being_add(64 * 30, 64 * 40, 100, 3).speak = 4321;
    being_add(64 * 150, 64 * 60, 200);  // at sea
    land->time = 600;
    land->date = 77;
  }
  void TearDown() override {
    script_unload(session.machine, session.report);
    island_fixture::TearDown();
  }

  // Loads the entry function's body and runs it for slot `index`.
  std::int32_t run(const std::string& body, std::uint32_t index = 0) {
    script_unload(session.machine, session.report);
    EXPECT_EQ(session.load("function(being){" + body + "}"), 0) << body;
    // Needed because running without a machine gives 0, and a script that failed to load would
    // then look like a successful run.
    if (session.machine == nullptr) return -2;
    return script_run_being(session.machine, w, index);
  }
  // The value the body leaves in r, read in a run of its own.
  std::int32_t read(const std::string& body, std::uint32_t index = 0) {
    diagnostics_fresh(session.report);
    EXPECT_EQ(run(body + " r = r;", index), 0) << body;
    // The first error is looked up only when the check fails, and then the list has at least one
    // entry.
    EXPECT_TRUE(session.errors().empty()) << body << ": " << session.errors()[0];
    return session.value("r");
  }

  script_session session{&sim.w.report};
};

// Each row assigns at most one field, so the other three columns show that the rest come back as
// they were. For instance facing - 10 starts from 5, gives -5 and is stored as 255 - 5 = 250.
TEST_F(ScriptBinding, CopyBackKeepsEachFieldInItsRange) {
  struct row {
    const char* body;
    std::uint8_t facing;
    std::uint8_t speed;
    std::uint16_t energy;
    std::uint16_t speak;
  };
  const row rows[] = {
      {"", 5, 0, 3000, 0},
      {"facing = facing - 10;", 250, 0, 3000, 0},
      {"facing = 300;", 44, 0, 3000, 0},
      {"facing = 256;", 0, 0, 3000, 0},
      {"facing = 0 - 1;", 254, 0, 3000, 0},
      {"facing = 0 - 5;", 250, 0, 3000, 0},
      {"facing = 0 - 256;", 255, 0, 3000, 0},
      {"speed = 100;", 5, 39, 3000, 0},
      {"speed = 0 - 3;", 5, 0, 3000, 0},
      {"speed = 17;", 5, 17, 3000, 0},
      {"energy = 5000;", 5, 0, 3840, 0},
      {"energy = 0 - 1;", 5, 0, 0, 0},
      {"speak = 65535 + 1;", 5, 0, 3000, 65535},
      {"speak = 0 - 1;", 5, 0, 3000, 0},
      {"speak = 1234;", 5, 0, 3000, 1234},
  };
  for (const row& r : rows) {
    // The run writes into the being, so without this reset a row would start from the result of
    // the one before, such as the 44 left by facing = 300.
    w.beings[0].facing = 5;
    w.beings[0].speed = 0;
    w.beings[0].energy = 3000;
    w.beings[0].speak = 0;
    ASSERT_EQ(run(r.body), 0) << r.body;
    EXPECT_EQ(w.beings[0].facing, r.facing) << r.body;
    EXPECT_EQ(w.beings[0].speed, r.speed) << r.body;
    EXPECT_EQ(w.beings[0].energy, r.energy) << r.body;
    EXPECT_EQ(w.beings[0].speak, r.speak) << r.body;
    script_unload(session.machine, session.report);
  }
}

// Copy-back happens even for an empty body, so energy the script never touched is still cut to
// 3840.
TEST_F(ScriptBinding, NewbornEnergyComesBackClamped) {
  w.beings[1].energy = being_birth_energy;
  ASSERT_EQ(run("", 1), 0);
  EXPECT_EQ(w.beings[1].energy, 3840);
}

TEST_F(ScriptBinding, FailedRunCopiesNothingBackButKeepsBrainCells) {
  // A brain cell's index is x + 32 y + 1024 z, here 1 + 64 + 3072 = 3137.
  const std::uint32_t cell = 1 + 32 * 2 + 1024 * 3;
  // The closing a = if; makes the run fail after the other statements have taken effect. Facing is
  // only copied back when a run succeeds, so it stays 5, whereas the brain cell is written at once
  // and keeps 77.
  EXPECT_EQ(run("facing = 9; brain_x = 1; brain_y = 2; brain_z = 3; brain_value = 77; a = if;"),
            -1);
  EXPECT_EQ(w.beings[0].facing, 5);
  EXPECT_EQ(brain_cell_read(w, 0, cell), 77);
  EXPECT_EQ(brain_cell_read(w, 1, cell), 0);
}

TEST_F(ScriptBinding, TheRunningBeingsOwnFields) {
  EXPECT_EQ(read("r = location_x;"), 64 * 10 + 5);
  EXPECT_EQ(read("r = location_y;"), 64 * 20 + 7);
  EXPECT_EQ(read("r = listen;", 1), 4321);
  EXPECT_EQ(read("r = facing;", 2), 200);
  // The selection starts at the running being's slot, which is why the plain readings above give
  // its own fields.
  EXPECT_EQ(read("r = select_being;", 2), 2);
  EXPECT_EQ(read("r = current_being;", 1), 1);
  EXPECT_EQ(read("select_being = 1; r = id_number;"), 3);
  EXPECT_EQ(read("select_being = 2; r = location_x;"), 64 * 150);
  w.beings[2].state = 9;
  w.beings[2].date_of_birth = 12;
  EXPECT_EQ(read("select_being = 2; r = state;"), 9);
  EXPECT_EQ(read("select_being = 2; r = date_of_birth;"), 12);
}

TEST_F(ScriptBinding, WorldValuesAndConstants) {
  EXPECT_EQ(read("r = time;"), 600);
  EXPECT_EQ(read("r = date;"), 77);
  EXPECT_EQ(read("r = number_beings;"), 3);
  EXPECT_EQ(read("r = water_level;"), 128);
  EXPECT_EQ(read("r = hungry;"), 1280);
  EXPECT_EQ(read("r = biology_area;"), 0);
  // Constants count from biology_area at 0, and these numbers are the ones biology_operator takes,
  // with biology_eagle, 12, as the last.
  EXPECT_EQ(read("r = biology_grass;"), 6);
  EXPECT_EQ(read("r = biology_eagle;"), 12);
  EXPECT_EQ(read("r = location_z;"), 200);
  // Slot 2 is at sea, where the ground reads 0.
  EXPECT_EQ(read("r = location_z;", 2), 0);
}

// With three beings the valid slots are 0 to 2, so number_beings itself is the first value too
// high. The failure is reported where a selected field is read, hence "First value failed" as the
// second message.
TEST_F(ScriptBinding, SelectionOutOfRange) {
  for (const char* body :
       {"select_being = number_beings; r = state;", "select_being = 0 - 1; r = location_x;"}) {
    diagnostics_fresh(session.report);
    EXPECT_EQ(run(body), -1);
    EXPECT_EQ(session.errors(), (messages{"Selected being out of range", "First value failed"}));
  }
}

TEST_F(ScriptBinding, VectorsOfAnAngle) {
  struct row {
    const char* angle;
    std::int32_t x;
    std::int32_t y;
  };
  // Angles wrap at 256, so 320 equals 64, and 0 - 64 equals 192, where y is at its lowest. The
  // length 840 is the engine's heading component shifted right by 5.
  const row rows[] = {
      {"0", 840, 0}, {"64", 0, 840}, {"128", -840, 0}, {"320", 0, 840}, {"0 - 64", 0, -840},
  };
  for (const row& r : rows) {
    const std::string set = std::string("vector_angle = ") + r.angle + ";";
    EXPECT_EQ(read(set + " r = vector_x;"), r.x) << r.angle;
    EXPECT_EQ(read(set + " r = vector_y;"), r.y) << r.angle;
  }
  EXPECT_EQ(read("vector_angle = 13; r = vector_x;"), heading_x(13) >> 5);
}

TEST_F(ScriptBinding, RandomAdvancesTheBeingsSeedByTwo) {
  // Copied before the run, since the run advances the being's seed; two draws on the copy then
  // give both the expected numbers and the state the being must end in.
  random_seed expected = w.beings[0].seed;
  const std::int32_t first = random_next(expected);
  const std::int32_t second = random_next(expected);
  ASSERT_EQ(run("a = random; b = random;"), 0);
  EXPECT_EQ(session.value("a"), first);
  EXPECT_EQ(session.value("b"), second);
  EXPECT_EQ(w.beings[0].seed.w[0], expected.w[0]);
  EXPECT_EQ(w.beings[0].seed.w[1], expected.w[1]);
}

TEST_F(ScriptBinding, TestLocationReads) {
  cell_set(3, 4, 171);
  // Position 319 is 4 * 64 + 63, the last one inside cell 4, so the cell is found by dividing and
  // rounding down.
  EXPECT_EQ(read("test_x = 64 * 3; test_y = 319; r = test_z;"), 171);
  // 16383 is 256 * 64 - 1, the last valid position on either axis; 16384 is refused below.
  EXPECT_EQ(read("test_x = 16383; test_y = 16383; r = test_z;"), 0);
  EXPECT_EQ(read("test_x = 64 * 3; test_y = 64 * 4; r = weather;"),
            weather_class_at(report, w.land, w.weather, 64 * 3, 64 * 4));
  EXPECT_EQ(read("test_x = 64 * 12; test_y = 64 * 20; r = is_visible;"),
            line_of_sight(w, 0, 64 * 12, 64 * 20));
  for (const char* name : {"test_z", "is_visible", "weather", "biology_output"}) {
    // One bad coordinate is enough for a refusal: the other is left at its starting 0, which is
    // valid.
    for (const char* set : {"test_x = 16384;", "test_y = 0 - 1;"}) {
      diagnostics_fresh(session.report);
      EXPECT_EQ(run(std::string(set) + " r = " + name + ";"), -1) << name;
      EXPECT_EQ(session.errors(), (messages{"Test value(s) out of range", "First value failed"}))
          << name;
    }
  }
}

TEST_F(ScriptBinding, BiologyOutputChecksItsOperatorFirst) {
  for (const char* op : {"13", "0 - 1"}) {
    diagnostics_fresh(session.report);
    EXPECT_EQ(run(std::string("biology_operator = ") + op + "; r = biology_output;"), -1);
    EXPECT_EQ(session.errors(), (messages{"Operator out of range", "First value failed"}));
  }
  // a cliff at the coast gives real negative scores, which are values and not failures
  bool negative_seen = false;
  for (std::int32_t op = 0; op < 13; ++op) {
    // Cells 127 and 128 lie on the two sides of the coast, with 10 well inside the land and 200
    // out at sea. biology_value_at takes cells while the script takes positions, so x is scaled by
    // 64, and the added 10 stays within the cell.
    for (const std::int32_t x : {10, 127, 128, 200}) {
      const std::int32_t expected = biology_value_at(report, *w.land, *w.weather, x, 30, op);
      negative_seen = negative_seen || expected < 0;
      EXPECT_EQ(read("biology_operator = " + std::to_string(op) + "; test_x = " +
                     std::to_string(x * 64 + 10) + "; test_y = 30 * 64; r = biology_output;"),
                expected)
          << op << " at " << x;
    }
  }
  // Makes sure the loop really met a negative score; without one, the check that such scores are
  // ordinary values would prove nothing.
  EXPECT_TRUE(negative_seen);
}

TEST_F(ScriptBinding, BrainValueChecks) {
  EXPECT_EQ(read("brain_x = 31; brain_y = 31; brain_z = 31; brain_value = 255; r = brain_value;"),
            255);
  // The largest coordinates give 31 + 32 * 31 + 1024 * 31 = 32767, which has to be the last cell.
  EXPECT_EQ(brain_cell_read(w, 0, brain_cell_count - 1), 255);
  struct row {
    const char* body;
    messages expected;
  };
  // Cells hold 0 to 255 and coordinates run from 0 to 31. The first message names the cause, the
  // second the place: an assignment, the first operand or the second.
  const row rows[] = {
      {"brain_value = 256;", {"Brain value out of range", "Assign value failed"}},
      {"brain_value = 0 - 1;", {"Brain value out of range", "Assign value failed"}},
      {"brain_x = 32; brain_value = 1;", {"Brain location(s) out of range", "Assign value failed"}},
      {"brain_z = 0 - 1; r = brain_value;",
       {"Brain location(s) out of range", "First value failed"}},
      {"brain_y = 32; r = 1 + brain_value;",
       {"Brain location(s) out of range", "Second value failed"}},
  };
  for (const row& r : rows) {
    diagnostics_fresh(session.report);
    EXPECT_EQ(run(r.body), -1) << r.body;
    EXPECT_EQ(session.errors(), r.expected) << r.body;
  }
}

TEST_F(ScriptBinding, AssignmentsThatAreRefused) {
  struct row {
    const char* body;
    const char* message;
  };
  // Which message appears depends on the name's row: random and biology_mouse are within 4 to 17,
  // weather and location_x within 18 to 36.
  const row rows[] = {
      {"weather = 1;", "Unknown syntax"},
      {"location_x = 1;", "Unknown syntax"},
      {"random = 1;", "Output set as input variable"},
      {"biology_mouse = 1;", "Output set as input variable"},
  };
  for (const row& r : rows) {
    diagnostics_fresh(session.report);
    EXPECT_EQ(run(r.body), -1) << r.body;
    EXPECT_EQ(session.errors(), (messages{r.message})) << r.body;
  }
}

// A null machine is a valid argument that counts as success, and the being must be left unchanged
// byte for byte.
TEST_F(ScriptBinding, NoMachineChangesNothing) {
  const being before = w.beings[0];
  EXPECT_EQ(script_run_being(nullptr, w, 0), 0);
  EXPECT_EQ(std::memcmp(&before, &w.beings[0], sizeof(being)), 0);
}

TEST_F(ScriptBinding, EveryBuiltInNameHasItsRow) {
  const name_table& names = script_builtin_names();
  EXPECT_STREQ(names.rows[0], "function");
  EXPECT_STREQ(names.rows[21], "biology_output");
  EXPECT_STREQ(names.rows[36], "weather");
  EXPECT_STREQ(names.rows[37], "brain_value");
  EXPECT_STREQ(names.rows[49], "biology_operator");
  EXPECT_STREQ(names.rows[50], "being");
  // The empty row after being is where names from a script start, so the first one gets number 51.
  EXPECT_EQ(names.rows[51][0], 0);
  // each built-in name compiles to its own row
  for (std::uint8_t n = 0; n <= 50; ++n) {
    script_machine* m = nullptr;
    diagnostics fresh{};
    ASSERT_EQ(script_install(m, fresh, reinterpret_cast<const std::uint8_t*>(names.rows[n]),
                             static_cast<std::uint32_t>(std::strlen(names.rows[n]))),
              0);
    // Bytes 0 and 1 are the header and byte 2 marks a name, so byte 3 is the row number.
    EXPECT_EQ(m->code.bytes[3], n) << names.rows[n];
    script_unload(m, fresh);
  }
}

}  // namespace
