// The runner end to end: what a run writes, that equal seeds write equal files, that a saved
// world opens to the same world, and the statistics' bookkeeping.
#ifdef VELDMOOR_CLI_PATH

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> two_days = {"run",   "--seed",  "42",    "--days",
                                           "2",     "--save",  "w.vld", "--xml",
                                           "w.xml", "--stats", "s.csv", "--quiet"};

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

std::vector<std::uint64_t> csv_fields(const std::string& line) {
  std::vector<std::uint64_t> fields;
  std::size_t start = 0;
  while (start <= line.size()) {
    std::size_t comma = line.find(',', start);
    if (comma == std::string::npos) comma = line.size();
    fields.push_back(std::stoull(line.substr(start, comma - start)));
    start = comma + 1;
  }
  return fields;
}

enum column { seed, cycle, day, minute, population, females, males, awake, energy, births, deaths };

std::vector<std::vector<std::uint64_t>> stats_rows(const std::string& csv) {
  std::vector<std::string> lines = cli_lines(csv);
  std::vector<std::vector<std::uint64_t>> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) rows.push_back(csv_fields(lines[i]));
  return rows;
}

TEST(CliRun, EqualSeedsWriteIdenticalFiles) {
  temp_directory first, second;
  cli_result a = cli_run(first.path, two_days);
  cli_result b = cli_run(second.path, two_days);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  // a given seed is not printed, and a bar is never drawn into a file
  EXPECT_EQ(a.out, "");
  EXPECT_EQ(a.err, "");
  for (const char* name : {"w.vld", "w.xml", "s.csv"}) {
    SCOPED_TRACE(name);
    std::string one = cli_file_text(first.path / name);
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, cli_file_text(second.path / name));
  }
}

TEST(CliRun, ThreadCountsWriteIdenticalFiles) {
  std::string saved[2], brains[2];
  const char* counts[2] = {"1", "8"};
  for (int k = 0; k < 2; ++k) {
    temp_directory dir;
    cli_result r = cli_run(dir.path, {"run", "--seed", "77", "--cycles", "600", "--threads",
                                      counts[k], "--save", "w.vld", "--dump-brains", "b.bin"});
    ASSERT_EQ(r.status, 0) << r.err;
    saved[k] = cli_file_text(dir.path / "w.vld");
    brains[k] = cli_file_text(dir.path / "b.bin");
  }
  EXPECT_FALSE(saved[0].empty());
  EXPECT_GT(brains[0].size(), 65536u);
  EXPECT_TRUE(saved[0] == saved[1]) << "the saved worlds differ between 1 and 8 threads";
  EXPECT_TRUE(brains[0] == brains[1]) << "the brain dumps differ between 1 and 8 threads";
}

TEST(CliRun, OutputsDescribeTheSameWorld) {
  temp_directory dir;
  cli_result r = cli_run(dir.path, two_days);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string saved = cli_file_text(dir.path / "w.vld");
  std::string xml = cli_file_text(dir.path / "w.xml");
  std::string csv = cli_file_text(dir.path / "s.csv");
  EXPECT_EQ(saved.rfind("/*", 0), 0u);
  EXPECT_NE(saved.find("sig=22084;"), std::string::npos);
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);

  std::vector<std::string> lines = cli_lines(csv);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "seed,cycle,day,minute,population,females,males,awake,mean_energy,births,"
            "deaths");
  auto rows = stats_rows(csv);
  // a row at the start and one every 60 cycles of the 2880
  ASSERT_EQ(rows.size(), 49u);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    const auto& row = rows[k];
    ASSERT_EQ(row.size(), 11u);
    EXPECT_EQ(row[seed], 42u);
    EXPECT_EQ(row[cycle], 60 * k);
    // a new world starts at minute 0 of day 0, one minute a cycle
    EXPECT_EQ(row[day], row[cycle] / 1440);
    EXPECT_EQ(row[minute], row[cycle] % 1440);
    EXPECT_EQ(row[females] + row[males], row[population]);
    EXPECT_LE(row[awake], row[population]);
    EXPECT_LE(row[energy], 65535u);
    if (k == 0) {
      EXPECT_EQ(row[population], 22u);  // the first generation
      EXPECT_EQ(row[births], 0u);
      EXPECT_EQ(row[deaths], 0u);
    } else {
      EXPECT_EQ(rows[k - 1][population] + row[births] - row[deaths], row[population]);
    }
  }
  // the last row is the world that was saved and summarised
  const auto& last = rows.back();
  EXPECT_EQ(count_of(saved, "bng{"), last[population]);
  EXPECT_EQ(count_of(xml, "<being id="), last[population]);
  EXPECT_EQ(count_of(xml, "<sex>female</sex>"), last[females]);
  EXPECT_NE(saved.find("dat=2,0;"), std::string::npos);
  EXPECT_NE(saved.find("tim=0;"), std::string::npos);
}

