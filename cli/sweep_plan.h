// A sweep's plan: the seeds, the scripts (or none), the length and the outputs of every run,
// and the folder they go into. The file is TOML, read by toml++:
//   seeds = [1, 2, 3, 4]            (or first_seed = 1 with count = 4)
//   scripts = ["a.txt", "none"]     (optional; "none" is a run without a script)
//   days = 1                        (or cycles = 1440; one day when neither is given)
//   outputs = ["save", "stats"]     (any of save xml stats snapshots brains land weather)
//   stats_every = 60
//   snapshot_every = 360            (also a sheet every so many cycles; needs "snapshots")
//   out = "four-seeds-out"          (default: the plan's name with -out, beside the plan)
// Paths in a plan are taken from the plan's own folder, so a plan works from any folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a run writes; each has a fixed file name inside the run's folder.
enum class sweep_output : std::uint8_t { save, xml, stats, snapshots, brains, land, weather };

struct sweep_plan {
  std::string path;                  // the plan file, as given
  std::vector<std::uint32_t> seeds;  // distinct, in the plan's order
  std::vector<std::string> scripts;  // as written in the plan; "none" for no script
  std::vector<std::string>
      script_paths;  // the same, from the root via the plan's folder; "" for none
  std::uint64_t cycles = 1440;
  std::vector<sweep_output> outputs;  // distinct, in a fixed order
  std::uint32_t stats_every = 60;
  std::uint64_t snapshot_every = 0;  // 0: the pictures of the end only
  std::string out;                   // the output folder, found from the plan's folder
};

// Reads and checks the plan. 0, or -1 after one message naming the file, the line where one
// is known, and the problem.
std::int32_t sweep_plan_read(const std::string& path, sweep_plan& plan);

// The output's name in a plan, e.g. "save".
const char* sweep_output_name(sweep_output output);

// The file (or folder, for snapshots) the output takes inside a run's folder.
const char* sweep_output_file(sweep_output output);

// Whether the plan asks for the output.
bool sweep_plan_wants(const sweep_plan& plan, sweep_output output);
