/*
 * Decides whether a run's folder holds a finished run and puts new ones in place so that a
 * half-written folder does not pass for a finished one. A run is written under a hidden partial
 * name beside its final one; sweep_partial_finish adds run.json and renames the folder.
 * sweep_folder_check later compares that record with the plan and the files on disk, and both
 * resuming and sweep_summary_write rely on its answer. Partial names carry host and pid, which
 * lets sweep_partial_clear find those whose process has gone.
 */
#include "cli/sweep_folders.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cli/file_sha256.h"
#include "cli/messages.h"
#include "cli/program_version.h"
#include "io/disk_file.h"
#include "io/file_replace.h"
#include "io/path_quote.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t record_limit = 1 << 20;
// The shift is done in std::size_t because 1 << 32 would overflow an int.
constexpr std::size_t stats_limit = std::size_t{1} << 32;
const char* const record_file = "run.json";
const char* const stats_file = "stats.csv";

// One byte of the zeroed buffer is held back, so even a name cut short stays terminated. Making
// and clearing partial folders both use this name and must get the same one.
std::string host_name() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "host";
  // A partial folder's name must stay one name.
  for (char* c = name; *c != '\0'; ++c) {
    if (*c == '/') *c = '_';
  }
  return name;
}

// For a folder run-3 on host node7 with pid 4242 the full partial name is
// ".run-3.part-node7-4242". sweep_partial_clear takes that form apart, so change the two together.
std::string partial_prefix(const std::string& run_folder) {
  return "." + run_folder + ".part-";
}

// On failure problem holds the reason and text is left as it was.
int text_read(const std::string& path, std::size_t limit, std::string& text, std::string& problem) {
  std::vector<std::uint8_t> bytes;
  disk_problem failure;
  if (disk_file_read(path.c_str(), limit, bytes, failure) != 0) {
    problem = disk_problem_text(failure);
    return -1;
  }
  text.assign(bytes.begin(), bytes.end());
  return 0;
}

// Compares what the plan fixes, with the files in order. The program version and the hash of the
// world are left out, so a run made by another version still counts as this run.
bool same_run(const sweep_record& found, const sweep_record& expected) {
  return found.run == expected.run && found.seed == expected.seed &&
         found.script == expected.script && found.cycles == expected.cycles &&
         found.files == expected.files;
}

}  // namespace

// Fills in what the plan alone can tell. sweep_partial_finish adds the version, the values from
// the statistics and the hash.
sweep_record sweep_record_expected(const sweep_plan& plan, const sweep_run& run) {
  sweep_record record;
  record.run = run.number;
  record.seed = run.seed;
  record.script = plan.scripts[run.script];
  record.cycles = plan.cycles;
  for (sweep_output output : plan.outputs) record.files.push_back(sweep_output_file(output));
  return record;
}

// record is set only for a finished run; for a broken or foreign one, problem says why.
run_folder_state sweep_folder_check(const std::string& out, const sweep_plan& plan,
                                    const sweep_run& run, std::size_t total, sweep_record& record,
                                    std::string& problem) {
  const fs::path folder = fs::path(out) / sweep_run_folder(run.number, total);
  std::error_code error;
  if (!fs::exists(folder, error)) return run_folder_state::missing;
  std::string text;
  if (text_read((folder / record_file).string(), record_limit, text, problem) != 0) {
    problem = "run.json: " + problem;
    return run_folder_state::broken;
  }
  sweep_record found;
  if (sweep_record_parse(text, found, problem) != 0) return run_folder_state::broken;
  const sweep_record expected = sweep_record_expected(plan, run);
  // Tested before the files, so that another plan's folder is reported as foreign even when files
  // are missing from it. Called broken, it would be made again under --resume.
  if (!same_run(found, expected)) {
    std::string outputs;
    for (const std::string& file : found.files) outputs += (outputs.empty() ? "" : " ") + file;
    problem = "it holds run " + std::to_string(found.run) + " with seed " +
              std::to_string(found.seed) + ", script " + path_quote(found.script) + ", " +
              std::to_string(found.cycles) + " cycles and the files " +
              (outputs.empty() ? std::string("(none)") : outputs) + ", not the plan's run";
    return run_folder_state::foreign;
  }
  for (const std::string& file : found.files) {
    if (!fs::exists(folder / file, error)) {
      problem = file + " is missing";
      return run_folder_state::broken;
    }
  }
  // Reads the whole saved world each time, so checking a folder takes longer as the save grows.
  if (sweep_plan_wants(plan, sweep_output::save)) {
    std::string hex;
    if (file_sha256((folder / sweep_output_file(sweep_output::save)).string(), hex, problem) != 0) {
      problem = "world.vld: " + problem;
      return run_folder_state::broken;
    }
    if (hex != found.world_sha256) {
      problem = "world.vld does not match the SHA-256 in run.json";
      return run_folder_state::broken;
    }
  }
  record = found;
  return run_folder_state::finished;
}

// Called in the sweep's own process, so the pid in the name is the sweep's, not the child's. The
// folder lies inside out, which lets the later rename stay within one folder. Returns an empty
// string after a message on failure.
std::string sweep_partial_make(const std::string& out, const std::string& run_folder) {
  const fs::path partial =
      fs::path(out) / (partial_prefix(run_folder) + host_name() + "-" + std::to_string(getpid()));
  std::error_code error;
  fs::remove_all(partial, error);
  if (!fs::create_directory(partial, error)) {
    message_print(path_quote(partial.string()) +
                  ": cannot make the run's folder: " + (error ? error.message() : "it exists"));
    return "";
  }
  return partial.string();
}