TEST(CliRun, SavedWorldOpensToTheSameWorld) {
  temp_directory dir;
  ASSERT_EQ(cli_run(dir.path, two_days).status, 0);
  // another seed first: the loaded file must replace that world entirely
  cli_result again = cli_run(dir.path, {"run", "--seed", "7", "--load", "w.vld", "--cycles", "0",
                                        "--save", "w2.vld", "--xml", "w2.xml", "--quiet"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(cli_file_text(dir.path / "w2.vld"), cli_file_text(dir.path / "w.vld"));
  EXPECT_EQ(cli_file_text(dir.path / "w2.xml"), cli_file_text(dir.path / "w.xml"));

  // the clock goes on from the saved one
  cli_result later = cli_run(dir.path, {"run", "--load", "w.vld", "--cycles", "90", "--stats",
                                        "later.csv", "--stats-every", "45"});
  ASSERT_EQ(later.status, 0) << later.err;
  auto rows = stats_rows(cli_file_text(dir.path / "later.csv"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][day], 2u);
  EXPECT_EQ(rows[0][minute], 0u);
  EXPECT_EQ(rows[2][cycle], 90u);
  EXPECT_EQ(rows[2][minute], 90u);
}

TEST(CliRun, WithoutASeedTheClockPicksOneAndPrintsIt) {
  temp_directory dir;
  cli_result r = cli_run(dir.path, {"run", "--cycles", "0", "--save", "a.vld"});
  ASSERT_EQ(r.status, 0) << r.err;
  // a notice, so on standard error: standard output carries only what an option sends there
  EXPECT_EQ(r.out, "");
  const std::string line_start = "veldmoor-cli: seed ";
  ASSERT_EQ(r.err.rfind(line_start, 0), 0u) << r.err;
  std::string printed =
      r.err.substr(line_start.size(), r.err.find(' ', line_start.size()) - line_start.size());
  cli_result replay =
      cli_run(dir.path, {"run", "--seed", printed, "--cycles", "0", "--save", "b.vld"});
  ASSERT_EQ(replay.status, 0) << replay.err;
  EXPECT_EQ(cli_file_text(dir.path / "a.vld"), cli_file_text(dir.path / "b.vld"));
}

// The closing line agrees with the statistics: the cycles, the clock, the population by sex,
// the births and deaths of the whole run, and what was written.
TEST(CliRun, SummaryLineTellsWhereTheRunEnded) {
  temp_directory dir;
  cli_result r = cli_run(dir.path, {"run", "--seed", "42", "--cycles", "1500", "--stats", "s.csv",
                                    "--stats-every", "7", "--save", "w.vld"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  auto rows = stats_rows(cli_file_text(dir.path / "s.csv"));
  std::uint64_t births_sum = 0, deaths_sum = 0;
  for (const auto& row : rows) {
    births_sum += row[births];
    deaths_sum += row[deaths];
  }
  const auto& last = rows.back();
  auto plural = [](std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  const std::string expected = "veldmoor-cli: 1500 cycles run, now day 1 at 01:00; " +
                               plural(last[population], "being", "beings") + " (" +
                               plural(last[females], "female", "females") + ", " +
                               plural(last[males], "male", "males") + "); " +
                               plural(births_sum, "birth", "births") + ", " +
                               plural(deaths_sum, "death", "deaths") + "; wrote 'w.vld', 's.csv'\n";
  EXPECT_EQ(r.err, expected);
}

TEST(CliRun, StatisticsEndWithTheLastCycle) {
  temp_directory dir;
  cli_result r = cli_run(dir.path, {"run", "--seed", "3", "--cycles", "130", "--stats", "s.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto rows = stats_rows(cli_file_text(dir.path / "s.csv"));
  std::vector<std::uint64_t> cycles;
  for (const auto& row : rows) cycles.push_back(row[cycle]);
  EXPECT_EQ(cycles, (std::vector<std::uint64_t>{0, 60, 120, 130}));

  ASSERT_EQ(cli_run(dir.path, {"run", "--seed", "3", "--cycles", "0", "--stats", "z.csv"}).status,
            0);
  EXPECT_EQ(stats_rows(cli_file_text(dir.path / "z.csv")).size(), 1u);
}

TEST(CliRun, EveryCycleRowsChainBirthsAndDeaths) {
  temp_directory dir;
  cli_result r = cli_run(dir.path, {"run", "--seed", "42", "--cycles", "400", "--stats", "s.csv",
                                    "--stats-every", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto rows = stats_rows(cli_file_text(dir.path / "s.csv"));
  ASSERT_EQ(rows.size(), 401u);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(rows[k][cycle], k);
    // one cycle cannot remove more beings than there were
    EXPECT_LE(rows[k][deaths], rows[k - 1][population]);
    EXPECT_EQ(rows[k - 1][population] + rows[k][births] - rows[k][deaths], rows[k][population]);
  }
}

// The value of `tag=...;` inside one saved section.
std::string section_value(const std::string& section, const std::string& tag) {
  std::size_t at = section.find(tag + "=");
  return section.substr(at + tag.size() + 1, section.find(';', at) - at - tag.size() - 1);
}

std::string section_set(std::string section, const std::string& tag, const std::string& value) {
  std::size_t at = section.find(tag + "=") + tag.size() + 1;
  return section.replace(at, section.find(';', at) - at, value);
}

// A saved world cut so that, in its first cycle, one being dies (no energy left) while a
// female standing on a male at midday, old enough, gives birth: the population stays the
// same, yet the row must count one birth and one death.
TEST(CliRun, BirthAndDeathInOneCycleAreBothCounted) {
  temp_directory dir;
  ASSERT_EQ(cli_run(dir.path, {"run", "--seed", "5", "--cycles", "0", "--save", "w.vld"}).status,
            0);
  std::string saved = cli_file_text(dir.path / "w.vld");
  std::vector<std::string> parts;  // the part before the beings, then one part a being
  for (std::size_t at = 0; at != std::string::npos;) {
    std::size_t next = saved.find("bng{", at + 1);
    parts.push_back(saved.substr(at, next == std::string::npos ? next : next - at));
    at = next;
  }
  std::vector<std::size_t> female_parts, male_parts;
  for (std::size_t k = 1; k < parts.size(); ++k) {
    (std::stoul(section_value(parts[k], "idn")) % 4 == 3 ? female_parts : male_parts).push_back(k);
  }
  ASSERT_GE(female_parts.size(), 1u);
  ASSERT_GE(male_parts.size(), 2u);
  parts[0] = section_set(section_set(parts[0], "tim", "600"), "dat", "40,0");
  parts[male_parts[0]] =
      section_set(parts[male_parts[0]], "loc", section_value(parts[female_parts[0]], "loc"));
  parts[male_parts[1]] = section_set(parts[male_parts[1]], "nrg", "0");
  std::string cut;
  for (const std::string& part : parts) cut += part;
  std::ofstream(dir.path / "pair.vld", std::ios::binary) << cut;

  cli_result r = cli_run(dir.path, {"run", "--load", "pair.vld", "--cycles", "1", "--stats",
                                    "s.csv", "--stats-every", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto rows = stats_rows(cli_file_text(dir.path / "s.csv"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][population], rows[0][population]);
  EXPECT_EQ(rows[1][births], 1u);
  EXPECT_EQ(rows[1][deaths], 1u);
  EXPECT_EQ(rows[1][males], rows[0][males]);
}

// An opened world owes nothing to the seed of the world it replaces, so a run from a file is
// the same every time unless a seed is asked for.
TEST(CliRun, LoadedRunsAreRepeatable) {
  temp_directory dir;
  ASSERT_EQ(cli_run(dir.path, {"run", "--seed", "8", "--cycles", "0", "--save", "w.vld"}).status,
            0);
  const std::vector<std::string> again = {"run",     "--load", "w.vld",  "--cycles", "30",
                                          "--stats", "s.csv",  "--save", "later.vld"};
  cli_result a = cli_run(dir.path, again);
  ASSERT_EQ(a.status, 0) << a.err;
  std::string first_stats = cli_file_text(dir.path / "s.csv");
  std::string first_save = cli_file_text(dir.path / "later.vld");
  cli_result b = cli_run(dir.path, again);
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(cli_file_text(dir.path / "s.csv"), first_stats);
  EXPECT_EQ(cli_file_text(dir.path / "later.vld"), first_save);
}

TEST(CliRun, RawDumps) {
  temp_directory dir;
  cli_result r = cli_run(dir.path, {"run", "--seed", "42", "--cycles", "0", "--dump-land",
                                    "land.bin", "--dump-weather", "weather.bin", "--dump-brains",
                                    "brains.bin", "--save", "w.vld"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string land = cli_file_text(dir.path / "land.bin");
  std::string weather = cli_file_text(dir.path / "weather.bin");
  std::string brains = cli_file_text(dir.path / "brains.bin");
  ASSERT_EQ(land.size(), 65536u);
  EXPECT_EQ(weather.size(), 32769u * 4);
  std::size_t beings = count_of(cli_file_text(dir.path / "w.vld"), "bng{");
  EXPECT_EQ(beings, 22u);
  EXPECT_EQ(brains.size(), beings * 65536);
  // every brain starts empty
  EXPECT_TRUE(std::all_of(brains.begin(), brains.end(), [](char c) { return c == 0; }));
  // an island: land and sea
  EXPECT_TRUE(std::any_of(land.begin(), land.end(),
                          [](char c) { return static_cast<unsigned char>(c) >= 128; }));
  EXPECT_TRUE(std::any_of(land.begin(), land.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 128; }));
  // the settled weather is not all zero
  EXPECT_TRUE(std::any_of(weather.begin(), weather.end(), [](char c) { return c != 0; }));
}

TEST(CliRun, DumpsAreOfTheWorldAtTheEnd) {
  temp_directory dir;
  ASSERT_EQ(
      cli_run(dir.path, {"run", "--seed", "42", "--cycles", "0", "--dump-weather", "a.bin"}).status,
      0);
  ASSERT_EQ(cli_run(dir.path, {"run", "--seed", "42", "--cycles", "30", "--dump-weather", "b.bin"})
                .status,
            0);
  EXPECT_NE(cli_file_text(dir.path / "a.bin"), cli_file_text(dir.path / "b.bin"));
}

}  // namespace

#endif
