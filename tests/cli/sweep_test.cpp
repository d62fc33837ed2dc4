// Sweeps end to end: a sweep killed outright and resumed, a plan split into tasks, and every
// run's files against `veldmoor-cli run` with the same seed and length; the plan's refusals.
#ifdef VELDMOOR_CLI_PATH

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli_process.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

// Six short runs: long enough that a kill lands while some are under way.
const char* const six_runs =
    "seeds = [11, 12, 13, 14, 15, 16]\n"
    "cycles = 120\n"
    "outputs = [\"save\", \"xml\", \"stats\"]\n"
    "stats_every = 30\n"
    "out = \"out\"\n";

// Opening the stream truncates, so an existing file is replaced whole, and binary mode keeps the
// bytes as given. The stream closes on return, so a process started next reads the complete text.
// The parent folder must already exist, since ofstream makes none.
void text_write(const fs::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

// Counts go by folder name alone; nothing inside a folder is opened. The two prefixes differ in
// their first character, so one folder can't be counted twice.
struct folder_count {
  int finished = 0;  // run-NNNN
  int partial = 0;   // .run-NNNN.part-...
};

// Polled while a sweep is still starting, when `out` may not exist yet. The error_code overload
// then yields an end iterator instead of throwing, and both counts stay 0.
folder_count folders_in(const fs::path& out) {
  folder_count count;
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(out, ignored)) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 can match only at the start, so this is a prefix test. "runs.csv"
    // fails it for want of the dash, and ".run-0003.part-x" for its leading dot.
    if (name.rfind("run-", 0) == 0) ++count.finished;
    if (name.rfind(".run-", 0) == 0 && name.find(".part-") != std::string::npos) ++count.partial;
  }
  return count;
}

