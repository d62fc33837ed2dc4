// The record of one finished run: run.json in the run's folder, written last, so that a folder
// with a record that matches its files holds a whole run. It names the run (number, seed,
// script, cycles, the program's version), lists the files beside it, and carries the run's
// summary row: the last statistics row's population, females, males and mean energy, and the
// births and deaths of the whole run, read from the statistics the run wrote.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sweep_record {
  std::uint32_t run = 0;
  std::uint32_t seed = 0;
  std::string script;  // as written in the plan; "none" for no script
  std::uint64_t cycles = 0;
  std::string version;
  std::vector<std::string> files;  // the outputs inside the folder, in the plan's fixed order
  std::uint64_t population = 0;
  std::uint64_t females = 0;
  std::uint64_t males = 0;
  std::uint64_t births = 0;
  std::uint64_t deaths = 0;
  std::uint64_t mean_energy = 0;
  std::string world_sha256;  // of world.vld; empty when the plan saves no world
};

// The record as JSON text, one field a line.
std::string sweep_record_json(const sweep_record& record);

// Reads run.json text. 0, or -1 with `problem` saying what is wrong.
std::int32_t sweep_record_parse(const std::string& text, sweep_record& record,
                                std::string& problem);

// Fills the summary fields from the statistics CSV a run wrote. 0, or -1 with `problem`.
std::int32_t sweep_record_from_stats(const std::string& csv, sweep_record& record,
                                     std::string& problem);

// The header of runs.csv.
std::string sweep_summary_header();

// One row of runs.csv for the record.
std::string sweep_summary_row(const sweep_record& record);
