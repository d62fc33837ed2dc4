// A run log sink for the programs: each log the engine opens becomes a file.
//   - By default the file takes the log's own time-stamped name ("as_run_%y%m%d%H%M%S.txt"),
//     created (or emptied) in the current folder, or in `folder` when one is given.
//   - With fixed_path set, every log goes to that one path instead (the runner's --trace).
//   - A file that cannot be created leaves the log closed, silently.
#pragma once

#include <cstdio>
#include <string>

#include "core/run_log.h"

struct run_log_file {
  std::string folder;      // empty: the current folder
  std::string fixed_path;  // empty: the log's own name
  std::string path;        // the file of the latest log
  std::FILE* file = nullptr;
};

// The sink that writes into `file`, which must outlive every log opened through it.
run_log_sink run_log_file_sink(run_log_file& file);

// Closes the file if one is still open (the log it belonged to writes nothing more).
void run_log_file_close(run_log_file& file);
