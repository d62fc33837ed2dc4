#include "cli/run_command.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "cli/brain_threads.h"
#include "cli/engine_errors.h"
#include "cli/exit_status.h"
#include "cli/interrupt.h"
#include "cli/messages.h"
#include "cli/output_commit.h"
#include "cli/progress_bar.h"
#include "cli/run_outputs.h"
#include "cli/run_stats.h"
#include "cli/run_summary.h"
#include "cli/script_file.h"
#include "cli/snapshot.h"
#include "cli/world_load.h"
#include "io/run_log_file.h"
#include "world/world_cycle.h"
#include "world/world_open.h"

namespace {

// The --save entry of the outputs, which checkpoints write on their own.
const run_output* save_output(const std::vector<run_output>& outputs) {
  for (const run_output& output : outputs) {
    if (output.compose == output_save) return &output;
  }
  return nullptr;
}

// Checks every output before the run; the pictures' folder is made (when missing) once the
// other outputs have passed, so that a refused run leaves no new folder behind.
int run_outputs_prepare(const run_options& options, const std::vector<run_output>& outputs) {
  std::vector<run_output> files, pictures;
  for (const run_output& output : outputs)
    (std::string(output.option) == "--snapshot" ? pictures : files).push_back(output);
  const int checked = outputs_check(files);
  if (checked != exit_done) return checked;
  if (!options.snapshot.empty() && snapshot_folder_make(options.snapshot) != 0)
    return exit_output_failed;
  return outputs_check(pictures);
}

// The run itself over the program's simulation: open, load, cycles, outputs.
int run_world(simulation& sim, const run_options& options, const std::vector<run_output>& outputs,
              std::uint32_t seed) {
  if (world_open(sim, open_mode::start, seed) == nullptr) {
    message_print("cannot obtain the memory for a world");
    return exit_failed;
  }
  engine_errors_restart(sim.w.report);

  // Until the run starts nothing is written, so a signal while a read waits ends it at once.
  interrupt_at_once(true);
  if (!options.load.empty() && world_load_file(sim, options.load) != 0) {
    interrupt_at_once(false);
    world_release(sim);
    return exit_world_refused;
  }
  if (!options.script.empty() && script_load_file(sim, options.script) != 0) {
    interrupt_at_once(false);
    world_release(sim);
    return exit_script_refused;
  }
  interrupt_at_once(false);

  run_stats stats;
  run_stats_start(stats, sim, !options.stats.empty(), seed, options.stats_every);
  const run_output_source source = {&sim, &stats};
  const run_output* checkpoint = options.save_every == 0 ? nullptr : save_output(outputs);

  bool sheets = !options.snapshot.empty() && options.snapshot_every != 0;
  bool sheets_failed = false;

  std::uint64_t done = 0;
  progress_bar_start(options.cycles, !options.quiet);
  // The flag is looked at between cycles only, so an interrupt lets the cycle under way end.
  while (done < options.cycles && interrupt_signal() == 0) {
    world_step(sim);
    done += 1;
    run_stats_after_cycle(stats, sim, done);
    engine_errors_print(sim.w.report);
    if (sheets && done % options.snapshot_every == 0) {
      const std::string name = snapshot_sheet_name(done, options.cycles);
      // One failed sheet ends the flip-book, not the run.
      if (snapshot_sheet_write(sim, (std::filesystem::path(options.snapshot) / name).string()) !=
          0) {
        sheets = false;
        sheets_failed = true;
      }
    }
    if (checkpoint != nullptr && done % options.save_every == 0 && done < options.cycles &&
        output_write_alone(*checkpoint, source) != 0)
      message_print("the checkpoint of cycle " + std::to_string(done) +
                    " was not written; the run goes on");
    progress_bar_advance(done);
  }
  if (done == options.cycles) progress_bar_finish();
  run_stats_finish(stats, sim, done);

  // A signal during the last cycle came too late to cut the run short.
  const int interrupted = done < options.cycles ? interrupt_signal() : 0;
  if (interrupted != 0) {
    progress_bar_wipe();
    message_print(std::string("interrupted by ") + interrupt_name(interrupted) + " after cycle " +
                  std::to_string(done) + " of " + std::to_string(options.cycles) +
                  (outputs.empty() ? std::string() : "; the outputs are of that cycle"));
  }
  std::vector<std::string> written;
  int status = outputs_write(outputs, source, written);
  engine_errors_print(sim.w.report);
  if (!options.quiet) message_print(run_summary_text(sim, done, stats, written));

  world_release(sim);
  if (status == exit_done && sheets_failed) status = exit_output_failed;
  if (status == exit_done && interrupted != 0) status = interrupt_status(interrupted);
  return status;
}

}  // namespace

std::uint32_t run_seed_from_clock() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

int run_command(const run_options& options) {
  // A typo in an output's path must not cost the run: find it before anything is done.
  const std::vector<run_output> outputs = run_outputs_asked(options);
  const int checked = run_outputs_prepare(options, outputs);
  if (checked != exit_done) return checked;

  // Before anything is said, so that whoever saw the first line can count on the handlers.
  interrupt_catch();
  std::uint32_t seed = options.seed;
  // An opened world replaces the new one whole, so its run owes nothing to a clock seed: take
  // none, and the same command gives the same files every time.
  if (!options.seed_given && options.load.empty()) {
    seed = run_seed_from_clock();
    message_print("seed " + std::to_string(seed) + " (from the clock; --seed " +
                  std::to_string(seed) + " runs this world again)");
  }

  // The run's one world. A run log, once a script opens one, is a time-stamped file in the
  // current folder, as the desktop writes it, or the --trace file.
  simulation sim;
  run_log_file log_file;
  log_file.fixed_path = options.trace;
  run_log_sink_set(sim.w.report.log, run_log_file_sink(log_file));
  brain_workers* workers = cli_brain_threads_start(sim, options.threads);
  const int status = run_world(sim, options, outputs, seed);
  cli_brain_threads_stop(sim, workers);
  // the log closes before its file record goes
  run_log_sink_set(sim.w.report.log, {});
  return status;
}
