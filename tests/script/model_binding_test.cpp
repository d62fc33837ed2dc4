// Random scripts run for one being of a small island, compared with an independent model of
// the built-in names (model/binding_model.py writes model/binding_cases.txt): the result, every
// message, the trace, the being's fields after the copy-back, the brain cells written and every
// stored value.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "beings/brain_cells.h"
#include "beings/island_fixture.h"
#include "model_fields.h"
#include "script_fixture.h"

namespace {

namespace fs = std::filesystem;

// The model's island: the west half land at 200, cell (10, 20) at 171, three beings.
class ScriptBindingModel : public island_fixture {
 protected:
  // The cell must be set after the land is raised, because (10, 20) lies inside the raised half
  // and would be levelled to 200. These numbers have to agree with those in the model, or its
  // expected values no longer apply.
  void SetUp() override {
    island_fixture::SetUp();
    land_raise(0, 128, 0, 256);
    cell_set(10, 20, 171);
    land->time = 600;
    land->date = 77;
    beings_place();
  }

  // Resets the count and adds the same three beings again, so that what a script did to one does
  // not reach the next case. Being 0 stands in cell (10, 20); being 2, in column 150, is outside
  // the raised half, whose columns end before 128.
  void beings_place() {
    w.number_beings = 0;
    being_add(64 * 10 + 5, 64 * 20 + 7, 5);
    being& b1 = being_add(64 * 30, 64 * 40, 100, 3);
    b1.speed = 7;
    b1.energy = 3855;
    b1.date_of_birth = 55;
    b1.speak = 4321;
    b1.state = 3;
    being& b2 = being_add(64 * 150, 64 * 60, 200, 2);
    b2.speed = 39;
    b2.energy = 10;
    b2.date_of_birth = 12;
    b2.speak = 65535;
    b2.state = 9;
  }

  // Runs one text for one being and returns what can be seen under the keys of the case file. A
  // text that does not load returns an empty map, so each expected key then shows as "(none)". The
  // beings are put back only after their fields have been read.
  std::map<std::string, std::string> observe(const std::string& text, std::uint32_t index) {
    std::map<std::string, std::string> seen;
    diagnostics_fresh(report);
    report.log.depth = 0;  // each case's log starts at depth 0, as the model's does
    script_session s(&report);
    EXPECT_EQ(s.load(text), 0);
    if (s.machine == nullptr) return seen;
    seen["run"] = std::to_string(script_run_being(s.machine, w, index));
    seen["errors"] = joined(s.errors(), "|");
    seen["trace"] = hex_encode(s.trace());
    const being& b = w.beings[index];
    seen["fields"] = std::to_string(b.facing) + " " + std::to_string(b.speed) + " " +
                     std::to_string(b.energy) + " " + std::to_string(b.speak);
    std::vector<std::string> cells;
    for (std::uint32_t cell = 0; cell < brain_cell_count; ++cell) {
      const std::uint8_t v = brain_cell_read(w, index, cell);
      if (v == 0) continue;
      cells.push_back(std::to_string(cell) + ":" + std::to_string(v));
      brain_cell_write(w, index, cell, 0);  // the next case starts with a blank brain
    }
    seen["brain"] = joined(cells, ",");
    std::vector<std::string> values;
    // Stored values start at the name name_vector_angle, so the index is shifted by it to give the
    // model's name number; zeros are left out on both sides.
    for (std::uint32_t i = 0; i < s.machine->value_count; ++i)
      if (s.machine->values[i] != 0)
        values.push_back(std::to_string(i + name_vector_angle) + ":" +
                         std::to_string(s.machine->values[i]));
    seen["values"] = joined(values, ",");
    beings_place();
    return seen;
  }
};

TEST_F(ScriptBindingModel, EveryTextAsTheModelSays) {
  const char* other = std::getenv("VELDMOOR_BINDING_CASES");
  std::ifstream in(other != nullptr ? fs::path(other)
                                    : fs::path(VELDMOOR_SOURCE_DIR) / "tests" / "script" / "model" /
                                          "binding_cases.txt");
  ASSERT_TRUE(in);
  // The observer lists every cell that is not 0 as written by the script, which holds only if all
  // brains are blank at the start.
  for (std::uint32_t i = 0; i < 3; ++i)
    for (std::uint32_t cell = 0; cell < brain_cell_count; ++cell)
      ASSERT_EQ(brain_cell_read(w, i, cell), 0) << "the model's brains start blank";
  std::string line, text, index;
  std::map<std::string, std::string> expected;
  int cases = 0;
  int differing = 0;
  // Compares the case collected so far and clears it. With nothing collected, as at the first
  // "case" line, it does nothing.
  auto check = [&] {
    if (expected.empty()) return;
    ++cases;
    const auto seen = observe(hex_decode(text), static_cast<std::uint32_t>(std::stoul(index)));
    for (const auto& [key, want] : expected) {
      const auto found = seen.find(key);
      const std::string got = found == seen.end() ? "(none)" : found->second;
      if (got != want) {
        ++differing;
        ADD_FAILURE() << "text " << hex_decode(text) << " for being " << index << "\n  " << key
                      << " expected " << want.substr(0, 600) << "\n  " << key << " got      "
                      << got.substr(0, 600);
        // Stops at the first key that differs, so differing counts texts rather than fields.
        break;
      }
    }
    expected.clear();
  };
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::stringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "case") {
      // The finished case must be checked before text and index are overwritten with those of the
      // next.
      check();
      fields >> text >> index;
      continue;
    }
    // A value is all that follows the first space and may contain spaces itself; a key alone on
    // its line means an empty value.
    const std::size_t space = line.find(' ');
    expected[key] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  // No further "case" line follows the last case, so it is checked here.
  check();
  EXPECT_GT(cases, 500);
  EXPECT_EQ(differing, 0) << "of " << cases << " texts";
}

}  // namespace
