/*
 * Turns the command line into a filled cli_arguments, or into a message and an exit status.
 * Numbers are first collected as text, checked for form and range while CLI11 parses, and
 * converted only after the parse has succeeded. Repeated options are looked for before the parse,
 * so that the message can name the option; conflicts between options are looked for after it, when
 * it is known which were given. The number parser serves both the check and the conversion, so the
 * two agree on what a number is.
 */
#include "cli/arguments.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

#include "cli/exit_status.h"
#include "cli/messages.h"
#include "cli/program_version.h"
#include "cli/run_outputs.h"
#include "cli/sweep_arguments.h"
#include "files/world_file.h"
#include "io/path_quote.h"
#include "io/thread_count.h"
#include "world/world_block.h"

namespace {

// Also the upper bound of --stats-every, whose value is stored in 32 bits like the seed.
constexpr std::uint64_t seed_most = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t count_most = std::numeric_limits<std::uint64_t>::max();

const char* const run_example =
    "Example:\n"
    "  veldmoor-cli run --seed 42 --days 2 --save world.vld --xml world.xml --stats stats.csv\n"
    "  veldmoor-cli run --load world.vld --cycles 600 --save later.vld\n"
    "  veldmoor-cli run --seed 42 --days 1 --script examples/follow.txt --save world.vld\n";

// A validator answers with an empty string to accept and with a message to refuse. Empty names
// have to be refused here because the later checks read an empty path as an option that was not
// given.
CLI::Validator file_name_check() {
  return CLI::Validator(
      [](std::string& text) { return text.empty() ? std::string("needs a file name") : ""; }, "");
}

// The result of the parse is not looked at, since the option's own check has already accepted the
// text. Text that fails would come back as 0.
std::uint64_t whole_number(const std::string& text) {
  std::uint64_t value = 0;
  whole_number_parse(text, 0, count_most, value);
  return value;
}

// The options are bound to these strings by reference, so the struct must outlive the parse. An
// empty string means that the option was not given, which a plain number could not tell apart from
// a given 0.
struct number_texts {
  std::string seed, cycles, days, stats_every, save_every, snapshot_every, bench_beings,
      bench_cycles, threads, bench_threads;
};

// Two outputs into one file would leave only the one written last.
int outputs_distinct(const run_options& run) {
  const std::vector<run_output> outputs = run_outputs_asked(run);
  // Entry k is the normalised path of outputs[k]; the trace check below relies on the two lists
  // matching.
  std::vector<std::filesystem::path> seen;
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    std::error_code ignored;
    seen.push_back(std::filesystem::absolute(outputs[k].path, ignored).lexically_normal());
    // Comparing with the earlier outputs alone covers each pair once, and the message names the
    // earlier one first.
    for (std::size_t i = 0; i < k; ++i) {
      if (seen[i] == seen[k]) {
        message_print(std::string(outputs[i].option) + " and " + outputs[k].option + " both name " +
                      path_quote(outputs[k].path) + "; give each output its own file");
        return -1;
      }
    }
  }
  // the trace is written while the run goes, and an output would replace it at the end
  if (!run.trace.empty()) {
    std::error_code ignored;
    const std::filesystem::path trace =
        std::filesystem::absolute(run.trace, ignored).lexically_normal();
    for (std::size_t k = 0; k < outputs.size(); ++k) {
      if (seen[k] == trace) {
        message_print(std::string(outputs[k].option) + " and --trace both name " +
                      path_quote(run.trace) + "; give each output its own file");
        return -1;
      }
    }
  }
  return 0;
}

