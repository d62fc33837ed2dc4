// What a run writes at its end: one entry per output option that was given, each able to
// compose its bytes from the world as it stands. The list is the one place an output is
// named: parsing checks the entries for clashes, the run checks their paths before the
// first cycle, and cli/output_commit.h writes them all or none.
//
// To add an output: a field in run_options, then one entry in run_outputs_asked with its
// option, its path and its composer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/run_stats.h"
#include "world/simulation.h"

// What the composers read: the run's simulation (whose view buffers the pictures compose
// into; nothing else of it changes) and its statistics.
struct run_output_source {
  simulation* sim;
  const run_stats* stats;
};

struct run_output {
  const char* option;  // "--save"
  std::string path;
  // Fills bytes with the output's content: 0, or -1 with failure set to words such as
  // "cannot compose the saved world: ...".
  std::int32_t (*compose)(const run_output_source& source, std::vector<std::uint8_t>& bytes,
                          std::string& failure);
};

// The outputs the options ask for, in the order they are written.
std::vector<run_output> run_outputs_asked(const run_options& options);

// The world as tagged text (world_save_text); also the checkpoints' content.
std::int32_t output_save(const run_output_source& source, std::vector<std::uint8_t>& bytes,
                         std::string& failure);
