// The runs of a plan, numbered in the plan's order with the seed varying fastest: run
// script * seeds + seed. Each run has a folder in the output folder named by its number,
// zero-padded to one width so that the names sort in run order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/sweep_plan.h"

struct sweep_run {
  std::uint32_t number;
  std::uint32_t seed;
  std::size_t script;  // index into the plan's scripts
};

// Every run of the plan, in run order.
std::vector<sweep_run> sweep_runs_list(const sweep_plan& plan);

// Whether task `task` of `tasks` runs it: every tasks-th run starting at task.
bool sweep_run_owned(const sweep_run& run, std::uint32_t task, std::uint32_t tasks);

// "run-0007": the folder's name inside the output folder, for a plan of `total` runs.
std::string sweep_run_folder(std::uint32_t number, std::size_t total);
