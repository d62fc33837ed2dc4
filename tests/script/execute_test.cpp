/*
 * Runs script texts without a world and pins down the language: results, messages, traces,
 * operators and limits. Nearly every test passes a text through run_once, which loads it into a
 * script_session and runs it, then looks into that session for the trace and the stored values.
 * Tables of texts use a new session per row, because a loaded script is traced on its first run
 * only and messages collect in the session. The last tests also call the operator and brace
 * functions directly.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "script_fixture.h"

namespace {

using messages = std::vector<std::string>;

// Loads the text (spaces and line breaks allowed) and runs it once without a world.
struct run_outcome {
  // 0 when the run ended without an error, -1 when it stopped at one, -2 when no machine was there
  // to run.
  std::int32_t result;
  messages errors;
};

// The session belongs to the caller, who can still read its trace and values afterwards. A failed
// load is recorded with EXPECT, since ASSERT cannot be used in a function that returns a value.
run_outcome run_once(script_session& s, const std::string& text) {
  EXPECT_EQ(s.load(text), 0) << text;
  if (s.machine == nullptr) return {-2, s.errors()};
  const std::int32_t result = s.run();
  return {result, s.errors()};
}

// Loading succeeds, and only the run finds that no entry function ever began. The error is then
// the whole trace.
TEST(ScriptExecute, EmptyCodeRunsNoStatement) {
  script_session s;
  const run_outcome out = run_once(s, "/* nothing but a comment */ \n");
  EXPECT_EQ(out.result, -1);
  EXPECT_EQ(out.errors, (messages{"No being code"}));
  EXPECT_EQ(s.trace(), " [ ERROR : No being code ]\n");
}

TEST(ScriptExecute, EmptyEntryFunctionTracesItsHeaderAndEnd) {
  script_session s;
  const run_outcome out = run_once(s, "function(being){}");
  EXPECT_EQ(out.result, 0);
  EXPECT_TRUE(out.errors.empty());
  EXPECT_EQ(s.trace(), "function( being ){\n  }\n");
  EXPECT_EQ(run_log_depth(s.report.log), 0);
  EXPECT_FALSE(run_log_is_open(s.report.log));
  // A function's name holds the code position of its body as an ordinary value, and run() jumps to
  // that value.
  EXPECT_EQ(s.value("being"), 9);  // the body's first token follows the { at position 8
}

TEST(ScriptExecute, OnlyTheFirstRunIsTraced) {
  script_session s;
  ASSERT_EQ(run_once(s, "function(being){a=1;}").result, 0);
  const std::string first = s.trace();
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(s.trace(), first);
}

// Runs inside the entry function; the trace must match byte for byte.
struct trace_case {
  const char* text;
  const char* trace;
};

// An assignment is traced with the value it stored, not its expression: "5 - 10" shows as -5.
// Conditions show as "( )", and a skipped block as "{ }" on the header's line. The while row tests
// its condition four times, for a = 0, 1, 2 and 3, yet writes its header once. The indent is
// written right after each line break, two spaces per open brace, so a closing brace stands at its
// body's indent and a text without its last } ends in two spaces.
TEST(ScriptExecute, TracesOfTheStatements) {
  const trace_case cases[] = {
      {"function(being){ while(0){ a = 1; } }", "function( being ){\n  while ( ) { }\n  }\n"},
      {"function(being){ if(0){ a = 1; } b = 2; }",
       "function( being ){\n  if ( ) { }\n  b = 2 ;\n  }\n"},
      {"function(being){ a = 0; while(a < 3){ a = a + 1; } }",
       "function( being ){\n  a = 0 ;\n  while ( ) {\n    a = 1 ;\n    a = 2 ;\n    a = 3 ;\n"
       "    }\n  }\n"},
      {"function(f){ a = 1; } function(being){ run(f); b = 2; }",
       "function( being ){\n  run( f ){\n    a = 1 ;\n    }\n  b = 2 ;\n  }\n"},
      {"function(being){ if(1){ if(1){ facing = 5 - 10; } } }",
       "function( being ){\n  if ( ) {\n    if ( ) {\n      facing = -5 ;\n      }\n    }\n  }\n"},
      // nested braces inside a skipped block are counted
      {"function(being){ if(a){ if(1){ b = 1; } c = 2; } d = 3; }",
       "function( being ){\n  if ( ) { }\n  d = 3 ;\n  }\n"},
      // the last } may be missing
      {"function(being){ a = 1;", "function( being ){\n  a = 1 ;\n  "},
      // after the entry function ends, assignments still run
      {"function(being){ } a = 4;", "function( being ){\n  }\na = 4 ;\n"},
      // keywords run before the entry function; a skipped definition writes nothing
      {"if(1){ } function(g){ x = 1; } function(being){ }",
       "if ( ) {\n  }\nfunction( being ){\n  }\n"},
  };
  for (const trace_case& c : cases) {
    script_session s;
    const run_outcome out = run_once(s, c.text);
    EXPECT_EQ(out.result, 0) << c.text;
    EXPECT_TRUE(out.errors.empty()) << c.text << ": " << (out.errors.empty() ? "" : out.errors[0]);
    EXPECT_EQ(s.trace(), c.trace) << c.text;
  }
}

