// Writing a run's outputs so that a long run is never lost to one bad path:
//   - before the first cycle every output's path is resolved and checked (its folder exists
//     and takes new files, it is no folder itself), so a typo costs nothing;
//   - at the end every output is composed and staged in a temporary file first; only when all
//     are staged are they moved into place, and pipes, devices and descriptors are written
//     last, since they cannot be taken back. If any fails, no old file is replaced.
#pragma once

#include <string>
#include <vector>

#include "cli/run_outputs.h"

// exit_done when every output can be written; otherwise exit_output_failed after one line
// for each output that cannot, or exit_bad_arguments when two lead to one file (through links).
int outputs_check(const std::vector<run_output>& outputs);

// Writes every output all or nothing; exit_done, or exit_output_failed after one line for each
// failed output and one saying that nothing was replaced. `written` receives the paths put in
// place, in order.
int outputs_write(const std::vector<run_output>& outputs, const run_output_source& source,
                  std::vector<std::string>& written);

// One output on its own, replaced atomically (a checkpoint). 0, or -1 after one line.
std::int32_t output_write_alone(const run_output& output, const run_output_source& source);
