// `veldmoor-cli sweep PLAN`: every run of a plan (or of one task's share of it), each world in
// a child process of its own running exactly what `veldmoor-cli run` runs, up to --jobs at a
// time, each into its own folder; then runs.csv from every finished run folder. A child ends
// with the sweep, even when the sweep is killed, and a run it did not finish is never counted.
#pragma once

#include <cstdint>
#include <string>

struct sweep_options {
  std::string plan;
  std::string out;         // empty: the plan's own
  bool resume = false;     // keep finished runs and make the rest
  bool summarize = false;  // only write runs.csv from the run folders
  bool task_given = false;
  std::uint32_t task = 0;
  std::uint32_t tasks = 0;  // 0: the whole plan
  std::uint32_t jobs = 1;
  bool jobs_given = false;
  std::uint32_t threads = 0;  // brain-pass threads of each world; 0: VELDMOOR_THREADS or default
  bool quiet = false;
};

// The exit status: 0 when every run asked for is finished; 2 for a bad plan or task; 4 when a
// script cannot be read; 5 when the output folder or runs.csv cannot be written; 6 when a run
// failed (the others are made); 130 or 143 after SIGINT or SIGTERM.
int sweep_command(const sweep_options& options);
