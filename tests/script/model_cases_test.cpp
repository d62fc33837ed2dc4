// Compiles and runs every text of model/model_cases.txt without a world and compares all that
// can be seen with what an independent model of the language (model/script_model.py) gives:
// the byte code, the script's names, every message, the run's result, the trace byte for byte,
// the log's indentation, the open braces, whether the entry function began, every stored
// value, and a second run's result and values. model/generate_cases.py writes the file; long
// fields are kept as FNV-1a hashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model_fields.h"
#include "script_fixture.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

// "-" is the empty text; otherwise runs separated by '.', each "count*hex" or "hex".
std::string case_text(const std::string& field) {
  if (field == "-") return {};
  std::string text;
  std::stringstream runs(field);
  std::string run;
  while (std::getline(runs, run, '.')) {
    std::size_t count = 1;
    const std::size_t star = run.find('*');
    if (star != std::string::npos) {
      count = std::stoul(run.substr(0, star));
      run = run.substr(star + 1);
    }
    const std::string piece = hex_decode(run);
    for (std::size_t i = 0; i < count; ++i) text += piece;
  }
  return text;
}

std::string fnv(const std::string& bytes) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001B3ull;
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

// As the model writes a field of bytes: hex, or the hash of a long one.
std::string bytes_field(const std::string& bytes) {
  const std::string hex = hex_encode(bytes);
  return hex.size() > 3000 ? "fnv:" + fnv(bytes) : hex;
}

// The compile alone: its result, the raw byte code and the script's names.
std::map<std::string, std::string> observe_compile(const std::string& text) {
  std::map<std::string, std::string> seen;
  diagnostics report{};
  script_machine* m = nullptr;
  seen["compile"] =
      std::to_string(script_install(m, report, reinterpret_cast<const std::uint8_t*>(text.data()),
                                    static_cast<std::uint32_t>(text.size())));
  if (m == nullptr) return seen;
  seen["raw"] = std::string(reinterpret_cast<const char*>(m->code.bytes), m->code.length);
  std::vector<std::string> names;
  for (std::uint32_t row = script_entry_name + 1; row < script_name_rows; ++row)
    if (m->names->rows[row][0] != 0) names.emplace_back(m->names->rows[row]);
  seen["names"] = joined(names, ",");
  script_unload(m, report);
  return seen;
}

// What the implementation makes of one text, in the model's fields.
std::map<std::string, std::string> observe(const std::string& text) {
  std::map<std::string, std::string> seen;
  script_session s;
  const std::int32_t loaded =
      script_install(s.machine, s.report, reinterpret_cast<const std::uint8_t*>(text.data()),
                     static_cast<std::uint32_t>(text.size()));
  if (loaded != 0) {
    seen["compile"] = std::to_string(loaded);
    seen["errors"] = joined(s.errors(), "|");
    return seen;
  }
  const script_machine& m = *s.machine;
  seen["compile"] = "0";
  seen["bytes"] =
      bytes_field(std::string(reinterpret_cast<const char*>(m.code.bytes), m.code.length));
  std::vector<std::string> names;
  for (std::uint32_t row = script_entry_name + 1; row < script_name_rows; ++row)
    if (m.names->rows[row][0] != 0) names.emplace_back(m.names->rows[row]);
  seen["names"] = joined(names, ",");
  seen["run"] = std::to_string(s.run());
  seen["errors"] = joined(s.errors(), "|");
  seen["trace"] = bytes_field(s.trace());
  seen["depth"] = std::to_string(run_log_depth(s.report.log));
  seen["braces"] = std::to_string(m.brace_depth);
  seen["started"] = std::to_string(m.being_started);
  std::vector<std::string> values;
  for (std::uint32_t i = 0; i < m.value_count; ++i)
    if (m.values[i] != 0)
      values.push_back(std::to_string(i + name_vector_angle) + ":" + std::to_string(m.values[i]));
  seen["values"] = joined(values, ",");
  // A second run starts afresh: same values, the errors again, and no more trace.
  const std::string first_trace = s.trace();
  const std::int32_t again = s.run();
  values.clear();
  for (std::uint32_t i = 0; i < m.value_count; ++i)
    if (m.values[i] != 0)
      values.push_back(std::to_string(i + name_vector_angle) + ":" + std::to_string(m.values[i]));
  seen["again"] = std::to_string(again) + " " + joined(values, ",");
  seen["all_errors"] = joined(s.errors(), "|");
  if (s.trace() != first_trace) seen["trace"] = "changed by the second run";
  return seen;
}

TEST(ScriptModel, EveryTextAsTheModelSays) {
  // Another table (a longer one from the generator) may be named in VELDMOOR_MODEL_CASES.
  const char* other = std::getenv("VELDMOOR_MODEL_CASES");
  std::ifstream in(other != nullptr ? fs::path(other)
                                    : fs::path(VELDMOOR_SOURCE_DIR) / "tests" / "script" / "model" /
                                          "model_cases.txt");
  ASSERT_TRUE(in) << "model_cases.txt is missing";
  std::string line;
  std::string text_field;
  std::map<std::string, std::string> expected;
  int cases = 0;
  int differing = 0;
  auto check = [&] {
    if (expected.empty()) return;
    ++cases;
    const std::map<std::string, std::string> seen = observe(case_text(text_field));
    for (const auto& [key, want] : expected) {
      const auto found = seen.find(key);
      const std::string got = found == seen.end() ? "(none)" : found->second;
      if (got != want) {
        ++differing;
        ADD_FAILURE() << "text " << text_field.substr(0, 400) << "\n  " << key << " expected "
                      << want.substr(0, 600) << "\n  " << key << " got      " << got.substr(0, 600);
        break;
      }
    }
    expected.clear();
  };
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "case") {
      check();
      text_field = value;
    } else {
      expected[key] = value;
    }
  }
  check();
  EXPECT_GT(cases, 1000);
  EXPECT_EQ(differing, 0) << "of " << cases << " texts";
}

}  // namespace

