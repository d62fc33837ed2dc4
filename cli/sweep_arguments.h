// The `sweep` command's line: the plan file and the options that say which of its runs to
// make, where, and how many at a time.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "cli/sweep_command.h"

struct sweep_argument_texts {
  std::string task, tasks, jobs, threads;
};

// Adds the subcommand to the parser; its values land in `options` and `texts`.
CLI::App* sweep_arguments_add(CLI::App& app, sweep_options& options, sweep_argument_texts& texts);

// After a parse that chose `sweep`: fills the numbers in, checks the options that go together.
// -1 to go on; otherwise the exit status after one message.
int sweep_arguments_finish(CLI::App& command, sweep_options& options,
                           const sweep_argument_texts& texts);
