/*
 * Makes the runs of a plan in child processes and gathers the finished ones into runs.csv.
 * sweep_command settles the task, scripts, cores and output folder, then sorts this task's runs
 * into kept and to do. Its loop forks a child per run into a partial folder, polls for ended
 * children and hands each successful folder to sweep_partial_finish, which moves it into place. A
 * signal handler only sets stop_signal; the loop reads it, stops starting runs and forwards the
 * signal.
 */
#include "cli/sweep_command.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "beings/brain_workers.h"
#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "cli/file_read.h"
#include "cli/messages.h"
#include "cli/run_command.h"
#include "cli/script_file.h"
#include "cli/sweep_folders.h"
#include "cli/sweep_plan.h"
#include "cli/sweep_progress.h"
#include "cli/sweep_runs.h"
#include "io/disk_file.h"
#include "io/path_quote.h"
#include "io/thread_count.h"

namespace {

namespace fs = std::filesystem;
using steady = std::chrono::steady_clock;

// 0 until a signal arrives, then its number. The type is one that a handler may write while the
// loop reads it.
volatile std::sig_atomic_t stop_signal = 0;

void stop_catch(int signal_number) {
  stop_signal = signal_number;
}

// Called just before the loop, so that a signal during the earlier checks still meets the handling
// the process had before, with no loop there to notice the flag.
void stop_handlers_set() {
  struct sigaction action = {};
  action.sa_handler = stop_catch;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

// The cores this process may run on (a cluster's allocation narrows them).
std::uint32_t cores_available() {
  // The affinity mask comes first because hardware_concurrency may count cores that this process
  // is not allowed to use. The fallback also covers its answer 0, which means unknown, so the
  // result is at least 1 and can be divided by.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<std::uint32_t>(CPU_COUNT(&set));
  }
  unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : hardware;
}

// The name used in messages: the run's folder, then for example "(seed 7)". The script is added
// unless the plan lists it as "none".
std::string run_name(const sweep_plan& plan, const sweep_run& run, std::size_t total) {
  return sweep_run_folder(run.number, total) + " (seed " + std::to_string(run.seed) +
         (plan.scripts[run.script] == "none" ? std::string()
                                             : ", script " + path_quote(plan.scripts[run.script])) +
         ")";
}

// What `veldmoor-cli run` is given for this run, its outputs into `partial`.
run_options run_options_for(const sweep_plan& plan, const sweep_run& run,
                            const std::string& partial, std::uint32_t threads) {
  run_options options;
  options.threads = threads;
  options.seed = run.seed;
  options.seed_given = true;
  options.cycles = plan.cycles;
  options.stats_every = plan.stats_every;
  options.quiet = true;
  // The child works inside the folder, so its files are named from the root.
  std::error_code ignored;
  // Must be worked out in the parent, before run_start changes the child's folder: a relative path
  // resolved after the chdir would point inside the partial folder itself.
  const fs::path folder = fs::absolute(partial, ignored);
  auto file = [&folder](sweep_output output) {
    return (folder / sweep_output_file(output)).string();
  };
  if (sweep_plan_wants(plan, sweep_output::save)) options.save = file(sweep_output::save);
  if (sweep_plan_wants(plan, sweep_output::xml)) options.xml = file(sweep_output::xml);
  if (sweep_plan_wants(plan, sweep_output::brains))
    options.dump_brains = file(sweep_output::brains);
  if (sweep_plan_wants(plan, sweep_output::land)) options.dump_land = file(sweep_output::land);
  if (sweep_plan_wants(plan, sweep_output::weather)) {
    options.dump_weather = file(sweep_output::weather);
  }
  // An empty path means a run without a script, which leaves both script and trace unset.
  if (!plan.script_paths[run.script].empty()) {
    options.script = plan.script_paths[run.script];
    // The trace of the script's first run, under one name in every run's folder.
    options.trace = (folder / "trace.txt").string();
  }
  if (sweep_plan_wants(plan, sweep_output::snapshots)) {
    options.snapshot = file(sweep_output::snapshots);
    options.snapshot_every = plan.snapshot_every;
  }
  // The summary row is read from the statistics, so they are always written; the folder keeps
  // them only when the plan asks.
  options.stats = file(sweep_output::stats);
  return options;
}

// A child process that runs the world as `veldmoor-cli run` would, its messages into the
// partial folder. The pid, or -1.
pid_t run_start(const sweep_plan& plan, const sweep_run& run, const std::string& partial,
                std::uint32_t threads) {
  // Options and paths are built before the fork, while the working folder is still the sweep's
  // own.
  const run_options options = run_options_for(plan, run, partial, threads);
  const std::string messages = (fs::path(partial) / "messages.txt").string();
  // Text still waiting in stdio buffers would be copied by the fork and written a second time when
  // the child flushes.
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child != 0) return child;
  // A sweep killed outright takes its worlds with it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died between fork and prctl, the death signal would not come any more. A changed
  // parent pid shows that case, and the child ends itself.
  if (getppid() != parent) _exit(exit_failed);
  // The handlers inherited from the sweep would only set a flag in the child's copy of
  // stop_signal; the default action lets a forwarded signal end the world.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  int in = open("/dev/null", O_RDONLY);
  // Opened before the chdir because the path may be relative to the sweep's folder.
  int out = open(messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  // The run log of a script lands in the run's folder, as it would in the folder of a run.
  if (in < 0 || out < 0 || chdir(partial.c_str()) != 0) _exit(exit_output_failed);
  dup2(in, STDIN_FILENO);
  // Output and errors share one open file and so one write position, which keeps them from
  // overwriting each other.
  dup2(out, STDOUT_FILENO);
  dup2(out, STDERR_FILENO);
  close(in);
  close(out);
  int status = run_command(options);
  // _exit skips the exit handlers copied from the parent, and also the flushing of stdio, so that
  // is done by hand first.
  std::fflush(nullptr);
  _exit(status);
}

// The failed run's own messages, each under the run's name.
void failure_tell(const std::string& what, const std::string& partial, int raw) {
  // waitpid is called without WUNTRACED, so a child that did not exit was ended by a signal.
  std::string how = WIFEXITED(raw) ? "ended with status " + std::to_string(WEXITSTATUS(raw))
                                   : "was killed by signal " + std::to_string(WTERMSIG(raw));
  message_print(what + " failed: the run " + how);
  std::vector<std::uint8_t> bytes;
  disk_problem problem;
  // Without readable messages the headline above has to do.
  if (disk_file_read((fs::path(partial) / "messages.txt").c_str(), 1 << 20, bytes, problem) != 0) {
    return;
  }
  std::string text(bytes.begin(), bytes.end());
  const std::string own = "veldmoor-cli: ";
  // Walks the lines without adding an empty one at the end: for "a\nb\n" start goes 0, 2, 4, and 4
  // is the size. A line that starts with the program's own prefix loses it before being printed
  // again, indented.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.rfind(own, 0) == 0) line = line.substr(own.size());
    message_print("  " + line);
    start = end + 1;
  }
}