// The error comes two braces deep. Its line is followed by the indent for the next one, four
// spaces, and the depth stays 2 although the log is closed.
TEST(ScriptExecute, AnErrorEndsTheTraceAndKeepsItsDepth) {
  script_session s;
  const run_outcome out = run_once(s, "function(being){ if(1){ a = 1; b = if; } }");
  EXPECT_EQ(out.result, -1);
  EXPECT_EQ(out.errors, (messages{"First value failed"}));
  EXPECT_EQ(
      s.trace(),
      "function( being ){\n  if ( ) {\n    a = 1 ;\n     [ ERROR : First value failed ]\n    ");
  EXPECT_FALSE(run_log_is_open(s.report.log));
  EXPECT_EQ(run_log_depth(s.report.log), 2);
}

// Every text here loads; the errors come from running it. The order of the checks shows in lines
// outside the entry function: "vector_x = 1;" is refused for its name, while "time = 1;" is
// refused for its place and gets "Unknown syntax" only inside the function.
TEST(ScriptExecute, FailuresAndTheirMessages) {
  struct row {
    const char* text;
    messages expected;
  };
  // Two rows reach the limit of sixteen open braces. When f runs itself, the entry function holds
  // one brace and fifteen calls fill the rest, so the sixteenth call fails long before the step
  // budget does. In the row of nested ifs, sixteen are open when the entry function begins; its
  // own brace is the seventeenth, and the failed start adds a second message.
  const row rows[] = {
      {"function(being){ } }", {"Too many }"}},
      {"function(being){ 5 = 1; }", {"Line start incorrect"}},
      {"function(being){ ( }", {"Line start incorrect"}},
      {"vector_x = 1;", {"Output set as input variable"}},
      {"function(being){ random = 1; }", {"Output set as input variable"}},
      {"function(being){ time = 1; }", {"Unknown syntax"}},
      {"function(being){ weather = 1; }", {"Unknown syntax"}},
      {"function(being){ a = b = c; }", {"Unknown syntax"}},
      {"function(being){ a = b 5; }", {"Unknown syntax"}},
      {"function(being){ a = b + c + d; }", {"Wrong end"}},
      {"function(being){ a = (b); }", {"First value failed"}},
      {"function(being){ a = if; }", {"First value failed"}},
      {"function(being){ a = b + while; }", {"Second value failed"}},
      {"function(being){ a 1; }", {"Input variable without equals"}},
      {"function(being){ a + 1; }", {"Input variable without equals"}},
      {"a = 1; function(being){ }", {"Code outside function"}},
      {"time = 1;", {"Code outside function"}},
      {"if 1; function(being){ }", {"if/while not followed by ("}},
      {"function(being){ while 1; }", {"if/while not followed by ("}},
      {"function(5){ }", {"Function isn't variable"}},
      {"function(a + b){ }", {"Non-function applied"}},
      {"run(3);", {"Function isn't variable"}},
      {"function(f){ } function(f){ } function(being){ }", {"Function defined prior"}},
      {"function(being){ run(f); } function(f){ }", {"Function out of range"}},
      {"function(f){ } function(being){ run(f) }", {"Without ;"}},
      {"function(being) a = 1;", {"Without {"}},
      {"function(being){ if(1) a = 1; }", {"Without {"}},
      {"function(biology_area){ }", {"Function setting failed"}},
      {"function(being){ } function(f){ }", {"Code after being"}},
      {"function(being){ if(0){ a = 1; ", {"No } to end of file"}},
      {"function(f){ a = 1;", {"No } to end of file"}},
      {"function(being){ while(1){ } }", {"Code execution too long"}},
      {"function(f){ run(f); } function(being){ run(f); }", {"Maximum braces reached"}},
      {"if(1){if(1){if(1){if(1){if(1){if(1){if(1){if(1){if(1){if(1){if(1){if(1){if(1){if(1){"
       "if(1){if(1){ function(being){ } }}}}}}}}}}}}}}}}",
       {"Maximum braces reached", "Error starting being"}},
      {"if(1){ }", {"No being code"}},
      // a statement cut off by the end of the code reads zeros there
      {"function(being){ a = b", {"Unknown syntax"}},
      {"function(being){ a = b + c", {"Wrong end"}},
      {"function(being){ a = ", {"First value failed"}},
      {"function(being){ a", {"Input variable without equals"}},
      {"function(being){ if(", {"First value failed"}},
      {"function(being", {"Unknown syntax"}},
      {"function(being)", {"Without {"}},
  };
  for (const row& r : rows) {
    script_session s;
    const run_outcome out = run_once(s, r.text);
    EXPECT_EQ(out.result, -1) << r.text;
    // The whole list is compared, so a further message after the first error fails the row as
    // well.
    EXPECT_EQ(out.errors, r.expected) << r.text;
  }
}

