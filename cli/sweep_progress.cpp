/*
 * Keeps the counts of a sweep's runs and writes them to standard error with an estimate of the
 * time left. sweep_progress_start must come first, as it resets the state and decides whether and
 * how to print. Each ended run then updates the counts, while ticks only refresh the terminal
 * line. line_shown links drawing and wiping, so that a line is cleared only when one is there.
 */
#include "cli/sweep_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Rounds to whole seconds, with 1 s as the least, and drops the seconds from an hour on: 3725
// gives "1 h 2 min".
std::string duration_text(double seconds) {
  long whole = std::lround(std::max(seconds, 1.0));
  if (whole < 60) return std::to_string(whole) + " s";
  if (whole < 3600) {
    return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
  }
  return std::to_string(whole / 3600) + " h " + std::to_string(whole % 3600 / 60) + " min";
}

void line_draw(sweep_progress& progress, const std::vector<double>& running) {
  std::string text = "veldmoor-cli: sweep: " + sweep_progress_text(progress, running);
  // The return to the line's start overwrites the old text, and the escape sequence clears what a
  // longer old line left behind.
  std::fprintf(stderr, "\r%s\033[K", text.c_str());
  std::fflush(stderr);
  progress.line_shown = true;
  progress.last_draw = std::chrono::steady_clock::now();
}

}  // namespace

void sweep_progress_start(sweep_progress& progress, std::size_t total, std::size_t jobs,
                          bool wanted) {
  progress = sweep_progress{};
  progress.wanted = wanted && total != 0;
  progress.terminal = isatty(STDERR_FILENO) != 0;
  progress.total = total;
  // The estimate divides by a number of jobs, so it must not be zero.
  progress.jobs = std::max<std::size_t>(jobs, 1);
}

std::string sweep_progress_text(const sweep_progress& progress,
                                const std::vector<double>& running) {
  const std::size_t ended = progress.done + progress.failed;
  // Unsigned arithmetic: ended and running runs together must not exceed the total, so a run that
  // has ended must be out of `running` before this is called.
  const std::size_t left = progress.total - ended - running.size();
  std::string text = std::to_string(progress.done) + " done, ";
  if (progress.failed != 0) text += std::to_string(progress.failed) + " failed, ";
  text += std::to_string(running.size()) + " running, " + std::to_string(left) + " left";
  if (left + running.size() == 0) return text;
  if (progress.done == 0) return text + ", time left not known until a run ends";
  // Each run is taken to last as long as the mean so far: the running ones for what they
  // still lack, the rest spread over the jobs.
  const double mean = progress.seconds_sum / static_cast<double>(progress.done);
  // With a mean of 20 s, 8 runs left, three jobs and runs at 5, 15 and 30 s, the work is 160 + 15
  // + 5 + 0 = 180 s, or 60 s over three lanes. A run past the mean adds nothing rather than a
  // negative amount.
  double work = static_cast<double>(left) * mean;
  for (double elapsed : running) work += std::max(mean - elapsed, 0.0);
  // Jobs without a run do not shorten the wait: one last run on four jobs still counts as one
  // lane.
  const double lanes =
      static_cast<double>(std::min(progress.jobs, std::max<std::size_t>(left + running.size(), 1)));
  return text + ", about " + duration_text(work / lanes) + " to go";
}

void sweep_progress_run_ended(sweep_progress& progress, double seconds, bool finished,
                              const std::string& what, const std::vector<double>& running) {
  if (finished) {
    progress.done += 1;
    // Failed runs stay out of the sum, since the mean divides by the finished ones alone.
    progress.seconds_sum += seconds;
  } else {
    progress.failed += 1;
  }
  if (!progress.wanted) return;
  if (progress.terminal) {
    line_draw(progress, running);
    // The last run's line is kept: the newline moves past it, and a later wipe finds nothing to
    // clear.
    if (progress.done + progress.failed == progress.total) {
      std::fprintf(stderr, "\n");
      progress.line_shown = false;
    }
    return;
  }
  std::fprintf(stderr, "veldmoor-cli: sweep: %s %s in %s; %s\n", what.c_str(),
               finished ? "finished" : "failed", duration_text(seconds).c_str(),
               sweep_progress_text(progress, running).c_str());
}

void sweep_progress_tick(sweep_progress& progress, const std::vector<double>& running) {
  if (!progress.wanted || !progress.terminal) return;
  auto now = std::chrono::steady_clock::now();
  // The limit holds only while a line is shown, so after a wipe the next tick redraws at once.
  if (progress.line_shown && now - progress.last_draw < std::chrono::milliseconds(100)) return;
  line_draw(progress, running);
}

void sweep_progress_wipe(sweep_progress& progress) {
  if (!progress.line_shown) return;
  std::fprintf(stderr, "\r\033[K");
  progress.line_shown = false;
}