// Which share of the plan this process makes. -1 after a message.
int task_settle(const sweep_options& options, std::uint32_t& task, std::uint32_t& tasks) {
  task = 0;
  tasks = 1;
  const char* array_task = std::getenv("SLURM_ARRAY_TASK_ID");
  if (options.tasks == 0) {
    if (options.task_given) {
      message_print("--task N needs --tasks M, the number of tasks the plan is split into");
      return -1;
    }
    if (array_task != nullptr) {
      message_print(
          "SLURM_ARRAY_TASK_ID is set but --tasks is not, so this task makes every "
          "run of the plan; give --tasks to split it");
    }
    return 0;
  }
  tasks = options.tasks;
  if (options.task_given) {
    task = options.task;
  } else if (array_task != nullptr) {
    std::uint64_t value = 0;
    if (!whole_number_parse(array_task, 0, 0xffffffffu, value)) {
      message_print("SLURM_ARRAY_TASK_ID is " + path_quote(array_task) + ", not a task number");
      return -1;
    }
    task = static_cast<std::uint32_t>(value);
  } else {
    message_print("--tasks M needs --task N (or SLURM_ARRAY_TASK_ID) to say which task this is");
    return -1;
  }
  // Tasks count from 0, so a Slurm array 1-4 with --tasks 4 has its index 4 refused here. tasks is
  // at least 1 at this point, so tasks - 1 cannot wrap.
  if (task >= tasks) {
    message_print("task " + std::to_string(task) + " is not one of --tasks " +
                  std::to_string(tasks) + " (tasks are numbered from 0 to " +
                  std::to_string(tasks - 1) + ")");
    return -1;
  }
  return 0;
}

// A child not yet reaped. run points into the runs list of sweep_command, which must stay
// unchanged while the loop works.
struct running_run {
  pid_t pid;
  const sweep_run* run;
  std::string partial;
  steady::time_point start;
};

// How long each running child has taken so far, in the order of the list, on a clock that does not
// jump when the system time is set.
std::vector<double> running_seconds(const std::vector<running_run>& running) {
  std::vector<double> seconds;
  const steady::time_point now = steady::now();
  for (const running_run& r : running) {
    seconds.push_back(std::chrono::duration<double>(now - r.start).count());
  }
  return seconds;
}

}  // namespace

