// The output folder of a sweep. A run is made in a partial folder of its own
// (".run-0007.part-HOST-PID"), which no reader ever counts; when every file of the run and
// then its run.json are on the disk, the partial folder is renamed to the run's folder in one
// step. So a run folder is always whole, and whatever a killed sweep leaves is partial.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/sweep_plan.h"
#include "cli/sweep_record.h"
#include "cli/sweep_runs.h"

enum class run_folder_state : std::uint8_t {
  missing,   // no folder: the run is still to be made
  finished,  // a whole run of this plan
  broken,    // a folder whose record or files are missing or do not match each other
  foreign,   // a whole run, but not the one this plan numbers so (another seed, script, length
             // or outputs)
};

// The record a finished run of the plan has, all but its summary and version.
sweep_record sweep_record_expected(const sweep_plan& plan, const sweep_run& run);

// What the run's folder in `out` holds; `record` is filled when finished, `problem` says what
// is wrong when broken or foreign.
run_folder_state sweep_folder_check(const std::string& out, const sweep_plan& plan,
                                    const sweep_run& run, std::size_t total, sweep_record& record,
                                    std::string& problem);

// A new partial folder for the run. "" after one message naming the folder.
std::string sweep_partial_make(const std::string& out, const std::string& run_folder);

// Removes the partial folders that sweeps on this machine left when they ended (those of a
// sweep still running here are kept).
void sweep_partial_clear(const std::string& out);

// Finishes the run in `partial`: reads its statistics into the record, hashes the saved world,
// removes the statistics if the plan did not ask for them, writes run.json and renames the
// folder to the run's own, replacing a broken one. 0, or -1 after one message; the partial
// folder is gone either way.
std::int32_t sweep_partial_finish(const std::string& out, const sweep_plan& plan,
                                  const sweep_run& run, std::size_t total,
                                  const std::string& partial);

// runs.csv in `out` from every finished run folder of the plan, in run order. The count of
// rows, or -1 after one message.
std::int32_t sweep_summary_write(const std::string& out, const sweep_plan& plan);
