/*
 * Expands a plan into a flat list of runs, shares that list among tasks by remainder, and names a
 * folder for each run number.
 */
#include "cli/sweep_runs.h"

#include <cstdio>

std::vector<sweep_run> sweep_runs_list(const sweep_plan& plan) {
  std::vector<sweep_run> runs;
  runs.reserve(plan.scripts.size() * plan.seeds.size());
  for (std::size_t script = 0; script < plan.scripts.size(); ++script) {
    for (std::uint32_t seed : plan.seeds) {
      runs.push_back({static_cast<std::uint32_t>(runs.size()), seed, script});
    }
  }
  return runs;
}

bool sweep_run_owned(const sweep_run& run, std::uint32_t task, std::uint32_t tasks) {
  // tasks must not be 0, since the remainder divides by it.
  return run.number % tasks == task;
}

std::string sweep_run_folder(std::uint32_t number, std::size_t total) {
  int digits = 1;
  // Counts the digits of the highest number, total - 1: 10001 runs end at 10000 and need five
  // digits, while 10000 runs end at 9999 and need four.
  for (std::size_t last = total == 0 ? 0 : total - 1; last >= 10; last /= 10) ++digits;
  const int width = digits < 4 ? 4 : digits;
  char name[32];
  std::snprintf(name, sizeof name, "run-%0*u", width, number);
  return name;
}
