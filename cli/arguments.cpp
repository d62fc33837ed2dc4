#include "cli/arguments.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

#include "cli/exit_status.h"
#include "cli/messages.h"
#include "cli/sweep_arguments.h"

namespace {

constexpr std::uint64_t seed_most = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t count_most = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t bench_beings_most = 1000;  // the world itself decides the real limit

const char* const run_example =
    "Example:\n"
    "  veldmoor-cli run --seed 42 --days 2 --save world.vld --xml world.xml --stats stats.csv\n"
    "  veldmoor-cli run --load world.vld --cycles 600 --save later.vld\n";

CLI::Validator whole_number_check(std::uint64_t low, std::uint64_t high) {
  return CLI::Validator(
      [low, high](std::string& text) {
        std::uint64_t ignored;
        if (whole_number_parse(text, low, high, ignored)) return std::string();
        return message_quote(text) + " is not a whole number from " + std::to_string(low) + " to " +
               std::to_string(high);
      },
      "");
}

CLI::Validator file_name_check() {
  return CLI::Validator(
      [](std::string& text) { return text.empty() ? std::string("needs a file name") : ""; }, "");
}

std::uint64_t whole_number(const std::string& text) {
  std::uint64_t value = 0;
  whole_number_parse(text, 0, count_most, value);
  return value;
}

struct number_texts {
  std::string seed, cycles, days, stats_every, snapshot_every, bench_beings, bench_cycles;
};

// Two outputs into one file would leave only the one written last.
int outputs_distinct(const run_options& run) {
  struct output {
    const char* option;
    const std::string* path;
  };
  const output outputs[] = {{"--save", &run.save},
                            {"--xml", &run.xml},
                            {"--dump-brains", &run.dump_brains},
                            {"--dump-land", &run.dump_land},
                            {"--dump-weather", &run.dump_weather},
                            {"--stats", &run.stats}};
  std::vector<std::filesystem::path> seen;
  std::vector<const char*> seen_option;
  for (const output& o : outputs) {
    if (o.path->empty()) continue;
    std::error_code ignored;
    std::filesystem::path normal = std::filesystem::absolute(*o.path, ignored).lexically_normal();
    for (std::size_t i = 0; i < seen.size(); ++i) {
      if (seen[i] == normal) {
        message_print(std::string(seen_option[i]) + " and " + o.option + " both name " +
                      message_quote(*o.path) + "; give each output its own file");
        return -1;
      }
    }
    seen.push_back(normal);
    seen_option.push_back(o.option);
  }
  return 0;
}

}  // namespace

bool whole_number_parse(const std::string& text, std::uint64_t low, std::uint64_t high,
                        std::uint64_t& value) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  std::uint64_t read = 0;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), read);
  if (failure != std::errc() || end != text.data() + text.size()) return false;
  if (read < low || read > high) return false;
  value = read;
  return true;
}

