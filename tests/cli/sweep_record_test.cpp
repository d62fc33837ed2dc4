// A sweep's bookkeeping as code: the summary read from a run's statistics, run.json both ways,
// the rows of runs.csv, and the numbering and splitting of runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/sweep_record.h"
#include "cli/sweep_runs.h"

namespace {

TEST(SweepRecord, SummaryIsTheLastRowWithBirthsAndDeathsSummed) {
  // The rows chain: 22 + 3 - 1 = 24, 24 - 1 = 23, 23 + 2 = 25. Births sum to 3 + 0 + 2 = 5 and
  // deaths to 1 + 1 + 0 = 2, while the other figures come from the last row alone.
  const std::string csv =
      "seed,cycle,day,minute,population,females,males,awake,mean_energy,births,deaths\n"
      "7,0,0,0,22,10,12,22,3840,0,0\n"
      "7,60,0,60,24,11,13,20,3700,3,1\n"
      "7,120,0,120,23,11,12,19,3650,0,1\n"
      "7,130,0,130,25,12,13,19,3600,2,0\n";
  sweep_record record;
  std::string problem;
  ASSERT_EQ(sweep_record_from_stats(csv, record, problem), 0) << problem;
  EXPECT_EQ(record.population, 25u);
  EXPECT_EQ(record.females, 12u);
  EXPECT_EQ(record.males, 13u);
  EXPECT_EQ(record.mean_energy, 3600u);
  EXPECT_EQ(record.births, 5u);
  EXPECT_EQ(record.deaths, 2u);

  // Columns are found by name, wherever they stand.
  const std::string moved =
      "deaths,births,mean_energy,males,females,population,seed\n"
      "4,9,100,1,2,3,0\n";
  // The same record is filled again, and births must be 9, not 5 + 9: the sums start afresh on
  // each call. The text also lacks `cycle`, `day`, `minute` and `awake`, so those columns are not
  // required.
  ASSERT_EQ(sweep_record_from_stats(moved, record, problem), 0) << problem;
  EXPECT_EQ(record.population, 3u);
  EXPECT_EQ(record.females, 2u);
  EXPECT_EQ(record.males, 1u);
  EXPECT_EQ(record.mean_energy, 100u);
  EXPECT_EQ(record.births, 9u);
  EXPECT_EQ(record.deaths, 4u);
}

TEST(SweepRecord, StatisticsThatCannotBeReadAreRefused) {
  const std::string header = "population,females,males,mean_energy,births,deaths\n";
  struct bad_stats {
    std::string csv;
    const char* problem;
  };
  // Rows are numbered from 1 without the header. The checks are strict: a sign or a leading space
  // makes a field unreadable, and the last case shows that a good first row does not excuse a bad
  // second one. Its message quotes the field as it stands, hence the two spaces.
  const bad_stats cases[] = {
      {"", "the statistics hold no row"},
      {header, "the statistics hold no row"},
      {"population,females,males,births,deaths\n1,1,0,0,0\n", "no column mean_energy"},
      {header + "1,1,0,5,0\n", "row 1 has 5 fields, not 6"},
      {header + "1,1,0,5,x,0\n", "row 1 has births x, not a whole number"},
      {header + "1,1,0,5,-1,0\n", "not a whole number"},
      {header + "1,1,0,5,0,0\n1,1,0,5,0, 1\n", "row 2 has deaths  1"},
  };
  for (const bad_stats& c : cases) {
    sweep_record record;
    std::string problem;
    EXPECT_EQ(sweep_record_from_stats(c.csv, record, problem), -1) << c.csv;
    // Only a part of the message is compared, so the wording around it may change.
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.csv << "\n" << problem;
  }
}

// Values chosen to strain the writers: the largest 32-bit number, a cycle count of 2 to the power
// 40 that needs more than 32 bits, and a script name with quotes, a comma and spaces. `run` and
// `seed` differ by one so that swapping them would show.
sweep_record full_record() {
  sweep_record record;
  record.run = 4294967295u;
  record.seed = 4294967294u;
  record.script = "scripts/a \"b\", c.txt";
  record.cycles = 1ull << 40;
  record.version = "0.1.0";
  record.files = {"world.vld", "stats.csv"};
  record.population = 89;
  record.females = 40;
  record.males = 49;
  record.births = 70;
  record.deaths = 3;
  record.mean_energy = 65535;
  record.world_sha256 = std::string(64, 'a');
  return record;
}

// Comparing the two JSON texts covers every field that is written. It cannot show a value already
// damaged by the writer, so the script name, the files and the large cycle count are also compared
// directly.
TEST(SweepRecord, RunJsonReadsBackWhatWasWritten) {
  const sweep_record written = full_record();
  sweep_record read;
  std::string problem;
  ASSERT_EQ(sweep_record_parse(sweep_record_json(written), read, problem), 0) << problem;
  EXPECT_EQ(sweep_record_json(read), sweep_record_json(written));
  EXPECT_EQ(read.script, written.script);
  EXPECT_EQ(read.files, written.files);
  EXPECT_EQ(read.cycles, written.cycles);
}

TEST(SweepRecord, RunJsonThatIsNotARecordIsRefused) {
  struct bad_json {
    std::string text;
    const char* problem;
  };
  std::string whole = sweep_record_json(full_record());
  // Works on a copy, so each case has one fault in an otherwise good record. If `from` is not
  // found, `replace` throws, so a change in the JSON's spacing fails the test instead of quietly
  // leaving the record whole.
  auto replaced = [&whole](const std::string& from, const std::string& to) {
    std::string text = whole;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  // The cases go from text that is no object, through a record cut in half, to single fields of
  // the wrong kind. A seed of 4294967296 is one past the largest 32-bit value and has its own
  // message, unlike -1, which is no whole number at all.
  const bad_json cases[] = {
      {"", "not a JSON object"},
      {whole.substr(0, whole.size() / 2), "not a JSON object"},
      {"[1, 2]", "not a JSON object"},
      {replaced("\"seed\": 4294967294", "\"seed\": -1"), "no whole number \"seed\""},
      {replaced("\"seed\": 4294967294", "\"seed\": 4294967296"), "beyond 32 bits"},
      {replaced("\"births\": 70", "\"births\": \"70\""), "no whole number \"births\""},
      {replaced("\"version\": \"0.1.0\"", "\"version\": 1"), "no text \"version\""},
      {replaced("\"world.vld\"", "3"), "a file that is not a name"},
  };
  for (const bad_json& c : cases) {
    sweep_record record;
    std::string problem;
    EXPECT_EQ(sweep_record_parse(c.text, record, problem), -1) << c.text;
    EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << "\n" << problem;
  }
}

TEST(SweepRecord, SummaryRowQuotesOnlyWhatNeedsIt) {
  sweep_record record = full_record();
  // The script name is put in quotes and its inner quotes are doubled, as CSV needs. The plain
  // fields stay bare, and 1 shifted by 40 is 1099511627776.
  EXPECT_EQ(sweep_summary_row(record),
            "4294967295,4294967294,\"scripts/a \"\"b\"\", c.txt\",1099511627776,89,40,49,70,3,"
            "65535," +
                std::string(64, 'a') + ",0.1.0\n");
  record.script = "none";
  record.world_sha256 = "";
  // The run number takes 10 characters and its comma one, so the seed starts at 11. A plain script
  // name gets no quotes.
  EXPECT_EQ(sweep_summary_row(record).find("4294967294,none,1099511627776,"), 11u);
  // An absent digest leaves an empty field between two commas, so the version stays in its column.
  EXPECT_NE(sweep_summary_row(record).find(",65535,,0.1.0\n"), std::string::npos);
}

// Three seeds and two scripts give six runs, numbered script by script. Run 4 is 1 * 3 + 1: the
// second script with the second seed, 3. Seeds keep the order of the plan and are not sorted, and
// `script` is an index into the plan's list.
TEST(SweepRuns, SeedVariesFastestAndEveryTaskHasItsShare) {
  sweep_plan plan;
  plan.seeds = {5, 3, 9};
  plan.scripts = {"a.txt", "none"};
  const std::vector<sweep_run> runs = sweep_runs_list(plan);
  ASSERT_EQ(runs.size(), 6u);
  const std::uint32_t seeds[] = {5, 3, 9, 5, 3, 9};
  const std::size_t scripts[] = {0, 0, 0, 1, 1, 1};
  for (std::uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(runs[i].number, i);
    EXPECT_EQ(runs[i].seed, seeds[i]);
    EXPECT_EQ(runs[i].script, scripts[i]);
  }
  // Seven tasks for six runs leaves at least one task without work, which must be harmless.
  // Exactly one owner means that no run is done twice and none is left out.
  for (std::uint32_t tasks : {1u, 2u, 4u, 6u, 7u}) {
    for (const sweep_run& run : runs) {
      int owners = 0;
      for (std::uint32_t task = 0; task < tasks; ++task)
        owners += sweep_run_owned(run, task, tasks);
      EXPECT_EQ(owners, 1) << run.number << " of " << tasks << " tasks";
    }
  }
  // Runs are dealt out in turn: run 4 of 2 tasks goes to task 0, as 4 % 2 gives. Splitting into
  // blocks of three would have given it to task 1.
  EXPECT_TRUE(sweep_run_owned(runs[4], 0, 2));
  EXPECT_FALSE(sweep_run_owned(runs[4], 1, 2));
}

TEST(SweepRuns, FolderNamesSortInRunOrder) {
  struct name_case {
    std::uint32_t number;
    std::size_t total;
    const char* name;
  };
  // The number is padded to the digits of the highest run number, and to at least four. With 10000
  // runs the last is 9999 and four digits do; with 10001 the last is 10000, so run 0 becomes
  // "run-00000". A total of 0 must still give four digits, though one less than it would wrap
  // around. The last total needs more than 32 bits.
  const name_case cases[] = {
      {0, 1, "run-0000"},
      {7, 16, "run-0007"},
      {9999, 10000, "run-9999"},
      {0, 10001, "run-00000"},
      {10000, 10001, "run-10000"},
      {0, 0, "run-0000"},
      {4294967295u, 4294967296ull, "run-4294967295"},
  };
  for (const name_case& c : cases) {
    EXPECT_EQ(sweep_run_folder(c.number, c.total), c.name) << c.number << " of " << c.total;
  }
}

}  // namespace