// CLI11 would say "At Most 1 required but received 2"; a value given twice is more likely a
// slip than a wish for the later one, so say which option it is.
int options_once(const CLI::App& command, int argc, char** argv) {
  // Holds the names of the value-taking options met so far, without any =value part.
  std::vector<std::string> seen;
  // Begins at 2 because argv[0] is the program and argv[1] the command.
  for (int i = 2; i < argc; ++i) {
    std::string token = argv[i];
    // Only tokens that begin with two dashes can be long options; a bare -- is passed over too.
    if (token.rfind("--", 0) != 0 || token == "--") continue;
    std::size_t equals = token.find('=');
    // Without an equals sign the position is npos and substr gives the whole token, so --seed 1
    // and --seed=1 both yield --seed.
    std::string name = token.substr(0, equals);
    const CLI::Option* option = command.get_option_no_throw(name);
    // An unknown name is left for the parser to report. A flag takes no value, so the token after
    // it must not be skipped.
    if (option == nullptr || option->get_type_size() == 0) continue;  // unknown, or a flag
    for (const std::string& earlier : seen) {
      if (earlier == name) {
        message_print(name + " is given twice; give it once (see veldmoor-cli " +
                      command.get_name() + " --help)");
        return -1;
      }
    }
    seen.push_back(name);
    // Stepping over the value keeps it from being read as an option: in --save --seed the second
    // token is the file name. With --seed=1 the value is in the same token and nothing is skipped.
    if (equals == std::string::npos) ++i;  // its value
  }
  return 0;
}

std::string version_text() {
  return std::string("veldmoor-cli ") + program_version +
         "\nsaved worlds: tagged text, signature " + std::to_string(world_file_signature) +
         ", format version " + std::to_string(world_file_version);
}

}  // namespace

std::uint32_t bench_beings_limit() {
  // Counts the whole slots that fit between the start of the being table and block_first_request,
  // then takes one off. The division drops a slot that would fit only in part.
  return (block_first_request - being_table_offset) / being_slot_bytes - 1;
}

// Accepts decimal digits alone, with both bounds included, and leaves value unchanged when it
// returns false. Empty text, a sign or a leading space fails at the first character.
bool whole_number_parse(const std::string& text, std::uint64_t low, std::uint64_t high,
                        std::uint64_t& value) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  std::uint64_t read = 0;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), read);
  // Both conditions are needed: 12x reads as 12 but stops before the x, while 18446744073709551616
  // is all digits and fails as out of range for 64 bits.
  if (failure != std::errc() || end != text.data() + text.size()) return false;
  if (read < low || read > high) return false;
  value = read;
  return true;
}