// With k = 2045 the run takes 2047 steps and ends normally; with k = 2046 it would need 2048 and
// is stopped with an error.
TEST(ScriptExecute, TheBudgetIsTwoThousandFortySevenSteps) {
  // the header, then k assignments, then the }: k + 2 steps
  for (const int k : {2045, 2046}) {
    std::string text = "function(being){";
    for (int i = 0; i < k; ++i) text += "a=1;";
    text += "}";
    script_session s;
    const run_outcome out = run_once(s, text);
    if (k == 2045) {
      EXPECT_EQ(out.result, 0);
      EXPECT_TRUE(out.errors.empty());
    } else {
      EXPECT_EQ(out.result, -1);
      EXPECT_EQ(out.errors, (messages{"Code execution too long"}));
    }
  }
}

// Each call resumes behind its own semicolon, and functions share the caller's values: n goes from
// 0 to 2 to 4, and m reads 4.
TEST(ScriptExecute, CallsReturnAfterTheirSemicolon) {
  script_session s;
  const run_outcome out = run_once(
      s, "function(twice){ n = n + 2; } function(being){ run(twice); run(twice); m = n; }");
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(s.value("m"), 4);
}

// Names start at 0 in each run. Had the first run's value been kept, the second would store 2.
TEST(ScriptExecute, ValuesDoNotOutliveARun) {
  script_session s;
  ASSERT_EQ(run_once(s, "function(being){ a = a + 1; }").result, 0);
  EXPECT_EQ(s.value("a"), 1);
  EXPECT_EQ(s.run(), 0);
  EXPECT_EQ(s.value("a"), 1);
}

// x and y from the script's arithmetic, since there are no negative literals.
std::int32_t evaluated(const std::string& setup, const std::string& expression) {
  // Runs the setup and the expression in one entry function of a new session, then reads the
  // result back from r.
  script_session s;
  const run_outcome out = run_once(s, "function(being){" + setup + " r = " + expression + "; }");
  EXPECT_EQ(out.result, 0) << expression;
  EXPECT_TRUE(out.errors.empty()) << expression;
  return s.value("r");
}