void sweep_partial_clear(const std::string& out) {
  // Only this host's folders are considered, because a pid from another machine cannot be looked
  // up here.
  const std::string host = ".part-" + host_name() + "-";
  std::error_code error;
  // Collected first and removed after the walk, so the folder being listed does not change under
  // the iterator.
  std::vector<fs::path> stale;
  for (const fs::directory_entry& entry : fs::directory_iterator(out, error)) {
    const std::string name = entry.path().filename().string();
    const std::size_t at = name.rfind(host);
    if (name.rfind(".run-", 0) != 0 || at == std::string::npos) continue;
    const std::string pid = name.substr(at + host.size());
    // What follows the host must be digits alone, and at most 9 of them keep std::stoul from
    // overflowing.
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    if (std::stoul(pid) == static_cast<unsigned long>(getpid())) continue;
    // No /proc entry means that the process has ended. If its pid is in use again, the folder
    // stays for a later sweep to clear.
    if (!fs::exists("/proc/" + pid, error)) stale.push_back(entry.path());
  }
  for (const fs::path& path : stale) fs::remove_all(path, error);
}

// Completes a partial folder and renames it to the run's name. 0, or -1 after a message; either
// way the partial folder is gone afterwards. Each step is skipped once an earlier one has failed.
std::int32_t sweep_partial_finish(const std::string& out, const sweep_plan& plan,
                                  const sweep_run& run, std::size_t total,
                                  const std::string& partial) {
  const fs::path folder = fs::path(out) / sweep_run_folder(run.number, total);
  const fs::path from = partial;
  std::error_code error;
  sweep_record record = sweep_record_expected(plan, run);
  record.version = program_version;
  std::string text, problem;
  int result = 0;
  // Comes first because the record's results are taken from the statistics, which may be removed
  // further down.
  if (text_read((from / stats_file).string(), stats_limit, text, problem) != 0 ||
      sweep_record_from_stats(text, record, problem) != 0) {
    message_print(path_quote((from / stats_file).string()) + ": " + problem);
    result = -1;
  }
  if (result == 0 && sweep_plan_wants(plan, sweep_output::save) &&
      file_sha256((from / sweep_output_file(sweep_output::save)).string(), record.world_sha256,
                  problem) != 0) {
    message_print(path_quote((from / "world.vld").string()) + ": " + problem);
    result = -1;
  }
  if (result == 0 && !sweep_plan_wants(plan, sweep_output::stats)) {
    fs::remove(from / stats_file, error);
  }
  const fs::path messages = from / "messages.txt";
  // A silent run leaves an empty messages file, which is dropped; one with text stays in the
  // folder, though run.json does not list it.
  if (fs::exists(messages, error) && fs::file_size(messages, error) == 0) {
    fs::remove(messages, error);
  }
  // Written after the other files are settled, since sweep_folder_check takes a folder without a
  // readable run.json as broken.
  if (result == 0) {
    const std::string json = sweep_record_json(record);
    disk_problem failure;
    if (disk_file_write((from / record_file).c_str(),
                        reinterpret_cast<const std::uint8_t*>(json.data()), json.size(),
                        failure) != 0) {
      message_print(path_quote((from / record_file).string()) + ": " + disk_problem_text(failure));
      result = -1;
    }
  }
  if (result == 0) {
    // A broken folder of this run is moved aside first; a whole one made meanwhile by
    // another sweep is kept, and this copy dropped.
    if (fs::exists(folder, error)) {
      sweep_record other;
      std::string why;
      if (sweep_folder_check(out, plan, run, total, other, why) != run_folder_state::finished) {
        // Renaming frees the run's name in one step, whereas deleting in place would leave a
        // half-emptied folder under it for a while.
        const fs::path aside = from.string() + "-old";
        fs::rename(folder, aside, error);
        fs::remove_all(aside, error);
      }
    }
    // rename refuses a target folder that has files in it, so two sweeps finishing the same run
    // cannot mix their files.
    if (!fs::exists(folder, error) && std::rename(from.c_str(), folder.c_str()) != 0) {
      message_print(path_quote(folder.string()) + ": cannot rename the finished run into place: " +
                    std::string(std::strerror(errno)));
      result = -1;
    }
    folder_sync(out);
  }
  // After a successful rename there is nothing left under this name; otherwise this drops the
  // failed or surplus copy.
  fs::remove_all(from, error);
  return result;
}

// Goes through every run of the plan, not one task's share. Returns the number of rows, which is 0
// with only the header written when no run is finished, or -1 after a message when the file cannot
// be written.
std::int32_t sweep_summary_write(const std::string& out, const sweep_plan& plan) {
  const std::vector<sweep_run> runs = sweep_runs_list(plan);
  std::string csv = sweep_summary_header();
  std::int32_t rows = 0;
  for (const sweep_run& run : runs) {
    sweep_record record;
    std::string problem;
    run_folder_state state = sweep_folder_check(out, plan, run, runs.size(), record, problem);
    if (state == run_folder_state::finished) {
      csv += sweep_summary_row(record);
      ++rows;
    } else if (state != run_folder_state::missing) {
      message_print(
          path_quote((fs::path(out) / sweep_run_folder(run.number, runs.size())).string()) +
          " is left out of runs.csv: " + problem);
    }
  }
  const std::string path = (fs::path(out) / "runs.csv").string();
  disk_problem failure;
  if (disk_file_write(path.c_str(), reinterpret_cast<const std::uint8_t*>(csv.data()), csv.size(),
                      failure) != 0) {
    message_print(path_quote(path) + ": " + disk_problem_text(failure));
    return -1;
  }
  return rows;
}