// Returns -1 when a run or bench command is ready to be carried out, and otherwise the exit status
// to end with, after the message, help or version has been printed. For sweep the answer is that
// of sweep_arguments_finish.
int cli_arguments_parse(int argc, char** argv, cli_arguments& parsed) {
  // Starting from the defaults means that nothing from an earlier use of parsed remains, and
  // options not given keep their default values.
  parsed = cli_arguments{};
  run_options& run = parsed.run;
  number_texts numbers;

  CLI::App app("Veldmoor: apes on an island, simulated without a window.", "veldmoor-cli");
  // Exactly one command is required, which is what lets the last branch below take bench for
  // granted.
  app.require_subcommand(1);
  app.set_version_flag("--version", version_text(),
                       "print the program's version and the saved-world format it writes");
  app.footer(std::string("Run `veldmoor-cli run --help` for the options of a run.\n\n") +
             run_example);

  CLI::App* run_command = app.add_subcommand(
      "run",
      "Make a world from a seed (or open a saved one), run it for a while and write what was "
      "asked for. Order: new world from the seed; --load; --script; the cycles; the outputs.");
  run_command->footer(
      std::string(
          "Exit status: 0 done; 1 no memory for a world; 2 bad arguments; 3 the "
          "world file was refused; 4 the script was refused; 5 an output could not be written "
          "(nothing is run when an "
          "output's folder is missing); 130 after SIGINT, 143 after SIGTERM (the "
          "cycle under way finishes and the outputs are written first).\n\n") +
      run_example);
  run_command
      ->add_option("--seed", numbers.seed,
                   "32-bit seed of the new world, 0 to 4294967295 (default: taken from "
                   "the clock and printed; 0 with --load, whose world replaces the new one)")
      ->type_name("S")
      ->check(whole_number_check(0, seed_most));
  // The pointer is kept so that, after the parse, its count can tell whether the option was given.
  CLI::Option* cycles =
      run_command
          ->add_option("--cycles", numbers.cycles,
                       "how many cycles to run; one cycle is one minute of world time "
                       "(default: one day, 1440)")
          ->type_name("N")
          ->check(whole_number_check(0, count_most));
  // The bound is divided by the cycles in a day so that the later multiplication into cycles
  // cannot overflow 64 bits.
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
  run_command
      ->add_option("--script", run.script,
                   "load a script after the world: a small program of your own that steers "
                   "every awake being each cycle in place of the built-in behaviour (the "
                   "language is described in docs/scripting.md; examples/ holds a few)")
      ->type_name("FILE")
      ->check(file_name_check());
  CLI::Option* trace =
      run_command
          ->add_option("--trace", run.trace,
                       "write the trace of the script's first run to this file (default: a "
                       "file named as_run_YYMMDDhhmmss.txt in the current folder)")
          ->type_name("FILE")
          ->check(file_name_check());
  run_command->add_option("--save", run.save, "save the world at the end, as tagged text")
      ->type_name("FILE")
      ->check(file_name_check());
  run_command
      ->add_option("--save-every", numbers.save_every,
                   "also save the --save file every N cycles while running (each save "
                   "replaces the last whole), so that a stopped run can go on with --load from "
                   "its last checkpoint and end as the unbroken run would")
      ->type_name("N")
      ->check(whole_number_check(1, count_most));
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
  run_command
      ->add_option("--threads", numbers.threads,
                   "threads for the brain pass, 1 to 64; the results never depend on it "
                   "(default: VELDMOOR_THREADS, else the processor's threads up to 8)")
      ->type_name("N")
      ->check(whole_number_check(1, thread_count_most));
  run_command->add_flag("--quiet", run.quiet,
                        "no progress bar and no summary line at the end (the bar is drawn on "
                        "standard error only when it is a terminal)");

  CLI::App* bench_command = app.add_subcommand(
      "bench",
      "Measure being-cycles per second: whole world cycles over a table of beings filled by "
      "births, by default once with 22 beings and once with 89.");
  bench_command->footer("Example:\n  veldmoor-cli bench --beings 89 --cycles 500\n");
  // The largest accepted number comes from the same function as the number in the help text, so
  // the two cannot drift apart.
  bench_command
      ->add_option("--beings", numbers.bench_beings,
                   "beings at the start, 1 to " + std::to_string(bench_beings_limit()) +
                       " (default: 22, then 89)")
      ->type_name("N")
      ->check(whole_number_check(1, bench_beings_limit()));
  bench_command
      ->add_option("--cycles", numbers.bench_cycles, "cycles to measure each time (default: 200)")
      ->type_name("N")
      ->check(whole_number_check(1, count_most));
  bench_command
      ->add_option("--threads", numbers.bench_threads,
                   "threads for the brain pass, 1 to 64 (default: VELDMOOR_THREADS, else the "
                   "processor's threads up to 8)")
      ->type_name("N")
      ->check(whole_number_check(1, thread_count_most));

  // Like the number texts above, these are handed over before the parse and read after it, so they
  // must stay alive in this function.
  sweep_argument_texts sweep_texts;
  CLI::App* sweep_command = sweep_arguments_add(app, parsed.sweep, sweep_texts);

  // Without this the parser would only say that a command is missing.
  if (argc >= 2 && argv[1][0] != '-' && std::string(argv[1]) != "run" &&
      std::string(argv[1]) != "bench" && std::string(argv[1]) != "sweep") {
    message_print(
        path_quote(argv[1]) +
        " is not a command; the commands are run, bench and sweep (see veldmoor-cli --help)");
    return exit_bad_arguments;
  }
  // Stays null when the first argument is an option, such as --help, or when there is none; the
  // repeat check is then skipped and errors point to the general help.
  const CLI::App* named = nullptr;
  if (argc >= 2 && std::string(argv[1]) == "run") named = run_command;
  if (argc >= 2 && std::string(argv[1]) == "bench") named = bench_command;
  if (argc >= 2 && std::string(argv[1]) == "sweep") named = sweep_command;
  // Has to come before the parse, which would otherwise stop at the repeated option with its own
  // wording.
  if (named != nullptr && options_once(*named, argc, argv) != 0) return exit_bad_arguments;
  try {
    // CLI11 reports help and version requests by throwing types derived from ParseError, so those
    // handlers must stand ahead of the general one or a request for help would end as a bad
    // argument.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForAllHelp& help) {
    return app.exit(help);
  } catch (const CLI::CallForVersion& version) {
    return app.exit(version);
  } catch (const CLI::ParseError& error) {
    std::string text = error.what();
    // Line breaks in the parser's text become spaces, so that the hint about --help follows on the
    // same line.
    for (char& c : text) {
      if (c == '\n') c = ' ';
    }
    const std::string help =
        named == nullptr ? "veldmoor-cli --help" : "veldmoor-cli " + named->get_name() + " --help";
    message_print(text + " (see " + help + ")");
    return exit_bad_arguments;
  }

  // The sweep command has its own finishing step and returns here, so none of the checks below
  // apply to it.
  if (sweep_command->parsed()) {
    parsed.command = command_kind::sweep;
    return sweep_arguments_finish(*sweep_command, parsed.sweep, sweep_texts);
  }
  if (run_command->parsed()) {
    parsed.command = command_kind::run;
    // Both options end up in run.cycles, so with both given the days would silently replace the
    // cycles.
    if (cycles->count() != 0 && days->count() != 0) {
      message_print("--cycles and --days both give the length of the run; give only one");
      return exit_bad_arguments;
    }
    // Testing the text is enough to know whether the option was given, because its check refuses
    // an empty value.
    if (!numbers.stats_every.empty() && run.stats.empty()) {
      message_print("--stats-every needs --stats FILE to write the rows into");
      return exit_bad_arguments;
    }
    // The count is used here because the option is bound straight to run.trace.
    if (trace->count() != 0 && run.script.empty()) {
      message_print("--trace needs --script FILE, whose first run it receives");
      return exit_bad_arguments;
    }
    if (!numbers.save_every.empty() && run.save.empty()) {
      message_print("--save-every needs --save FILE to write the checkpoints into");
      return exit_bad_arguments;
    }
    if (!numbers.save_every.empty()) run.save_every = whole_number(numbers.save_every);
    if (!numbers.snapshot_every.empty() && run.snapshot.empty()) {
      message_print("--snapshot-every needs --snapshot DIR to write the sheets into");
      return exit_bad_arguments;
    }
    if (!numbers.snapshot_every.empty()) run.snapshot_every = whole_number(numbers.snapshot_every);
    if (!numbers.seed.empty()) {
      run.seed = static_cast<std::uint32_t>(whole_number(numbers.seed));
      // Records that a seed was named, so that an explicit --seed 0 can be told from no seed at
      // all.
      run.seed_given = true;
    }
    if (!numbers.cycles.empty()) run.cycles = whole_number(numbers.cycles);
    // For example, --days 2 becomes 2880 cycles. With neither option, the default length set in
    // run_options stays.
    if (!numbers.days.empty()) run.cycles = whole_number(numbers.days) * cycles_per_day;
    if (!numbers.stats_every.empty()) {
      // Narrowing to 32 bits loses nothing, as the option's check has already held the value to
      // that range.
      run.stats_every = static_cast<std::uint32_t>(whole_number(numbers.stats_every));
    }
    if (!numbers.threads.empty()) {
      run.threads = static_cast<std::uint32_t>(whole_number(numbers.threads));
    }
    // Left to the end of the run branch, but still ahead of any work, so a clash of file names is
    // refused before a world is made or a file replaced.
    if (outputs_distinct(run) != 0) return exit_bad_arguments;
  } else {
    parsed.command = command_kind::bench;
    if (!numbers.bench_beings.empty()) {
      parsed.bench.beings = static_cast<std::uint32_t>(whole_number(numbers.bench_beings));
    }
    if (!numbers.bench_cycles.empty()) parsed.bench.cycles = whole_number(numbers.bench_cycles);
    if (!numbers.bench_threads.empty()) {
      parsed.bench.threads = static_cast<std::uint32_t>(whole_number(numbers.bench_threads));
    }
  }
  return -1;
}

// Builds the check that the numeric options share. The bounds are copied into the function because
// the validator is kept by its option and called later, during the parse. An empty answer accepts
// the text; the parsed number is dropped, since the conversion reads the text again afterwards.
CLI::Validator whole_number_check(std::uint64_t low, std::uint64_t high) {
  return CLI::Validator(
      [low, high](std::string& text) {
        std::uint64_t ignored;
        if (whole_number_parse(text, low, high, ignored)) return std::string();
        return path_quote(text) + " is not a whole number from " + std::to_string(low) + " to " +
               std::to_string(high);
      },
      "");
}
