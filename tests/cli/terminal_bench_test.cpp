// The progress bar appears on a terminal only, and the bench reports its measurements.
#ifdef VELDMOOR_CLI_PATH

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_process.h"
#include "temp_directory.h"

namespace {

TEST(CliTerminal, ProgressBarOnATerminalUnlessQuiet) {
  temp_directory dir;
  // The same command is run three ways, and what differs is only the text on the terminal. It is
  // searched, not compared whole, because the bar and the summary line share it.
  cli_result shown = cli_run_on_terminal(dir.path, {"run", "--seed", "9", "--cycles", "40"});
  EXPECT_EQ(shown.status, 0) << shown.out;
  EXPECT_NE(shown.out.find("100%"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("cycle 40 of 40"), std::string::npos) << shown.out;

  cli_result quiet =
      cli_run_on_terminal(dir.path, {"run", "--seed", "9", "--cycles", "40", "--quiet"});
  EXPECT_EQ(quiet.status, 0) << quiet.out;
  // --quiet silences the summary line as well as the bar, so the text must be exactly empty.
  EXPECT_EQ(quiet.out, "");

  cli_result nothing_to_run =
      cli_run_on_terminal(dir.path, {"run", "--seed", "9", "--cycles", "0"});
  EXPECT_EQ(nothing_to_run.status, 0) << nothing_to_run.out;
  // no bar: the summary line is all that shows
  EXPECT_EQ(nothing_to_run.out.rfind("veldmoor-cli: 0 cycles run, ", 0), 0u) << nothing_to_run.out;
  EXPECT_EQ(cli_lines(nothing_to_run.out).size(), 1u) << nothing_to_run.out;
}

TEST(CliTerminal, MessagesTakeTheBarsLine) {
  temp_directory dir;
  cli_result r = cli_run_on_terminal(dir.path, {"run", "--seed", "9", "--cycles", "10"});
  EXPECT_EQ(r.status, 0);
  // the summary starts on a line of its own after the finished bar
  EXPECT_NE(r.out.find("cycle 10 of 10"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nveldmoor-cli: 10 cycles run"), std::string::npos) << r.out;

  // an output that cannot be written is named before any bar is drawn
  cli_result refused = cli_run_on_terminal(
      dir.path, {"run", "--seed", "9", "--cycles", "10", "--save", "no-folder/w.vld"});
  EXPECT_EQ(refused.status, 5);
  EXPECT_EQ(refused.out.rfind("veldmoor-cli: 'no-folder/w.vld'", 0), 0u) << refused.out;
  // The wording a bar would show at its start, in the same form as the finished bar's count above.
  EXPECT_EQ(refused.out.find("cycle 0 of 10"), std::string::npos) << refused.out;
}

// The lines that open a population's figures; the brain pass's lines follow each.
std::vector<std::string> population_lines(const std::string& out) {
  // The leading space and the colon keep other lines out: "being-cycles per second" has a hyphen
  // after the word. The plural and the singular need separate searches, since " being: " does not
  // occur within " beings: ".
  std::vector<std::string> found;
  for (const std::string& line : cli_lines(out)) {
    if (line.find(" beings: ") != std::string::npos || line.find(" being: ") != std::string::npos)
      found.push_back(line);
  }
  return found;
}

TEST(CliBench, OneLinePerPopulation) {
  temp_directory dir;
  cli_result r = cli_run(dir.path, {"bench", "--beings", "5", "--cycles", "4", "--threads", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Filtered first, because the lines about the brain pass would otherwise upset the count of one
  // line per population.
  std::vector<std::string> lines = population_lines(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out;
  EXPECT_EQ(lines[0].rfind("5 beings: 4 cycles, ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("being-cycles per second"), std::string::npos) << lines[0];
  // These lines belong to the whole output and not to the population's line, so they are looked
  // for in r.out.
  EXPECT_NE(r.out.find("brain pass on 2 threads"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("brain pass, 1 thread: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("x the plain pass"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("views_compose after each cycle: "), std::string::npos) << r.out;

  // one of each in the singular
  cli_result one = cli_run(dir.path, {"bench", "--beings", "1", "--cycles", "1"});
  ASSERT_EQ(one.status, 0) << one.err;
  lines = population_lines(one.out);
  ASSERT_EQ(lines.size(), 1u) << one.out;
  EXPECT_EQ(lines[0].rfind("1 being: 1 cycle, ", 0), 0u) << one.out;

  // Without --beings the bench measures two populations, 22 and then 89 beings, and the order of
  // their lines is part of the check.
  cli_result usual = cli_run(dir.path, {"bench", "--cycles", "2"});
  ASSERT_EQ(usual.status, 0) << usual.err;
  lines = population_lines(usual.out);
  ASSERT_EQ(lines.size(), 2u) << usual.out;
  EXPECT_EQ(lines[0].rfind("22 beings: 2 cycles, ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("89 beings: 2 cycles, ", 0), 0u) << lines[1];
}

TEST(CliBench, ThreadCountOutOfRangeIsRefused) {
  temp_directory dir;
  // 0 is the nearest value below the smallest usable count. It must be refused as a bad argument,
  // with the option named in the message.
  cli_result bad = cli_run(dir.path, {"bench", "--threads", "0"});
  EXPECT_EQ(bad.status, 2) << bad.err;
  EXPECT_NE(bad.err.find("--threads"), std::string::npos) << bad.err;
}

}  // namespace

#endif