// The setup gives m = -2, s = -7, e = -8, t = -3, one = -1 and big = 65535 * 32768 = 0x7FFF8000.
// The steps that build min from big wrap on the way, but the last assignment, 1 << 31, decides it:
// INT32_MIN.
TEST(ScriptExecute, OperatorsWrapAndNeverTrap) {
  const std::string negatives =
      "m = 0 - 2; s = 0 - 7; e = 0 - 8; t = 0 - 3; one = 0 - 1; "
      "big = 65535 * 32768; min = big + 32768; min = min * 65535; min = min - big; "
      "min = 1 << 31;";
  struct row {
    const char* expression;
    std::int32_t value;
  };
  // Division and modulo by zero give 0; otherwise the quotient is cut toward zero and the
  // remainder takes the sign of the left side, so -7 / 2 is -3 and -7 % 2 is -1. A negative shift
  // count shifts the other way (8 << -3 is 1), and counts are taken mod 32, so 33 shifts by 1.
  // Right shifts keep the sign. For "min < 1" the difference INT32_MIN - 1 wraps to INT32_MAX,
  // which is positive, so min counts as the greater.
  const row rows[] = {
      {"5 - 10", -5},
      {"7 / 0", 0},
      {"7 % 0", 0},
      {"7 / m", -3},
      {"7 % m", 1},
      {"s / 2", -3},
      {"s % 2", -1},
      {"1 << 3", 8},
      {"8 >> 3", 1},
      {"e >> 1", -4},
      {"8 << t", 1},
      {"1 >> t", 8},
      {"1 << 32", 1},
      {"1 << 33", 2},
      {"e >> 33", -4},
      {"min / one", INT32_MIN},
      {"min % one", 0},
      {"min - 1", INT32_MAX},
      {"big * 4", static_cast<std::int32_t>(0xFFFE0000u)},
      {"min << min", INT32_MIN},  // a count of -2^31 is 0 mod 32
      {"6 & 3", 2},
      {"6 ^ 3", 5},
      {"6 | 3", 7},
      {"3 > 2", 1},
      {"2 > 3", 0},
      {"m < 1", 1},
      {"2 == 2", 1},
      {"2 != 2", 0},
      {"2 && 0", 0},
      {"2 && 3", 1},
      {"0 || 3", 1},
      {"0 || 0", 0},
      {"2 <= 2", 1},
      {"3 <= 2", 0},
      {"2 >= 3", 0},
      {"3 >= 3", 1},
      // the comparisons look at the wrapped difference
      {"min < 1", 0},
      {"min > 1", 1},
  };
  for (const row& r : rows) EXPECT_EQ(evaluated(negatives, r.expression), r.value) << r.expression;
}

// An operator number outside the table makes script_operate return false. INT32_MIN / -1 and its
// remainder, which would overflow in plain C++, must give the wrapped quotient and 0.
TEST(ScriptExecute, OperatorTableDirectly) {
  std::int32_t v = 0;
  EXPECT_FALSE(script_operate(18, 1, 2, v));
  EXPECT_FALSE(script_operate(200, 1, 2, v));
  EXPECT_TRUE(script_operate(operator_divide, INT32_MIN, -1, v));
  EXPECT_EQ(v, INT32_MIN);
  EXPECT_TRUE(script_operate(operator_modulo, INT32_MIN, -1, v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(script_operate(operator_shift_right, -1, INT32_MIN, v));
  EXPECT_EQ(v, -1);
  EXPECT_TRUE(script_operate(operator_times, INT32_MIN, -1, v));
  EXPECT_EQ(v, INT32_MIN);
}

// A refused push must leave the stack as it was: after the seventeenth fails, exactly sixteen pops
// succeed and the next one reports "Too many }".
TEST(ScriptExecute, BraceStackHoldsSixteen) {
  script_session s;
  ASSERT_EQ(s.load("function(being){}"), 0);
  script_reset(*s.machine);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(brace_push(*s.machine, s.report, nullptr, i), 0);
  EXPECT_EQ(brace_push(*s.machine, s.report, nullptr, 16), -1);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(brace_pop(*s.machine, s.report), 0);
  EXPECT_EQ(brace_pop(*s.machine, s.report), -1);
  EXPECT_EQ(s.errors(), (messages{"Maximum braces reached", "Too many }"}));
}

// The jump to 60000 leaves the code before "a = 1" is reached, so a keeps its starting 0 and the
// run still counts as finished.
TEST(ScriptExecute, JumpsOutsideTheCodeEndTheRun) {
  // a value that is no function position still jumps: past the end, the run is over
  script_session s;
  const run_outcome out = run_once(s, "function(being){ f = 60000; run(f); a = 1; }");
  EXPECT_EQ(out.result, 0);
  EXPECT_EQ(s.value("a"), 0);
}

}  // namespace