namespace {

// A trace cut off by an error three levels deep leaves the log at that depth, and the next
// script's trace starts there (expected texts from the model).
TEST(ScriptModel, TheNextLogStartsAtTheDepthAnErrorLeft) {
  script_session s;
  ASSERT_EQ(s.load("function(being){if(1){while(1){a=b+c+d;}}}"), 0);
  EXPECT_EQ(s.run(), -1);
  EXPECT_EQ(
      s.trace(),
      "function( being ){\n  if ( ) {\n    while ( ) {\n       [ ERROR : Wrong end ]\n      ");
  EXPECT_EQ(run_log_depth(s.report.log), 3);
  ASSERT_EQ(s.load("function(being){if(1){a=1;}}"), 0);
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(
      s.trace(),
      "function( being ){\n        if ( ) {\n          a = 1 ;\n          }\n        }\n      ");
  EXPECT_EQ(run_log_depth(s.report.log), 3);
}

}  // namespace

namespace {

// Every operator over every pair of edge values, as the model computes it
// (model/operator_table.txt).
TEST(ScriptModel, OperatorsOverEdgeValues) {
  std::ifstream table(fs::path(VELDMOOR_SOURCE_DIR) / "tests" / "script" / "model" /
                      "operator_table.txt");
  ASSERT_TRUE(table);
  std::string line;
  std::vector<std::int32_t> values;
  int operators = 0;
  while (std::getline(table, line)) {
    std::stringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "values") {
      long long v = 0;
      while (fields >> v) values.push_back(static_cast<std::int32_t>(v));
      continue;
    }
    ASSERT_EQ(key, "op");
    int op = 0;
    fields >> op;
    ++operators;
    for (const std::int32_t x : values) {
      for (const std::int32_t y : values) {
        std::string want;
        ASSERT_TRUE(fields >> want);
        std::int32_t got = 0;
        const bool computed = script_operate(static_cast<std::uint8_t>(op), x, y, got);
        EXPECT_EQ(computed ? std::to_string(got) : "none", want)
            << "operator " << op << " of " << x << " and " << y;
      }
    }
  }
  EXPECT_EQ(operators, 19);
  EXPECT_FALSE(values.empty());
}

}  // namespace

namespace {

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The committed tables are exactly what the model writes today, so none was edited by hand;
// and the examples compile as the model compiles them.
TEST(ScriptModel, TablesAreTheModelsOutput) {
  const fs::path python = "/usr/bin/python3";
  if (!fs::exists(python)) GTEST_SKIP() << "no " << python << " to run the model";
  const fs::path model = fs::path(VELDMOOR_SOURCE_DIR) / "tests" / "script" / "model";
  temp_directory out;
  struct table {
    const char* file;
    std::string arguments;
  };
  const fs::path examples = fs::path(VELDMOOR_SOURCE_DIR) / "examples";
  std::vector<std::string> paths;
  for (const auto& entry : fs::directory_iterator(examples))
    if (entry.path().extension() == ".txt") paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  std::string example_files;
  for (const std::string& path : paths) example_files += " '" + path + "'";
  const table tables[] = {
      {"model_cases.txt", "generate_cases.py 1500 11"},
      {"operator_table.txt", "operator_table.py"},
      {"binding_cases.txt", "binding_model.py 1000 5"},
  };
  for (const table& t : tables) {
    const fs::path written = out.path / t.file;
    const std::string command = "cd '" + model.string() + "' && " + python.string() + " " +
                                t.arguments + " > '" + written.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(file_bytes(written) == file_bytes(model / t.file)) << t.file;
  }

  // Each example as the model strips and compiles it, made afresh so that the examples may
  // change: "<file> <stripped text> <byte code> <script names>", all but the names in hex.
  const fs::path written = out.path / "example_bytes.txt";
  const std::string command = "cd '" + model.string() + "' && " + python.string() +
                              " example_bytes.py" + example_files + " > '" + written.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream lines(written);
  std::string file, stripped, bytes, script_names;
  std::size_t compared = 0;
  while (lines >> file >> stripped >> bytes >> script_names) {
    ++compared;
    const std::string own = script_stripped(file_bytes(examples / file));
    EXPECT_EQ(hex_encode(own), stripped) << file;
    const std::map<std::string, std::string> seen = observe_compile(own);
    EXPECT_EQ(seen.at("compile"), "0") << file;
    if (seen.count("raw") == 0) continue;
    EXPECT_EQ(hex_encode(seen.at("raw")), bytes) << file;
    EXPECT_EQ(seen.at("names"), script_names == "-" ? "" : script_names) << file;
  }
  EXPECT_EQ(compared, paths.size());
  EXPECT_GE(compared, 5u);
}

}  // namespace