int sweep_command(const sweep_options& options) {
  sweep_plan plan;
  if (sweep_plan_read(options.plan, plan) != 0) return exit_bad_arguments;
  const std::string out = options.out.empty() ? plan.out : options.out;
  // The size of this full list, not of the task's share, is passed wherever a folder is named, so
  // that tasks sharing an output folder agree on the names.
  const std::vector<sweep_run> runs = sweep_runs_list(plan);

  // Handled before the task and script checks, since no run is made; the output folder must exist
  // already and is not created.
  if (options.summarize) {
    std::error_code error;
    if (!fs::is_directory(out, error)) {
      message_print(path_quote(out) + ": no such output folder; nothing to summarize");
      return exit_output_failed;
    }
    std::int32_t rows = sweep_summary_write(out, plan);
    if (rows < 0) return exit_output_failed;
    if (!options.quiet) {
      message_print(path_quote((fs::path(out) / "runs.csv").string()) + ": " +
                    std::to_string(rows) + " of " + std::to_string(runs.size()) + " runs finished");
    }
    return exit_done;
  }

  std::uint32_t task = 0, tasks = 1;
  if (task_settle(options, task, tasks) != 0) return exit_bad_arguments;
  // A script that cannot be read would fail every run of it: say so before any is made.
  for (const std::string& script : plan.script_paths) {
    std::vector<std::uint8_t> bytes;
    if (!script.empty() && file_read_or_say(script, script_file_limit, bytes) != 0)
      return exit_script_refused;
  }
  std::uint32_t jobs = options.jobs == 0 ? 1 : options.jobs;
  const std::uint32_t cores = cores_available();
  if (jobs > cores) {
    message_print("--jobs " + std::to_string(jobs) + " is more than the " + std::to_string(cores) +
                  " cores this process may use; running " + std::to_string(cores) + " at a time");
    jobs = cores;
  }

  // Each world's brain pass has its own threads: J worlds share the cores between them.
  std::string warning;
  std::uint32_t threads = thread_count_choose(options.threads, std::getenv(thread_count_variable),
                                              brain_threads_default(), warning);
  if (!warning.empty()) message_print(warning);
  // For example, 10 cores and 4 jobs give a share of 2, so a choice of 8 threads drops to 2. jobs
  // is from 1 to cores here.
  const std::uint32_t share = std::max<std::uint32_t>(cores / jobs, 1);
  if (threads > share) {
    // Only a number asked for on the command line earns a message; one from the environment or the
    // default is lowered silently.
    if (options.threads != 0) {
      message_print("--threads " + std::to_string(options.threads) + " for each of " +
                    std::to_string(jobs) + " worlds at once is more than the " +
                    std::to_string(cores) + " cores; each world takes " + std::to_string(share));
    }
    threads = share;
  }

  std::error_code error;
  // The return value is also false for a folder that already exists, so error decides. access then
  // catches an existing folder that cannot be written.
  fs::create_directories(out, error);
  if (error || access(out.c_str(), W_OK | X_OK) != 0) {
    message_print(path_quote(out) + ": cannot make or write the output folder" +
                  (error ? ": " + error.message() : std::string()));
    return exit_output_failed;
  }

  // Which runs to make; a finished one is kept only when asked to resume.
  std::vector<const sweep_run*> todo;
  std::size_t kept = 0;
  for (const sweep_run& run : runs) {
    if (!sweep_run_owned(run, task, tasks)) continue;
    sweep_record record;
    std::string problem;
    const std::string folder = (fs::path(out) / sweep_run_folder(run.number, runs.size())).string();
    switch (sweep_folder_check(out, plan, run, runs.size(), record, problem)) {
      case run_folder_state::missing:
        todo.push_back(&run);
        break;
      case run_folder_state::finished:
        if (!options.resume) {
          message_print(path_quote(folder) +
                        " already holds this run; add --resume to keep finished runs and make "
                        "the rest, or give another --out");
          return exit_bad_arguments;
        }
        ++kept;
        break;
      case run_folder_state::broken:
        if (!options.resume) {
          message_print(path_quote(folder) + " is in the way and incomplete (" + problem +
                        "); add --resume to make this run again, or give another --out");
          return exit_bad_arguments;
        }
        message_print(path_quote(folder) + " is incomplete (" + problem +
                      "); making this run again");
        todo.push_back(&run);
        break;
      // Refused even with --resume, because making the run again would replace another sweep's
      // results.
      case run_folder_state::foreign:
        message_print(path_quote(folder) + " belongs to another sweep: " + problem +
                      "; give this plan another --out");
        return exit_bad_arguments;
    }
  }

  sweep_partial_clear(out);
  stop_handlers_set();
  sweep_progress progress;
  sweep_progress_start(progress, todo.size(), jobs, !options.quiet);
  std::vector<running_run> running;
  std::size_t next = 0;
  bool forwarded = false;
  bool failed = false;
  // Each pass fills the free places, forwards a stop once, then reaps at most one child. It ends
  // when nothing is left to start and nothing runs.
  while (next < todo.size() || !running.empty()) {
    while (stop_signal == 0 && running.size() < jobs && next < todo.size()) {
      const sweep_run& run = *todo[next++];
      const std::string folder = sweep_run_folder(run.number, runs.size());
      std::string partial = sweep_partial_make(out, folder);
      pid_t pid = partial.empty() ? -1 : run_start(plan, run, partial, threads);
      // An empty partial means sweep_partial_make has already printed its message; otherwise the
      // fork failed. next has moved on, so the run is counted as failed and not tried again.
      if (pid < 0) {
        sweep_progress_wipe(progress);
        if (!partial.empty()) {
          message_print(run_name(plan, run, runs.size()) +
                        ": cannot start a process: " + std::strerror(errno));
          fs::remove_all(partial, error);
        }
        failed = true;
        sweep_progress_run_ended(progress, 0, false, run_name(plan, run, runs.size()),
                                 running_seconds(running));
        continue;
      }
      running.push_back({pid, &run, partial, steady::now()});
    }
    // Sent once per sweep. Moving next to the end drops the runs not yet started, so the loop only
    // waits for the children still alive.
    if (stop_signal != 0 && !forwarded) {
      for (const running_run& r : running) kill(r.pid, stop_signal);
      forwarded = true;
      next = todo.size();
    }
    int raw = 0;
    // WNOHANG returns at once, which keeps the progress display moving and a stop noticed; the
    // short sleep below avoids a busy loop. After a child is reaped, the next pass comes without a
    // sleep and refills its place.
    pid_t ended = waitpid(-1, &raw, WNOHANG);
    if (ended <= 0) {
      sweep_progress_tick(progress, running_seconds(running));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    std::size_t at = 0;
    while (at < running.size() && running[at].pid != ended) ++at;
    if (at == running.size()) continue;
    // Copied, because the erase invalidates a reference into the vector.
    const running_run r = running[at];
    running.erase(running.begin() + static_cast<std::ptrdiff_t>(at));
    const double seconds = std::chrono::duration<double>(steady::now() - r.start).count();
    const std::string what = run_name(plan, *r.run, runs.size());
    sweep_progress_wipe(progress);
    if (stop_signal != 0) {
      // Stopped part way: not a run of the plan, whatever it wrote.
      if (!(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)) {
        fs::remove_all(r.partial, error);
        continue;
      }
    }
    bool finished = false;
    // Status 0 is not enough: sweep_partial_finish can still fail, and then the run counts as
    // failed. In the other branch failure_tell must come before the removal, since it reads
    // messages.txt from that folder.
    if (WIFEXITED(raw) && WEXITSTATUS(raw) == 0) {
      finished = sweep_partial_finish(out, plan, *r.run, runs.size(), r.partial) == 0;
    } else {
      failure_tell(what, r.partial, raw);
      fs::remove_all(r.partial, error);
    }
    if (!finished) failed = true;
    sweep_progress_run_ended(progress, seconds, finished, what, running_seconds(running));
  }
  sweep_progress_wipe(progress);

  // Written after failures and stops too, so runs.csv reflects what is finished on disk.
  const std::int32_t rows = sweep_summary_write(out, plan);
  const std::string table = path_quote((fs::path(out) / "runs.csv").string());
  if (stop_signal != 0) {
    message_print(std::string("stopped by ") + (stop_signal == SIGINT ? "SIGINT" : "SIGTERM") +
                  ": " + std::to_string(progress.done) + " runs finished in this sweep; " +
                  "--resume makes the rest");
    // The shell's convention of 128 plus the signal number: 2 for SIGINT, 15 for SIGTERM.
    return stop_signal == SIGINT ? 130 : 143;
  }
  if (rows < 0) return exit_output_failed;
  if (!options.quiet) {
    // With 3 made and 2 kept the text starts "3 runs made, 2 kept from before". The kept count
    // covers this task's share, while rows covers the whole plan.
    std::string text =
        std::to_string(progress.done) + (progress.done == 1 ? " run" : " runs") + " made";
    if (kept != 0) text += ", " + std::to_string(kept) + " kept from before";
    if (progress.failed != 0) text += ", " + std::to_string(progress.failed) + " failed";
    message_print("sweep: " + text + "; " + table + " lists " + std::to_string(rows) + " of " +
                  std::to_string(runs.size()) + " runs");
  }
  return failed ? exit_runs_failed : exit_done;
}
