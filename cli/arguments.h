// The runner's command line: `run` with its options, or `bench`. Parsing checks every value
// (numbers in range, file names present, outputs distinct) before any world is made, so a
// mistyped option costs nothing.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "cli/sweep_command.h"
#include "land/world_clock.h"

// One cycle is one minute of world time.
constexpr std::uint64_t cycles_per_day = minutes_per_day;

struct run_options {
  std::uint32_t seed = 0;
  bool seed_given = false;  // without --seed the clock picks one, and the run prints it
  std::uint64_t cycles = cycles_per_day;
  std::string load;  // each file name empty when not asked for
  std::string script;
  std::string trace;  // where the first run of the script is traced
  std::string save;
  std::string xml;
  std::string dump_brains;
  std::string dump_land;
  std::string dump_weather;
  std::string stats;
  std::uint32_t stats_every = 60;
  std::uint64_t save_every = 0;      // 0: --save only at the end
  std::string snapshot;              // folder of the pictures of the views; empty for none
  std::uint64_t snapshot_every = 0;  // a sheet every this many cycles; 0 for none
  std::uint32_t threads = 0;         // 0: VELDMOOR_THREADS, or the default
  bool quiet = false;
};

struct bench_options {
  std::uint32_t beings = 0;  // 0: measure the two usual populations, 22 and 89
  std::uint64_t cycles = 200;
  std::uint32_t threads = 0;  // 0: VELDMOOR_THREADS, or the default
};

enum class command_kind { none, run, bench, sweep };

struct cli_arguments {
  command_kind command = command_kind::none;
  run_options run;
  bench_options bench;
  sweep_options sweep;
};

// Fills `parsed` from the command line. -1 to go on with the command; otherwise the exit status
// to end with at once: 0 after printing the help, 2 after one line naming the bad argument.
int cli_arguments_parse(int argc, char** argv, cli_arguments& parsed);

// The most beings `bench --beings` accepts: births never fill the last slot of the largest
// being table a world can have.
std::uint32_t bench_beings_limit();

// A whole decimal number from low to high, without sign or spaces; false when the text is not.
bool whole_number_parse(const std::string& text, std::uint64_t low, std::uint64_t high,
                        std::uint64_t& value);

// The option check for whole_number_parse: a refused text is named in quotes with the range.
CLI::Validator whole_number_check(std::uint64_t low, std::uint64_t high);