int cli_arguments_parse(int argc, char** argv, cli_arguments& parsed) {
  parsed = cli_arguments{};
  run_options& run = parsed.run;
  number_texts numbers;

  CLI::App app("Veldmoor: apes on an island, simulated without a window.", "veldmoor-cli");
  app.require_subcommand(1);
  app.footer(std::string("Run `veldmoor-cli run --help` for the options of a run.\n\n") +
             run_example);

  CLI::App* run_command = app.add_subcommand(
      "run",
      "Make a world from a seed (or open a saved one), run it for a while and write what was "
      "asked for. Order: new world from the seed; --load; the cycles; the outputs.");
  run_command->footer(
      std::string("Exit status: 0 done; 1 no memory for a world; 2 bad arguments; 3 the "
                  "world file was refused; 5 an output could not be written.\n\n") +
      run_example);
  run_command
      ->add_option("--seed", numbers.seed,
                   "32-bit seed of the new world, 0 to 4294967295 (default: taken from "
                   "the clock and printed; 0 with --load, whose world replaces the new one)")
      ->type_name("S")
      ->check(whole_number_check(0, seed_most));
  CLI::Option* cycles =
      run_command
          ->add_option("--cycles", numbers.cycles,
                       "how many cycles to run; one cycle is one minute of world time "
                       "(default: one day, 1440)")
          ->type_name("N")
          ->check(whole_number_check(0, count_most));
  CLI::Option* days =
      run_command->add_option("--days", numbers.days, "how many days to run, 1440 cycles each")
          ->type_name("D")
          ->check(whole_number_check(0, count_most / cycles_per_day));
  run_command
      ->add_option("--load", run.load,
                   "open a saved world after making the new one; its island is regrown from "
                   "the file and its brains start empty")
      ->type_name("FILE")
      ->check(file_name_check());
  run_command->add_option("--save", run.save, "save the world at the end, as tagged text")
      ->type_name("FILE")
      ->check(file_name_check());
  run_command->add_option("--xml", run.xml, "write the XML summary of the world at the end")
      ->type_name("FILE")
      ->check(file_name_check());
  run_command
      ->add_option("--dump-brains", run.dump_brains,
                   "raw bytes: each live being's whole brain grid (65536 bytes), in slot order")
      ->type_name("FILE")
      ->check(file_name_check());
  run_command
      ->add_option("--dump-land", run.dump_land,
                   "raw bytes: the 65536 heights of the island, row by row")
      ->type_name("FILE")
      ->check(file_name_check());
  run_command
      ->add_option("--dump-weather", run.dump_weather,
                   "raw bytes: the weather grid's 32769 values, 32-bit little-endian")
      ->type_name("FILE")
      ->check(file_name_check());
  run_command
      ->add_option("--stats", run.stats,
                   "CSV with a header row and one row at the start, every --stats-every "
                   "cycles and at the end: seed, cycle, day, minute, population, females, "
                   "males, awake, mean_energy, births, deaths (births and deaths since "
                   "the previous row; mean_energy in whole energy units)")
      ->type_name("FILE")
      ->check(file_name_check());
  run_command
      ->add_option("--stats-every", numbers.stats_every,
                   "cycles between two statistics rows (default: 60)")
      ->type_name("N")
      ->check(whole_number_check(1, seed_most));
  run_command
      ->add_option("--snapshot", run.snapshot,
                   "write pictures of the four views for the selected being after the last "
                   "cycle into this folder (made when missing): meters.png, brain.png, "
                   "terrain.png, map.png and sheet.png, all four in one picture")
      ->type_name("DIR")
      ->check(file_name_check());
  run_command
      ->add_option("--snapshot-every", numbers.snapshot_every,
                   "also write a sheet every N cycles into the --snapshot folder, as "
                   "sheet-<cycle>.png with the cycle zero-padded so that the names sort")
      ->type_name("N")
      ->check(whole_number_check(1, count_most));
  run_command->add_flag("--quiet", run.quiet,
                        "no progress bar (the bar is drawn on standard error only when it is "
                        "a terminal)");

  CLI::App* bench_command = app.add_subcommand(
      "bench",
      "Measure being-cycles per second: whole world cycles over a table of beings filled by "
      "births, by default once with 22 beings and once with 89.");
  bench_command->footer("Example:\n  veldmoor-cli bench --beings 89 --cycles 500\n");
  bench_command
      ->add_option("--beings", numbers.bench_beings, "beings at the start (default: 22, then 89)")
      ->type_name("N")
      ->check(whole_number_check(1, bench_beings_most));
  bench_command
      ->add_option("--cycles", numbers.bench_cycles, "cycles to measure each time (default: 200)")
      ->type_name("N")
      ->check(whole_number_check(1, count_most));

  sweep_argument_texts sweep_texts;
  CLI::App* sweep_command = sweep_arguments_add(app, parsed.sweep, sweep_texts);

  // Without this the parser would only say that a command is missing.
  if (argc >= 2 && argv[1][0] != '-' && std::string(argv[1]) != "run" &&
      std::string(argv[1]) != "bench" && std::string(argv[1]) != "sweep") {
    message_print(
        message_quote(argv[1]) +
        " is not a command; the commands are run, bench and sweep (see veldmoor-cli --help)");
    return exit_bad_arguments;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& error) {
    std::string text = error.what();
    for (char& c : text) {
      if (c == '\n') c = ' ';
    }
    message_print(text + " (see veldmoor-cli --help)");
    return exit_bad_arguments;
  }

  if (sweep_command->parsed()) {
    parsed.command = command_kind::sweep;
    return sweep_arguments_finish(*sweep_command, parsed.sweep, sweep_texts);
  }
  if (run_command->parsed()) {
    parsed.command = command_kind::run;
    if (cycles->count() != 0 && days->count() != 0) {
      message_print("--cycles and --days both give the length of the run; give only one");
      return exit_bad_arguments;
    }
    if (!numbers.stats_every.empty() && run.stats.empty()) {
      message_print("--stats-every needs --stats FILE to write the rows into");
      return exit_bad_arguments;
    }
    if (!numbers.snapshot_every.empty() && run.snapshot.empty()) {
      message_print("--snapshot-every needs --snapshot DIR to write the sheets into");
      return exit_bad_arguments;
    }
    if (!numbers.snapshot_every.empty()) run.snapshot_every = whole_number(numbers.snapshot_every);
    if (!numbers.seed.empty()) {
      run.seed = static_cast<std::uint32_t>(whole_number(numbers.seed));
      run.seed_given = true;
    }
    if (!numbers.cycles.empty()) run.cycles = whole_number(numbers.cycles);
    if (!numbers.days.empty()) run.cycles = whole_number(numbers.days) * cycles_per_day;
    if (!numbers.stats_every.empty()) {
      run.stats_every = static_cast<std::uint32_t>(whole_number(numbers.stats_every));
    }
    if (outputs_distinct(run) != 0) return exit_bad_arguments;
  } else {
    parsed.command = command_kind::bench;
    if (!numbers.bench_beings.empty()) {
      parsed.bench.beings = static_cast<std::uint32_t>(whole_number(numbers.bench_beings));
    }
    if (!numbers.bench_cycles.empty()) parsed.bench.cycles = whole_number(numbers.bench_cycles);
  }
  return -1;
}
