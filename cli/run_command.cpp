#include "cli/run_command.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "cli/engine_errors.h"
#include "cli/exit_status.h"
#include "cli/messages.h"
#include "cli/progress_bar.h"
#include "cli/run_outputs.h"
#include "cli/run_stats.h"
#include "cli/snapshot.h"
#include "files/world_file.h"
#include "io/disk_file.h"
#include "io/run_log_file.h"
#include "world/world_cycle.h"
#include "world/world_open.h"

namespace {

// A saved world holds a few hundred bytes a being; anything near this size is something else.
constexpr std::size_t world_file_limit = 64u << 20;

int world_load(simulation& sim, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  disk_problem problem;
  if (disk_file_read(path.c_str(), world_file_limit, bytes, problem) != 0) {
    message_print(message_quote(path) + ": " + disk_problem_text(problem));
    return -1;
  }
  // An empty vector may have no storage; the loader tells "no bytes" from "no length".
  std::uint8_t none = 0;
  std::uint8_t* start = bytes.empty() ? &none : bytes.data();
  if (world_load_text(sim.w, start, static_cast<std::uint32_t>(bytes.size())) != 0) {
    std::string reasons = engine_errors_take(sim.w.report);
    message_print(
        message_quote(path) + ": the world file was refused: " +
        (reasons.empty() ? "it does not start with a known signature and version" : reasons));
    return -1;
  }
  // The loader filled the clock and the beings; regrow the island and settle the weather.
  world_open(sim, open_mode::saved, 0);
  engine_errors_restart(sim.w.report);
  return 0;
}

int outputs_write(const simulation& sim, const run_options& options, const run_stats& stats) {
  struct output {
    const std::string& path;
    std::int32_t (*write)(const simulation& sim, const std::string& path);
  };
  const output outputs[] = {{options.save, output_save},
                            {options.xml, output_xml},
                            {options.dump_brains, output_brains},
                            {options.dump_land, output_land},
                            {options.dump_weather, output_weather}};
  int status = exit_done;
  // Every output is tried even after one failed, so one bad path loses nothing else.
  for (const output& o : outputs) {
    if (!o.path.empty() && o.write(sim, o.path) != 0) status = exit_output_failed;
  }
  if (!options.stats.empty() && output_text(options.stats, stats.text) != 0) {
    status = exit_output_failed;
  }
  engine_errors_print(sim.w.report);
  return status;
}

}  // namespace

std::uint32_t run_seed_from_clock() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

int run_command(const run_options& options) {
  std::uint32_t seed = options.seed;
  // An opened world replaces the new one whole, so its run owes nothing to a clock seed: take
  // none, and the same command gives the same files every time.
  if (!options.seed_given && options.load.empty()) {
    seed = run_seed_from_clock();
    std::printf("seed %u\n", seed);
    std::fflush(stdout);
  }

  // The run's one world. A run log, once a script opens one, is a time-stamped file in the
  // current folder, as the desktop writes it.
  simulation sim;
  run_log_file log_file;
  run_log_sink_set(sim.w.report.log, run_log_file_sink(log_file));

  if (world_open(sim, open_mode::start, seed) == nullptr) {
    message_print("cannot obtain the memory for a world");
    run_log_sink_set(sim.w.report.log, {});
    return exit_failed;
  }
  engine_errors_restart(sim.w.report);

  int status = exit_done;
  bool pictures_failed = false;
  if (!options.load.empty() && world_load(sim, options.load) != 0) status = exit_world_refused;

  if (status == exit_done) {
    run_stats stats;
    bool counting = !options.stats.empty();
    if (counting) run_stats_start(stats, sim, seed, options.stats_every);
    // The pictures' folder is made before the first cycle, so a bad one costs no run.
    bool pictures = !options.snapshot.empty();
    if (pictures && snapshot_folder_make(options.snapshot) != 0) status = exit_output_failed;
    bool sheets = pictures && options.snapshot_every != 0 && status == exit_done;
    progress_bar_start(options.cycles, !options.quiet);
    for (std::uint64_t cycle = 1; cycle <= options.cycles && status == exit_done; ++cycle) {
      world_step(sim);
      if (counting) run_stats_after_cycle(stats, sim, cycle);
      engine_errors_print(sim.w.report);
      if (sheets && cycle % options.snapshot_every == 0) {
        const std::string name = snapshot_sheet_name(cycle, options.cycles);
        // One failed sheet ends the flip-book, not the run.
        if (snapshot_sheet_write(sim, (std::filesystem::path(options.snapshot) / name).string()) !=
            0) {
          sheets = false;
          pictures_failed = true;
        }
      }
      progress_bar_advance(cycle);
    }
    progress_bar_finish();
    if (status == exit_done) {
      if (counting) run_stats_finish(stats, sim, options.cycles);
      status = outputs_write(sim, options, stats);
      if (pictures && snapshot_write(sim, options.snapshot) != 0) pictures_failed = true;
      if (pictures_failed) status = exit_output_failed;
    }
  }

  world_release(sim);
  // the log closes before its file record goes
  run_log_sink_set(sim.w.report.log, {});
  return status;
}