// Starts veldmoor-cli without waiting; its output is thrown away.
pid_t cli_spawn(const fs::path& folder, std::vector<std::string> args) {
  const std::string program = VELDMOOR_CLI_PATH;
  // Built before the fork, so the child has little left to do but redirect its streams and call
  // execv.
  std::vector<char*> argv = cli_argv(program, args);
  pid_t child = fork();
  if (child == 0) {
    int null = open("/dev/null", O_RDWR);
    // _exit, not exit: the child is a copy of the test process, and exit would flush the copied
    // stdio buffers and run its exit handlers a second time. By shell custom 126 stands for a
    // failed setup and 127 for a program that could not be started.
    if (null < 0 || chdir(folder.c_str()) != 0) _exit(126);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The caller must check for -1 and later reap the child with cli_wait_status, usually after a
  // signal.
  return child;
}

// The straight sweep's runs.csv for a plan, made in a folder of its own.
std::string straight_table(const std::string& plan) {
  // The plan must say out = "out", since the table is read from that fixed place.
  temp_directory folder;
  text_write(folder.path / "p.plan", plan);
  cli_result result = cli_run(folder.path, {"sweep", "p.plan", "--jobs", "3"});
  // An ASSERT can't be used here because it returns without a value. After a failure the caller
  // still gets whatever was read, so callers that depend on the table's size check it themselves.
  EXPECT_EQ(result.status, 0) << result.err;
  return cli_file_text(folder.path / "out" / "runs.csv");
}

// The table is checked twice against an undisturbed sweep: after the kill its rows must be a
// subset, and after the resume it must be the same bytes.
TEST(CliSweep, KilledOutrightThenResumedGivesTheStraightTable) {
  const std::string straight = straight_table(six_runs);
  // One header and six rows. A short reference table would make the comparisons below prove
  // little.
  ASSERT_EQ(cli_lines(straight).size(), 7u) << straight;

  temp_directory folder;
  text_write(folder.path / "p.plan", six_runs);
  pid_t sweep = cli_spawn(folder.path, {"sweep", "p.plan", "--jobs", "3"});
  // A failed fork gives -1, and kill(-1, ...) would signal every process this user may signal, so
  // the test has to stop here.
  ASSERT_GT(sweep, 0);
  // Kill it once a run is finished while others are still being made.
  folder_count seen;
  // The deadline only ends the polling. Whether the wanted state was reached is asserted after the
  // kill. A steady clock keeps changes of the system time from stretching or cutting the wait.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < give_up) {
    seen = folders_in(folder.path / "out");
    // Both are needed: a finished run gives the resume something to keep, and a partial one gives
    // it something to clear away.
    if (seen.finished >= 1 && seen.partial >= 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The signal goes out before `seen` is judged, so a poll that timed out doesn't leave the sweep
  // running. A child that has ended but isn't reaped still accepts a signal, so an early end shows
  // up in the next line, as a status other than 128 + 9 = 137.
  ASSERT_EQ(kill(sweep, SIGKILL), 0);
  ASSERT_EQ(cli_wait_status(sweep), 128 + SIGKILL);
  ASSERT_GE(seen.finished, 1);
  ASSERT_GE(seen.partial, 1) << "the sweep ended before the kill";

  // Counted afresh because more runs may finish between the last poll and the signal. The size of
  // the partial table follows from `left`, not `seen`: with 2 finished folders it has 3 lines.
  const folder_count left = folders_in(folder.path / "out");
  ASSERT_LT(left.finished, 6) << "every run was finished before the kill";
  // What the kill left: the partial folders are not counted, the whole ones are.
  cli_result summary = cli_run(folder.path, {"sweep", "p.plan", "--summarize"});
  ASSERT_EQ(summary.status, 0) << summary.err;
  const std::string part = cli_file_text(folder.path / "out" / "runs.csv");
  EXPECT_EQ(cli_lines(part).size(), static_cast<std::size_t>(1 + left.finished)) << part;
  // The header is checked along with the rows. Adding the newline keeps a row that was cut short
  // from matching as the beginning of a longer one.
  for (const std::string& row : cli_lines(part)) {
    EXPECT_NE(straight.find(row + "\n"), std::string::npos) << row;
  }

  // Without --resume the finished runs are in the way.
  cli_result again = cli_run(folder.path, {"sweep", "p.plan", "--jobs", "3"});
  // The same status as a refused plan or a bad argument. The message must also name the option
  // that gets the user past it.
  EXPECT_EQ(again.status, 2);
  EXPECT_NE(again.err.find("--resume"), std::string::npos) << again.err;

  cli_result resumed = cli_run(folder.path, {"sweep", "p.plan", "--jobs", "3", "--resume"});
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  // Whole-file equality covers row order too: a kept run and a newly made one may not be told
  // apart in the table.
  EXPECT_EQ(cli_file_text(folder.path / "out" / "runs.csv"), straight);
  const folder_count after = folders_in(folder.path / "out");
  EXPECT_EQ(after.finished, 6);
  EXPECT_EQ(after.partial, 0) << "a partial folder of the killed sweep is left";
}

// SIGTERM, unlike SIGKILL, can be caught, so here the sweep is expected to tidy up before it ends
// and not leave that to the resume.
TEST(CliSweep, StoppedByTermFinishesNothingHalfAndResumes) {
  const std::string straight = straight_table(six_runs);
  temp_directory folder;
  text_write(folder.path / "p.plan", six_runs);
  pid_t sweep = cli_spawn(folder.path, {"sweep", "p.plan", "--jobs", "2"});
  ASSERT_GT(sweep, 0);
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // One partial folder is enough. No finished run is required, and if there is none the resume
  // simply makes all six.
  while (std::chrono::steady_clock::now() < give_up &&
         folders_in(folder.path / "out").partial == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(kill(sweep, SIGTERM), 0);
  // 143 is 128 + 15, SIGTERM's number.
  EXPECT_EQ(cli_wait_status(sweep), 143);
  const folder_count left = folders_in(folder.path / "out");
  // Shows that the signal landed before the plan was done. A sweep that had run to its end would
  // have no partial folders either, and the next check would mean nothing.
  EXPECT_LT(left.finished, 6);
  EXPECT_EQ(left.partial, 0) << "a stopped sweep clears what it did not finish";
  // --jobs is left out on purpose of the comparison: the table has to be the same whatever number
  // of worlds ran at once.
  cli_result resumed = cli_run(folder.path, {"sweep", "p.plan", "--resume"});
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(cli_file_text(folder.path / "out" / "runs.csv"), straight);
}

TEST(CliSweep, TasksOfASplitPlanSummarizeToTheStraightTable) {
  const std::string straight = straight_table(six_runs);
  temp_directory folder;
  text_write(folder.path / "p.plan", six_runs);
  cli_result first = cli_run(folder.path, {"sweep", "p.plan", "--task", "0", "--tasks", "2"});
  ASSERT_EQ(first.status, 0) << first.err;
  // Task 0 of 2 makes runs 0, 2 and 4 only.
  for (int run = 0; run < 6; ++run) {
    // A run belongs to the task equal to its number modulo the task count, so runs 1, 3 and 5 must
    // be absent here. Putting "run-000" before the number gives the four-digit name only for runs
    // below 10.
    EXPECT_EQ(fs::exists(folder.path / "out" / ("run-000" + std::to_string(run))), run % 2 == 0)
        << run;
  }
  // The second task takes its number from a Slurm array, as in a job script.
  setenv("SLURM_ARRAY_TASK_ID", "1", 1);
  cli_result second = cli_run(folder.path, {"sweep", "p.plan", "--tasks", "2", "--quiet"});
  // The environment belongs to the whole test process, so the variable is removed straight after
  // the call. Left set, it would hand a task number to later sweeps.
  unsetenv("SLURM_ARRAY_TASK_ID");
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.err, "");
  // Summarizing after both tasks gathers their runs into one table. Equality with the straight
  // table shows that splitting the plan changes neither a run nor its number.
  cli_result summary = cli_run(folder.path, {"sweep", "p.plan", "--summarize"});
  ASSERT_EQ(summary.status, 0) << summary.err;
  EXPECT_NE(summary.err.find("6 of 6 runs"), std::string::npos) << summary.err;
  EXPECT_EQ(cli_file_text(folder.path / "out" / "runs.csv"), straight);
}

TEST(CliSweep, EveryRunWritesWhatRunWritesForItsSeedAndLength) {
  temp_directory folder;
  // The two seeds end at 4294967294 + 2 - 1 = 4294967295, the highest a plan accepts. The interval
  // of 40 doesn't divide 100, so the end of the run falls between two regular statistics rows.
  text_write(folder.path / "p.plan",
             "first_seed = 4294967294\ncount = 2\ncycles = 100\nstats_every = 40\n"
             "outputs = [\"xml\", \"stats\", \"save\", \"land\", \"weather\", \"brains\", "
             "\"snapshots\"]\nsnapshot_every = 50\n");
  cli_result sweep = cli_run(folder.path, {"sweep", "p.plan", "--out", "o", "--jobs", "2"});
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  const std::string table = cli_file_text(folder.path / "o" / "runs.csv");
  const std::vector<std::string> rows = cli_lines(table);
  ASSERT_EQ(rows.size(), 3u) << table;
  EXPECT_EQ(rows[0],
            "run,seed,script,cycles,population,females,males,births,deaths,mean_energy,"
            "world_sha256,version");
  // Kept as text, since they serve both as arguments and as the expected fields of the table.
  const char* const seeds[] = {"4294967294", "4294967295"};
  for (int run = 0; run < 2; ++run) {
    temp_directory alone;
    // Each output and interval of the plan has its option here. The file names must be the ones a
    // sweep uses in its run folders, because the loop below looks up the same name on both sides.
    cli_result one = cli_run(alone.path, {"run",         "--seed",
                                          seeds[run],    "--cycles",
                                          "100",         "--stats-every",
                                          "40",          "--save",
                                          "world.vld",   "--xml",
                                          "world.xml",   "--stats",
                                          "stats.csv",   "--dump-land",
                                          "land.bin",    "--dump-weather",
                                          "weather.bin", "--dump-brains",
                                          "brains.bin",  "--snapshot",
                                          "snapshots",   "--snapshot-every",
                                          "50"});
    ASSERT_EQ(one.status, 0) << one.err;
    const fs::path made = folder.path / "o" / ("run-000" + std::to_string(run));
    // The two numbered sheets come from a snapshot every 50 cycles over 100 cycles. Changing
    // either number in the plan changes this list.
    for (const char* file : {"world.vld", "world.xml", "stats.csv", "land.bin", "weather.bin",
                             "brains.bin", "snapshots/map.png", "snapshots/terrain.png",
                             "snapshots/brain.png", "snapshots/meters.png", "snapshots/sheet.png",
                             "snapshots/sheet-050.png", "snapshots/sheet-100.png"}) {
      // The reference file must exist, so that the comparison can't pass on two missing files.
      ASSERT_TRUE(fs::exists(alone.path / file)) << file;
      EXPECT_EQ(cli_file_text(made / file), cli_file_text(alone.path / file)) << run << " " << file;
    }
    // The row's numbers are the statistics' last row and their sums.
    const std::vector<std::string> stats = cli_lines(cli_file_text(alone.path / "stats.csv"));
    ASSERT_GE(stats.size(), 2u);
    // For run 1 the row must begin "1,4294967295,none,100,". The closing comma keeps 100 from
    // matching a longer number.
    EXPECT_EQ(rows[1 + run].rfind(std::to_string(run) + "," + seeds[run] + ",none,100,", 0), 0u)
        << rows[1 + run];
    const std::string run_json = cli_file_text(made / "run.json");
    EXPECT_NE(run_json.find(std::string("\"seed\": ") + seeds[run]), std::string::npos);
    EXPECT_NE(run_json.find("\"version\": "), std::string::npos);
  }
}

TEST(CliSweep, ScriptedRunsAreNumberedSeedFastestAndEqualTheirRuns) {
  temp_directory folder;
  fs::create_directory(folder.path / "scripts");
  fs::copy_file(fs::path(VELDMOOR_SOURCE_DIR) / "examples/wanderer.txt",
                folder.path / "scripts/wanderer.txt");
  fs::copy_file(fs::path(VELDMOOR_SOURCE_DIR) / "examples/day_night.txt",
                folder.path / "scripts/day_night.txt");
  // Paths in a plan are taken from the plan's folder, wherever the sweep is started.
  fs::create_directory(folder.path / "plans");
  // The seeds are listed out of numeric order, so the expected rows also show that the plan's
  // order is kept and not sorted.
  text_write(folder.path / "plans/p.plan",
             "seeds = [8, 3]\ncycles = 150\nout = \"../out\"\n"
             "scripts = [\"../scripts/wanderer.txt\", \"none\", \"../scripts/day_night.txt\"]\n");
  fs::create_directory(folder.path / "elsewhere");
  cli_result sweep =
      cli_run(folder.path / "elsewhere", {"sweep", "../plans/p.plan", "--jobs", "3", "--quiet"});
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  const std::vector<std::string> rows = cli_lines(cli_file_text(folder.path / "out/runs.csv"));
  // A header and 3 scripts times 2 seeds.
  ASSERT_EQ(rows.size(), 7u);
  struct expected_run {
    const char* seed;
    const char* script;  // as the plan writes it, and from the temporary folder
    // Empty for "none"; the single run is then given neither --script nor --trace.
    const char* file;
  };
  // Run number = script index * 2 + seed index. Run 3 is 1 * 2 + 1: the second script, "none",
  // with the second seed, 3.
  const expected_run runs[] = {
      {"8", "../scripts/wanderer.txt", "scripts/wanderer.txt"},
      {"3", "../scripts/wanderer.txt", "scripts/wanderer.txt"},
      {"8", "none", ""},
      {"3", "none", ""},
      {"8", "../scripts/day_night.txt", "scripts/day_night.txt"},
      {"3", "../scripts/day_night.txt", "scripts/day_night.txt"},
  };
  for (int run = 0; run < 6; ++run) {
    // Adds the run number to every failure reported inside the loop, including those without a
    // message of their own.
    SCOPED_TRACE(run);
    const expected_run& e = runs[run];
    // The script column holds the path exactly as the plan spells it, not a resolved one.
    EXPECT_EQ(rows[1 + run].rfind(std::to_string(run) + "," + e.seed + "," + e.script + ",150,", 0),
              0u)
        << rows[1 + run];
    std::vector<std::string> args = {"run",    "--seed",    e.seed,    "--cycles", "150",
                                     "--save", "world.vld", "--stats", "stats.csv"};
    // The script is named through `folder`, because the single run works in another temporary
    // folder that holds no scripts.
    if (e.file[0] != '\0') {
      args.insert(args.end(),
                  {"--script", (folder.path / e.file).string(), "--trace", "trace.txt"});
    }
    temp_directory alone;
    cli_result one = cli_run(alone.path, args);
    ASSERT_EQ(one.status, 0) << one.err;
    const fs::path made = folder.path / "out" / ("run-000" + std::to_string(run));
    EXPECT_EQ(cli_file_text(made / "world.vld"), cli_file_text(alone.path / "world.vld"));
    EXPECT_EQ(cli_file_text(made / "stats.csv"), cli_file_text(alone.path / "stats.csv"));
    // A script's trace keeps one name in every run's folder; no time-stamped log is left.
    EXPECT_EQ(fs::exists(made / "trace.txt"), e.file[0] != '\0');
    if (e.file[0] != '\0') {
      EXPECT_EQ(cli_file_text(made / "trace.txt"), cli_file_text(alone.path / "trace.txt"));
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(made)) {
      EXPECT_NE(entry.path().filename().string().rfind("as_run_", 0), 0u) << entry.path();
    }
  }
  // Scripts change the world: the same seed with and without one ends differently.
  EXPECT_NE(cli_file_text(folder.path / "out/run-0000/world.vld"),
            cli_file_text(folder.path / "out/run-0002/world.vld"));
}

TEST(CliSweep, TheExamplePlanRunsItsScriptsFromItsOwnFolder) {
  temp_directory folder;
  const fs::path examples = fs::path(VELDMOOR_SOURCE_DIR) / "examples";
  fs::create_directory(folder.path / "examples");
  std::string plan = cli_file_text(examples / "four-seeds.plan");
  // The example's keys and scripts as they are, over a shorter length.
  const std::size_t days = plan.find("days = 1");
  // string::replace throws for a position past the end, so a plan without this text has to stop
  // the test first.
  ASSERT_NE(days, std::string::npos);
  // "days = 1" is 8 characters long. It is replaced, not added to, because a plan that sets both
  // days and cycles is refused.
  plan.replace(days, 8, "cycles = 60");
  text_write(folder.path / "examples/four-seeds.plan", plan);
  // Only these two scripts are copied, so a script added to the example plan must be added here as
  // well.
  for (const char* script : {"follow.txt", "high_ground.txt"}) {
    fs::copy_file(examples / script, folder.path / "examples" / script);
  }
  cli_result sweep =
      cli_run(folder.path, {"sweep", "examples/four-seeds.plan", "--jobs", "4", "--quiet"});
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  const std::vector<std::string> rows =
      cli_lines(cli_file_text(folder.path / "examples/four-seeds-out/runs.csv"));
  // A header and 2 scripts times 4 seeds. With the seed moving fastest, the last run is 1 * 4 + 3
  // = 7: the second script with seed 4. Checking the first and last rows pins both ends of the
  // numbering.
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[1].rfind("0,1,follow.txt,60,", 0), 0u) << rows[1];
  EXPECT_EQ(rows[8].rfind("7,4,high_ground.txt,60,", 0), 0u) << rows[8];
  for (const char* file : {"world.vld", "world.xml", "stats.csv", "trace.txt", "run.json"}) {
    EXPECT_TRUE(fs::exists(folder.path / "examples/four-seeds-out/run-0007" / file)) << file;
  }
}

// A script that is missing stops the whole sweep with status 4 before any folder is made. One that
// exists but can't be compiled costs only its own runs, and the sweep ends with status 6.
TEST(CliSweep, ScriptsThatCannotBeUsedStopOrFailTheirRuns) {
  temp_directory folder;
  text_write(folder.path / "absent.plan", "seeds = [1]\ncycles = 5\nscripts = [\"gone.txt\"]\n");
  cli_result absent = cli_run(folder.path, {"sweep", "absent.plan"});
  EXPECT_EQ(absent.status, 4) << absent.err;
  EXPECT_NE(absent.err.find("gone.txt': cannot open: No such file or directory"), std::string::npos)
      << absent.err;
  // With no `out` key the folder is named after the plan, without its extension and with "-out"
  // added: absent.plan gives absent-out.
  EXPECT_FALSE(fs::exists(folder.path / "absent-out"));

  // A script that does not compile fails each of its runs; the other runs are made.
  text_write(folder.path / "bad.txt", "function(being){ a = 70000 ; }");
  text_write(folder.path / "p.plan",
             "seeds = [1, 2]\ncycles = 5\nscripts = [\"none\", \"bad.txt\"]\nout = \"out\"\n");
  cli_result sweep = cli_run(folder.path, {"sweep", "p.plan"});
  // Two statuses are in play: 6 is the sweep's own for having failed runs, and the 4 in the
  // message is how the single run ended. Run 3 is script index 1 * 2 + seed index 1, so bad.txt
  // with seed 2.
  EXPECT_EQ(sweep.status, 6) << sweep.err;
  EXPECT_NE(sweep.err.find("run-0003 (seed 2, script 'bad.txt') failed: the run ended with "
                           "status 4"),
            std::string::npos)
      << sweep.err;
  EXPECT_NE(sweep.err.find("Number out of range"), std::string::npos) << sweep.err;
  const std::vector<std::string> rows = cli_lines(cli_file_text(folder.path / "out/runs.csv"));
  // The header and runs 0 and 1. Runs 2 and 3 failed, so they leave neither a row nor a finished
  // folder.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].rfind("0,1,none,", 0), 0u);
  EXPECT_EQ(rows[2].rfind("1,2,none,", 0), 0u);
  EXPECT_EQ(folders_in(folder.path / "out").finished, 2);
}

// Rebuilds the expected row from the run's statistics and its saved world, without relying on the
// sweep's own sums or hash.
TEST(CliSweep, SummaryRowMatchesTheStatisticsOfTheRun) {
  temp_directory folder;
  text_write(folder.path / "p.plan", "seeds = [42]\ncycles = 250\n");
  cli_result sweep = cli_run(folder.path, {"sweep", "p.plan", "--quiet"});
  ASSERT_EQ(sweep.status, 0) << sweep.err;
  EXPECT_EQ(sweep.err, "");
  const std::vector<std::string> rows = cli_lines(cli_file_text(folder.path / "p-out/runs.csv"));
  ASSERT_EQ(rows.size(), 2u);
  const std::vector<std::string> stats =
      cli_lines(cli_file_text(folder.path / "p-out/run-0000/stats.csv"));
  std::uint64_t births = 0, deaths = 0;
  std::vector<std::string> last;
  // Starts at 1 to skip the header. Births and deaths are counted per row and have to be added up,
  // while the other figures are states, taken from the last row that `last` still holds after the
  // loop.
  for (std::size_t i = 1; i < stats.size(); ++i) {
    last.clear();
    std::istringstream fields(stats[i]);
    for (std::string field; std::getline(fields, field, ',');) last.push_back(field);
    births += std::stoull(last[9]);
    deaths += std::stoull(last[10]);
  }
  // Fields 0 to 10. A column added to or removed from the statistics fails here, as a reminder
  // that the indexes used in this test must move with it.
  ASSERT_EQ(last.size(), 11u);
  EXPECT_EQ(last[1], "250");
  // Ends in a comma for two reasons: the mean energy is matched whole, and the length of this text
  // is the position where the hash begins.
  const std::string expected_middle = "0,42,none,250," + last[4] + "," + last[5] + "," + last[6] +
                                      "," + std::to_string(births) + "," + std::to_string(deaths) +
                                      "," + last[8] + ",";
  EXPECT_EQ(rows[1].rfind(expected_middle, 0), 0u) << rows[1] << " vs " << expected_middle;
  // The hash is the saved world's, as sha256sum finds it.
  const std::string world = (folder.path / "p-out/run-0000/world.vld").string();
  // The quotes keep the path one shell word even if it contains spaces.
  FILE* pipe = popen(("sha256sum '" + world + "'").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char digest[65] = {};
  // sha256sum prints the 64 hex digits first and the file name after them, so only the digits are
  // read. The zeroed 65th byte ends the string.
  ASSERT_EQ(std::fread(digest, 1, 64, pipe), 64u);
  pclose(pipe);
  // 65 characters are the 64 digits and the comma after them, which shows that the field holds
  // nothing more.
  EXPECT_EQ(rows[1].substr(expected_middle.size(), 65), std::string(digest) + ",") << rows[1];
}

TEST(CliSweep, AFolderThatDoesNotMatchItsRecordIsMadeAgainOnResume) {
  temp_directory folder;
  text_write(folder.path / "p.plan", "seeds = [1, 2]\ncycles = 30\nout = \"out\"\n");
  ASSERT_EQ(cli_run(folder.path, {"sweep", "p.plan"}).status, 0);
  const std::string straight = cli_file_text(folder.path / "out/runs.csv");
  const fs::path world = folder.path / "out/run-0001/world.vld";
  const std::string saved = cli_file_text(world);
  // Cuts only the world file of run 1 in half. The folder keeps its finished name and its other
  // files, so a check by name alone would still accept it.
  text_write(world, saved.substr(0, saved.size() / 2));

  cli_result summary = cli_run(folder.path, {"sweep", "p.plan", "--summarize"});
  // A damaged run isn't an error for --summarize: it is named in a message, its row is dropped,
  // and the header and run 0 remain.
  EXPECT_EQ(summary.status, 0);
  EXPECT_NE(summary.err.find("run-0001' is left out of runs.csv: world.vld does not match"),
            std::string::npos)
      << summary.err;
  EXPECT_EQ(cli_lines(cli_file_text(folder.path / "out/runs.csv")).size(), 2u);

  cli_result resumed = cli_run(folder.path, {"sweep", "p.plan", "--resume"});
  ASSERT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_NE(resumed.err.find("run-0001' is incomplete"), std::string::npos) << resumed.err;
  // The run is made again from the same seed, so the world must come back with the very bytes it
  // had before the cut.
  EXPECT_EQ(cli_file_text(world), saved);
  EXPECT_EQ(cli_file_text(folder.path / "out/runs.csv"), straight);
}

// A damaged folder of the same plan is made again on resume, but a sound folder that belongs to
// another plan stops the sweep, so its results aren't overwritten.
TEST(CliSweep, AFolderOfAnotherPlanIsNeverTakenForThisOne) {
  struct changed_plan {
    const char* text;
    const char* message;
  };
  // Each case changes one thing: the second seed, the length or the outputs. In the first, run 0
  // still fits and the mismatch is found at run 1; the others already differ at run 0. The message
  // tells what the folder holds, hence 30 cycles and not the new 31.
  const changed_plan cases[] = {
      {"seeds = [1, 3]\ncycles = 30\nout = \"out\"\n",
       "it holds run 1 with seed 2, script 'none', 30"},
      {"seeds = [1, 2]\ncycles = 31\nout = \"out\"\n",
       "it holds run 0 with seed 1, script 'none', 30"},
      {"seeds = [1, 2]\ncycles = 30\noutputs = [\"save\", \"xml\"]\nout = \"out\"\n",
       "it holds run 0 with seed 1, script 'none', 30 cycles and the files world.vld "
       "stats.csv, not the plan's run"},
  };
  for (const changed_plan& c : cases) {
    temp_directory folder;
    text_write(folder.path / "p.plan", "seeds = [1, 2]\ncycles = 30\nout = \"out\"\n");
    ASSERT_EQ(cli_run(folder.path, {"sweep", "p.plan"}).status, 0);
    const std::string table = cli_file_text(folder.path / "out/runs.csv");
    text_write(folder.path / "p.plan", c.text);
    cli_result resumed = cli_run(folder.path, {"sweep", "p.plan", "--resume"});
    EXPECT_EQ(resumed.status, 2) << c.text;
    EXPECT_NE(resumed.err.find("' belongs to another sweep: " + std::string(c.message)),
              std::string::npos)
        << c.text << "\n"
        << resumed.err;
    // Nothing of the other sweep is touched.
    EXPECT_EQ(cli_file_text(folder.path / "out/runs.csv"), table);
  }
}

// veldmoor-cli with files limited to `bytes`; standard error is returned.
cli_result cli_run_limited(const fs::path& folder, std::vector<std::string> args, rlim_t bytes) {
  temp_directory capture;
  const std::string err_path = (capture.path / "err").string();
  const std::string program = VELDMOOR_CLI_PATH;
  std::vector<char*> argv = cli_argv(program, args);
  pid_t child = fork();
  if (child == 0) {
    // The soft and the hard limit are both set, so an ordinary process can't raise it again.
    const rlimit limit = {bytes, bytes};
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err < 0 || chdir(folder.c_str()) != 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    dup2(err, 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  cli_result result;
  // Waiting comes first; before the child has ended, the captured file may be incomplete.
  result.status = cli_wait_status(child);
  result.err = cli_file_text(err_path);
  return result;
}

TEST(CliSweep, AFailedRunIsReportedAndNeverCounted) {
  temp_directory folder;
  text_write(folder.path / "p.plan", "seeds = [1, 2]\ncycles = 20\nout = \"out\"\n");
  // Room for runs.csv's header, not for a saved world.
  cli_result failed = cli_run_limited(folder.path, {"sweep", "p.plan", "--jobs", "2"}, 1024);
  // Again 6 is for the sweep and 5 for the run inside it, the status of an output that can't be
  // written.
  EXPECT_EQ(failed.status, 6) << failed.err;
  EXPECT_NE(failed.err.find("run-0001 (seed 2) failed: the run ended with status 5"),
            std::string::npos)
      << failed.err;
  // A write past the limit also raises SIGXFSZ, whose default action ends the process. This error
  // text can be reported only if the run outlives that signal.
  EXPECT_NE(failed.err.find("world.vld' (--save): cannot write: File too large"), std::string::npos)
      << failed.err;
  EXPECT_NE(failed.err.find("0 runs made, 2 failed"), std::string::npos) << failed.err;
  const folder_count left = folders_in(folder.path / "out");
  EXPECT_EQ(left.finished, 0);
  EXPECT_EQ(left.partial, 0);
  // Only the header is left: the table is written even when no run succeeded.
  EXPECT_EQ(cli_lines(cli_file_text(folder.path / "out/runs.csv")).size(), 1u);

  // With the limit gone both runs are made, so the failed attempt left nothing behind that blocks
  // a resume.
  cli_result resumed = cli_run(folder.path, {"sweep", "p.plan", "--resume"});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(cli_lines(cli_file_text(folder.path / "out/runs.csv")).size(), 3u);
}

TEST(CliSweep, RefusesABadPlanNamingTheFileAndLine) {
  struct bad_plan {
    const char* text;
    // Only a part of the message, so the rest of the wording may change without breaking the case.
    const char* message;
  };
  // The limits are tried one step outside: 4294967296 is one above the highest seed, and
  // 4294967295 + 2 - 1 reaches the same number through first_seed and count. Lines count from 1,
  // and where two keys clash over days and cycles, the later one's line is named.
  const bad_plan cases[] = {
      {"seeds = [1, 2]\nseed = 3\n", "'p.plan' line 2: unknown key 'seed'"},
      {"seeds = [1, 2, 1]\n", "'p.plan' line 1: seed 1 is listed twice"},
      {"seeds = []\n", "'p.plan' line 1: seeds must be a list of one or more seeds"},
      {"seeds = [-1]\n", "each seed must be a whole number from 0 to 4294967295"},
      {"seeds = [4294967296]\n", "each seed must be a whole number from 0 to 4294967295"},
      {"seeds = [1]\nfirst_seed = 2\ncount = 2\n", "give either seeds = [...] or first_seed"},
      {"first_seed = 4294967295\ncount = 2\n", "'p.plan' line 2: first_seed + count - 1"},
      {"first_seed = 5\n", "the plan needs its seeds"},
      {"days = 1\n", "the plan needs its seeds"},
      {"seeds = [1]\ndays = 1\ncycles = 10\n", "'p.plan' line 3: days and cycles both"},
      {"seeds = [1]\ndays = 1.5\n", "'p.plan' line 2: days must be a whole number"},
      {"seeds = [1]\noutputs = [\"save\", \"pictures\"]\n", "unknown output 'pictures'"},
      {"seeds = [1]\nstats_every = 0\n", "stats_every must be a whole number from 1"},
      {"seeds = [1]\nsnapshot_every = 60\n", "snapshot_every needs \"snapshots\" among"},
      {"seeds = [1]\noutputs = [\"snapshots\"]\nsnapshot_every = 0\n",
       "'p.plan' line 3: snapshot_every must be a whole number from 1"},
      {"seeds = [1]\nout = \"\"\n", "out must be a folder name in quotes"},
      {"seeds = [1\n", "'p.plan' line 1, column"},
      {"seeds = [1]\nscripts = [\"none\", \"none\"]\n", "script 'none' is listed twice"},
  };
  for (const bad_plan& c : cases) {
    temp_directory folder;
    text_write(folder.path / "p.plan", c.text);
    cli_result result = cli_run(folder.path, {"sweep", "p.plan"});
    EXPECT_EQ(result.status, 2) << c.text;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.text << "\n" << result.err;
    // One line of error and no output folder: the plan is refused before anything is made, and
    // only the first problem is reported.
    EXPECT_EQ(cli_lines(result.err).size(), 1u) << result.err;
    EXPECT_FALSE(fs::exists(folder.path / "p-out")) << c.text;
  }
}

TEST(CliSweep, RefusesTasksAndFoldersThatCannotWork) {
  temp_directory folder;
  text_write(folder.path / "p.plan", "seeds = [1]\ncycles = 10\n");
  // A plain file standing where a folder is needed makes "plain-file/out" impossible to create.
  text_write(folder.path / "plain-file", "");
  struct bad_call {
    std::vector<std::string> args;
    // 2 for arguments or a plan that can't be used, 5 for a folder that can't be made or found.
    int status;
    const char* message;
  };
  // Tasks are numbered from 0, so with --tasks 2 only 0 and 1 exist and --task 2 is one past the
  // last. The case with --tasks 0 also passes --task, so that it isn't refused merely for lacking
  // one.
  const bad_call cases[] = {
      {{"sweep", "missing.plan"}, 2, "'missing.plan': no such plan file"},
      {{"sweep", "p.plan", "--tasks", "2"}, 2, "--tasks M needs --task N"},
      {{"sweep", "p.plan", "--task", "1"}, 2, "--task N needs --tasks M"},
      {{"sweep", "p.plan", "--task", "2", "--tasks", "2"}, 2, "task 2 is not one of --tasks 2"},
      {{"sweep", "p.plan", "--tasks", "0", "--task", "0"}, 2, "--tasks"},
      {{"sweep", "p.plan", "--jobs", "0"}, 2, "--jobs"},
      {{"sweep", "p.plan", "--summarize", "--jobs", "2"}, 2, "--summarize only reads"},
      {{"sweep", "p.plan", "--out", "plain-file/out"}, 5, "'plain-file/out': cannot make"},
      {{"sweep", "p.plan", "--summarize", "--out", "nowhere"}, 5, "'nowhere': no such output"},
  };
  for (const bad_call& c : cases) {
    cli_result result = cli_run(folder.path, c.args);
    EXPECT_EQ(result.status, c.status) << c.args.back() << "\n" << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.args.back() << "\n" << result.err;
  }
  EXPECT_FALSE(fs::exists(folder.path / "p-out"));
}

// Counts the processors this process may run on, which can be fewer than the machine has. Child
// processes inherit the same set, so the number holds for the sweeps started here. If the set
// can't be read, 1 is assumed.
std::uint32_t cores_here() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return static_cast<std::uint32_t>(CPU_COUNT(&set));
}

// The pids of a process's children, from /proc; none where the system does not list them.
std::vector<pid_t> children_of(pid_t parent) {
  // The kernel keeps this list per thread, and the thread whose id equals the pid is the main one,
  // so only children started by the main thread appear. If the file is missing, the first read
  // fails and the result is empty.
  std::ifstream list("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                     "/children");
  std::vector<pid_t> pids;
  for (pid_t pid; list >> pid;) pids.push_back(pid);
  return pids;
}

// Gives 0 when the process is gone or has no such line. A live process has at least one thread, so
// callers can tell the two apart.
std::uint32_t threads_of(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // "Threads:" is 8 characters long, and stoul skips the blanks before the number.
    if (line.rfind("Threads:", 0) == 0)
      return static_cast<std::uint32_t>(std::stoul(line.substr(8)));
  }
  return 0;
}

TEST(CliSweep, WorldsAtOnceShareTheCoresBetweenTheirBrainThreads) {
  temp_directory folder;
  // Far more cycles than can matter here: the worlds have to be still running when their threads
  // are counted, and the test ends them itself.
  text_write(folder.path / "p.plan", "seeds = [1, 2, 3]\ncycles = 200000\n");
  // Rounded down but at least 1: 8 cores give 8 / 3 = 2 for each world, and 2 cores give 0, raised
  // to 1. Asking for 64 threads lets this share be the limit that is tested on ordinary machines.
  const std::uint32_t share = std::max<std::uint32_t>(cores_here() / 3, 1);
  pid_t sweep = cli_spawn(folder.path, {"sweep", "p.plan", "--jobs", "3", "--threads", "64"});
  ASSERT_GT(sweep, 0);
  std::vector<pid_t> worlds;
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < give_up && worlds.size() < 3) {
    worlds = children_of(sweep);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The skip returns from the test, so the sweep has to be ended and reaped before it.
  if (worlds.size() < 3) {
    kill(sweep, SIGKILL);
    cli_wait_status(sweep);
    GTEST_SKIP() << "this system does not list a process's children";
  }
  // Each world starts its brain threads before its first cycle.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (pid_t world : worlds) {
    const std::uint32_t threads = threads_of(world);
    EXPECT_GE(threads, 1u);
    // The count from /proc includes the world's main thread, so the share covers that thread and
    // its helpers together.
    EXPECT_LE(threads, share) << "a world of 3 on " << cores_here() << " cores";
  }
  // SIGTERM and not SIGKILL, so the sweep can end in order and clear its unfinished runs.
  kill(sweep, SIGTERM);
  EXPECT_EQ(cli_wait_status(sweep), 143);
}

// Asking for too much is not an error: the sweep lowers the number, says so and still ends with
// status 0.
TEST(CliSweep, JobsBeyondTheCoresAreCappedAndSaidSo) {
  temp_directory folder;
  text_write(folder.path / "p.plan", "seeds = [1]\ncycles = 10\n");
  cli_result result = cli_run(folder.path, {"sweep", "p.plan", "--jobs", "4096"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("--jobs 4096 is more than the"), std::string::npos) << result.err;
  // Asked for more brain threads than the cores hold, each world gets its share and is told.
  cli_result threads =
      cli_run(folder.path, {"sweep", "p.plan", "--out", "t", "--jobs", "2", "--threads", "64"});
  EXPECT_EQ(threads.status, 0) << threads.err;
  // A warning is due only when 64 exceeds the share of each world. On 8 cores the share is 4 and
  // it must appear; on 128 cores it is 64 and nothing is checked.
  if (64 > cores_here() / 2) {
    EXPECT_NE(threads.err.find("--threads 64 for each of 2 worlds at once is more than the"),
              std::string::npos)
        << threads.err;
  }
}

}  // namespace

#endif
