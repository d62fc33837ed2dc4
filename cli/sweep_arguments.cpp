/*
 * Declares the sweep subcommand to CLI11 and, after the parse, turns its raw texts into the
 * numbers of sweep_options. The flags, the plan and the output folder land in the options
 * directly; the four numeric options land as strings in sweep_argument_texts, where empty means
 * not given. sweep_arguments_add must run before the parse and sweep_arguments_finish after it, on
 * the same two structs, which must outlive the parse because the parser keeps references to them.
 */
#include "cli/sweep_arguments.h"

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "cli/messages.h"
#include "io/thread_count.h"

namespace {

// The largest value a std::uint32_t holds, so a number within it survives the cast in number_of.
constexpr std::uint64_t task_most = 0xffffffffu;
constexpr std::uint64_t jobs_most = 4096;

// The parse result goes unchecked because the validator on each numeric option has already limited
// its text; call this only on a text the parser accepted.
std::uint32_t number_of(const std::string& text) {
  std::uint64_t value = 0;
  whole_number_parse(text, 0, task_most, value);
  return static_cast<std::uint32_t>(value);
}

}  // namespace

CLI::App* sweep_arguments_add(CLI::App& app, sweep_options& options, sweep_argument_texts& texts) {
  CLI::App* sweep = app.add_subcommand(
      "sweep",
      "Make every run of a plan (seeds x scripts, one length, the outputs wanted), each into its "
      "own numbered folder, and list them in runs.csv. Splits over a Slurm job array or GNU "
      "parallel with --task and --tasks.");
  sweep->footer(
      "Exit status: 0 done; 2 bad arguments or plan; 4 a script cannot be read; 5 the output "
      "folder or runs.csv cannot be "
      "written; 6 a run failed (the others are made); 130 or 143 stopped by SIGINT or SIGTERM "
      "(--resume goes on).\n\n"
      "Example:\n"
      "  veldmoor-cli sweep examples/four-seeds.plan --jobs 4 --out results\n"
      "  veldmoor-cli sweep examples/four-seeds.plan --out results --resume\n"
      "  veldmoor-cli sweep examples/four-seeds.plan --out results --summarize\n"
      "See docs/experiments.md for the plan's keys and for clusters.\n");
  sweep->add_option("PLAN", options.plan, "the plan file (TOML; see docs/experiments.md)")
      ->required()
      ->type_name("PLAN");
  // An empty name is refused because sweep_command reads an empty out as the plan's own, so --out
  // "" would quietly write there. A CLI11 validator accepts by returning an empty string and
  // refuses by returning the message.
  sweep->add_option("--out", options.out, "the output folder, instead of the plan's own out")
      ->type_name("DIR")
      ->check(CLI::Validator(
          [](std::string& text) { return text.empty() ? std::string("needs a folder") : ""; }, ""));
  sweep->add_flag("--resume", options.resume,
                  "keep the runs already finished in the output folder and make the rest");
  sweep->add_flag("--summarize", options.summarize,
                  "make nothing: write runs.csv again from the run folders (after a resume or "
                  "a split sweep)");
  sweep
      ->add_option("--task", texts.task,
                   "make only every M-th run starting at run N (default: SLURM_ARRAY_TASK_ID "
                   "when --tasks is given)")
      ->type_name("N")
      ->check(whole_number_check(0, task_most));
  // The least is 1 because 0 in options.tasks stands for the whole plan, unsplit.
  sweep->add_option("--tasks", texts.tasks, "the number M of tasks the plan is split into")
      ->type_name("M")
      ->check(whole_number_check(1, task_most));
  sweep
      ->add_option("--jobs", texts.jobs,
                   "worlds run at once on this machine, each in its own process (default: 1; "
                   "never more than the cores)")
      ->type_name("J")
      ->check(whole_number_check(1, jobs_most));
  sweep
      ->add_option("--threads", texts.threads,
                   "threads for the brain pass of each world, 1 to 64 (default: VELDMOOR_THREADS, "
                   "else the processor's threads up to 8); fewer when --jobs worlds would "
                   "otherwise take more than the cores")
      ->type_name("N")
      ->check(whole_number_check(1, thread_count_most));
  sweep->add_flag("--quiet", options.quiet, "no progress and no closing line");
  return sweep;
}

int sweep_arguments_finish(CLI::App& command, sweep_options& options,
                           const sweep_argument_texts& texts) {
  (void)command;
  // An option left out keeps its default from sweep_options: jobs stays 1, threads stays 0.
  if (!texts.task.empty()) {
    options.task = number_of(texts.task);
    options.task_given = true;
  }
  if (!texts.tasks.empty()) options.tasks = number_of(texts.tasks);
  if (!texts.jobs.empty()) {
    options.jobs = number_of(texts.jobs);
    options.jobs_given = true;
  }
  if (!texts.threads.empty()) options.threads = number_of(texts.threads);
  // The texts are tested, not the numbers, because --jobs 1 or --task 0 would look the same as the
  // defaults.
  if (options.summarize && (options.resume || !texts.task.empty() || !texts.tasks.empty() ||
                            !texts.jobs.empty() || !texts.threads.empty())) {
    message_print(
        "--summarize only reads the run folders; it takes no --resume, --task, "
        "--tasks, --jobs or --threads");
    return exit_bad_arguments;
  }
  return -1;
}
