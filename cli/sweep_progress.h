// The progress of a sweep on standard error: runs done, running and left, and an estimate of
// the time left from the runs finished so far. On a terminal one line redrawn in place; in a
// file or a pipe (a cluster's job log) one line for each run that ends. Nothing when quiet.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

struct sweep_progress {
  bool wanted = false;
  bool terminal = false;
  std::size_t total = 0;  // runs this sweep makes
  std::size_t done = 0;
  std::size_t failed = 0;
  std::size_t jobs = 1;
  double seconds_sum = 0;  // of the runs done in this sweep
  std::chrono::steady_clock::time_point last_draw;
  bool line_shown = false;
};

// Starts the display for `total` runs to make, `jobs` at a time.
void sweep_progress_start(sweep_progress& progress, std::size_t total, std::size_t jobs,
                          bool wanted);

// A run that took `seconds` has ended, finished or failed; `what` names it in the log line.
// `running` holds how long each run still running has run, in seconds.
void sweep_progress_run_ended(sweep_progress& progress, double seconds, bool finished,
                              const std::string& what, const std::vector<double>& running);

// Redraws the terminal line, at most ten times a second.
void sweep_progress_tick(sweep_progress& progress, const std::vector<double>& running);

// Clears the terminal line so that a message can take it.
void sweep_progress_wipe(sweep_progress& progress);

// "5 done, 3 running, 8 left, about 1 min 20 s to go": the state as one text.
std::string sweep_progress_text(const sweep_progress& progress, const std::vector<double>& running);
