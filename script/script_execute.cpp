/*
 * Interprets a machine's byte code by moving one position through it, without recursing for
 * blocks, loops or calls. script_execute gives the tokens at that position to script_statement,
 * which hands keywords and assignments on; these get values through script_evaluate and the
 * machine's reader, and store through its writer. The result says how far to move, or is 0 when
 * the top entry of the shared brace stack decides: a call to enter or leave, or a loop to test
 * again. script_reset has to come before a repeated run, since script_execute starts with the
 * braces, being_started and values it finds.
 */
#include "script/script_execute.h"

#include <cstring>

namespace {

enum script_keyword : std::uint8_t {
  keyword_function = 0,
  keyword_run = 1,
  keyword_while = 2,
  keyword_if = 3,
};

// A call's first data byte before and after the jump into its body.
constexpr std::uint8_t call_waiting = 'f';
// Neither letter is a token kind, so a call cannot be mistaken for a loop, whose saved condition
// begins with a kind.
constexpr std::uint8_t call_entered = 'r';

script_tokens tokens_after(script_tokens t, std::uint32_t k) {
  if (k >= t.size) return {t.bytes, 0};
  return {t.bytes + k, t.size - k};
}

std::int32_t fail(diagnostics& report, const char* text) {
  return report_error(report, text);
}

// There is no bounds check here: callers test the length first or pass an 8-byte call entry.
std::uint32_t word_at(const std::uint8_t* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8);
}

void trace_name(diagnostics& report, const script_machine&, std::int32_t name) {
  run_log_text(report.log, run_log_name(report.log, name));
}

// "}" stands at the depth of the block it closes: the depth falls after it is written.
void trace_block_end(diagnostics& report) {
  run_log_text(report.log, "}");
  run_log_indent(report.log, -1);
  run_log_newline(report.log);
}

std::int32_t shift_right(std::int32_t x, std::int32_t y);

// A negative count turns the direction: left by -3 is right by 3. Counts are taken modulo 32, so
// 33 acts as 1 and -32 as 0. The turned count is already 0 to 31, so the two functions hand over
// at most once.
std::int32_t shift_left(std::int32_t x, std::int32_t y) {
  if (y < 0)
    return shift_right(x, static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(y)) & 31);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) << (y & 31));
}

std::int32_t shift_right(std::int32_t x, std::int32_t y) {
  if (y < 0)
    return shift_left(x, static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(y)) & 31);
  return x >> (y & 31);
}

// Skips the block whose { ends just before t[start]: the bytes up to and including its }.
std::int32_t block_skip(diagnostics& report, script_tokens t, std::uint32_t start) {
  std::uint32_t i = start;
  std::int32_t depth = 1;
  do {
    const std::uint8_t b = script_token_byte(t, i);
    // An index byte may be 123 or 125, the codes of { and }, so it is stepped over together with
    // its kind and not examined.
    i += (b == token_operator || b == token_number || b == token_name) ? 2 : 1;
    if (b == token_block) ++depth;
    if (b == token_block_end) --depth;
    // Bytes past the end read as 0 and still move i, so a missing } ends here instead of looping.
    // A } in the very last byte gives i == t.size and passes.
    if (i > t.size) return fail(report, "No } to end of file");
  } while (depth != 0);
  return static_cast<std::int32_t>(i);
}

std::int32_t keyword_statement(script_machine& machine, diagnostics& report, script_tokens t,
                               std::int32_t position) {
  const std::uint8_t n = script_token_byte(t, 1);
  if (script_token_byte(t, 2) != token_open) return fail(report, "if/while not followed by (");
  std::int32_t v = 0;
  const std::int32_t r = script_evaluate(machine, report, tokens_after(t, 3), token_close, v);
  if (r < 0) return -1;
  // The expression starts at byte 3 and r counts its ), so the next byte is t[r + 3]. For
  // while(x<3){ r is 7: the { is byte 10 and the body begins 11 bytes after position.
  const std::uint32_t after = static_cast<std::uint32_t>(r);
  // A function is kept as the value of its name: the code position of its body, or 0 while
  // undefined. No body lies at 0, since the code starts at 2. The argument must therefore be one
  // name, without an operator.
  if (n == keyword_function || n == keyword_run) {
    if (script_token_byte(t, 3) != token_name) return fail(report, "Function isn't variable");
    if (r != 3) return fail(report, "Non-function applied");
  } else {
    trace_name(report, machine, n);
    run_log_text(report.log, " ( ) {");
    if (v == 0)
      run_log_text(report.log, " }");
    else
      run_log_indent(report.log, 1);
    run_log_newline(report.log);
  }
  if (n == keyword_function && v != 0) return fail(report, "Function defined prior");
  if (n == keyword_run) {
    if (v < 1 || v > 65535) return fail(report, "Function out of range");
    if (script_token_byte(t, 6) != token_end) return fail(report, "Without ;");
    // The run statement is 7 bytes long, so this is the position behind its ;. As the ; lies
    // inside the code, the result is at most 65535 and fits the two bytes it gets.
    const std::uint32_t back = static_cast<std::uint32_t>(position) + 7;
    const std::uint8_t call[8] = {call_waiting,
                                  static_cast<std::uint8_t>(v & 255),
                                  static_cast<std::uint8_t>((v >> 8) & 255),
                                  static_cast<std::uint8_t>(back & 255),
                                  static_cast<std::uint8_t>((back >> 8) & 255),
                                  0,
                                  0,
                                  0};
    if (brace_push(machine, report, call, 0) != 0) return -1;
    run_log_text(report.log, "run( ");
    trace_name(report, machine, script_token_byte(t, 4));
    run_log_text(report.log, " ){");
    run_log_indent(report.log, 1);
    run_log_newline(report.log);
    // the executor makes the jump in this same step
    return 0;
  }
  if (script_token_byte(t, after + 3) != token_block) return fail(report, "Without {");
  const std::int32_t body = position + r + 4;
  if (n == keyword_function) {
    const std::uint8_t name = script_token_byte(t, 4);
    if (machine.writer(machine, report, name, body) != 0)
      return fail(report, "Function setting failed");
    // The entry function is entered where it stands, while others are skipped until a run calls
    // them. It gets a plain brace entry, so its } closes it and execution goes on behind it.
    if (name == machine.entry_name) {
      if (brace_push(machine, report, nullptr, 0) != 0) return fail(report, "Error starting being");
      machine.being_started = 1;
      run_log_text(report.log, "function( being ){");
      run_log_indent(report.log, 1);
      run_log_newline(report.log);
      return 7;
    }
    if (machine.being_started == 1) return fail(report, "Code after being");
    return block_skip(report, t, after + 4);
  }
  if (v == 0) return block_skip(report, t, after + 4);
  if (n == keyword_if) {
    if (brace_push(machine, report, nullptr, 0) != 0) return -1;
  } else {
    // the loop keeps its condition to test it again at its }
    std::uint8_t condition[8];
    // The longest condition takes 7 bytes with its ), so 8 bytes are enough to evaluate it again
    // without returning to the loop's head.
    for (std::uint32_t k = 0; k < 8; ++k) condition[k] = script_token_byte(t, 3 + k);
    if (brace_push(machine, report, condition, body) != 0) return -1;
  }
  return r + 4;
}

std::int32_t assignment_statement(script_machine& machine, diagnostics& report, script_tokens t) {
  const std::uint8_t n = script_token_byte(t, 1);
  if (machine.being_started == 0) return fail(report, "Code outside function");
  if (n <= machine.readonly_limit) return fail(report, "Unknown syntax");
  if (script_token_byte(t, 2) != token_operator || script_token_byte(t, 3) != operator_assign)
    return fail(report, "Input variable without equals");
  std::int32_t v = 0;
  const std::int32_t r = script_evaluate(machine, report, tokens_after(t, 4), token_end, v);
  if (r < 0) return -1;
  if (machine.writer(machine, report, n, v) != 0) return fail(report, "Assign value failed");
  trace_name(report, machine, n);
  run_log_text(report.log, " = ");
  run_log_number(report.log, v);
  run_log_text(report.log, " ;");
  run_log_newline(report.log);
  // Four bytes stand before the expression, and r includes the ;, so x=y+1; gives 7 + 4 = 11.
  return r + 4;
}

}  // namespace

// L is cut to the bytes held. Without a header the result is 0, and script_execute then runs no
// statement.
std::uint32_t script_code_end(const script_machine& machine) {
  if (machine.code.bytes == nullptr || machine.code.length < 2) return 0;
  const std::uint32_t end = word_at(machine.code.bytes);
  return end > machine.code.length ? machine.code.length : end;
}

// A second run without this would find being_started at 1, and defining a function other than the
// entry one would fail.
void script_reset(script_machine& machine) {
  machine.being_started = 0;
  std::memset(machine.brace_stack, 0, sizeof machine.brace_stack);
  machine.brace_depth = 0;
  std::memset(machine.numbers, 0, sizeof machine.numbers);
  const std::uint32_t end = script_code_end(machine);
  // N takes the place of entry 0, so entry i lies at end + 2 * i: with L = 9, number 1 is at
  // position 11. If the table is cut short, the remaining numbers stay 0.
  if (end >= 2 && end + 2 <= machine.code.length) {
    const std::uint32_t count = word_at(machine.code.bytes + end);
    for (std::uint32_t i = 1; i < count && i < script_number_count; ++i) {
      const std::uint32_t at = end + 2 * i;
      if (at + 2 > machine.code.length) break;
      machine.numbers[i] = static_cast<std::int32_t>(word_at(machine.code.bytes + at));
    }
  }
  if (machine.values != nullptr)
    std::memset(machine.values, 0, sizeof(std::int32_t) * machine.value_count);
}

bool script_operate(std::uint8_t op, std::int32_t x, std::int32_t y, std::int32_t& value) {
  const std::uint32_t ux = static_cast<std::uint32_t>(x);
  const std::uint32_t uy = static_cast<std::uint32_t>(y);
  // the comparisons look at the wrapped difference, as the language defines them
  const std::int32_t d = static_cast<std::int32_t>(ux - uy);
  // Negating in unsigned arithmetic avoids overflow for -2147483648, which stays itself, so d and
  // e are then both negative. For x = 2147483647 and y = -2, d wraps to -2147483647, so less gives
  // 1 and greater gives 0.
  const std::int32_t e = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(d));
  switch (op) {
    case operator_minus:
      value = static_cast<std::int32_t>(ux - uy);
      return true;
    case operator_plus:
      value = static_cast<std::int32_t>(ux + uy);
      return true;
    case operator_times:
      value = static_cast<std::int32_t>(ux * uy);
      return true;
    case operator_and:
      value = x & y;
      return true;
    case operator_xor:
      value = x ^ y;
      return true;
    case operator_or:
      value = x | y;
      return true;
    case operator_greater:
      value = e < 0 ? 1 : 0;
      return true;
    case operator_less:
      value = d < 0 ? 1 : 0;
      return true;
    case operator_equal:
      value = d == 0 ? 1 : 0;
      return true;
    case operator_not_equal:
      value = d != 0 ? 1 : 0;
      return true;
    case operator_logical_and:
      value = (x != 0 && y != 0) ? 1 : 0;
      return true;
    case operator_logical_or:
      value = (x != 0 || y != 0) ? 1 : 0;
      return true;
    case operator_divide:
      // the one quotient that does not fit wraps back to itself
      if (y == 0)
        value = 0;
      else if (y == -1)
        value = static_cast<std::int32_t>(0u - ux);
      else
        value = x / y;
      return true;
    case operator_modulo:
      // A remainder by -1 is 0 for any x, and computing it directly for -2147483648 would
      // overflow.
      if (y == 0 || y == -1)
        value = 0;
      else
        value = x % y;
      return true;
    case operator_shift_right:
      value = shift_right(x, y);
      return true;
    case operator_shift_left:
      value = shift_left(x, y);
      return true;
    case operator_less_equal:
      value = d <= 0 ? 1 : 0;
      return true;
    case operator_greater_equal:
      value = e <= 0 ? 1 : 0;
      return true;
    default:
      return false;
  }
}

// An expression has at most one operator, so a+b+c stops at "Wrong end". Both values are read
// before the operator is applied, even for && and ||, so a failing second read fails the
// expression whatever the first value is. The assignment sign is no operator here: if(x=3) gives
// "Unknown syntax".
std::int32_t script_evaluate(script_machine& machine, diagnostics& report, script_tokens t,
                             std::uint8_t end, std::int32_t& value) {
  std::int32_t x = 0;
  if (machine.reader(machine, report, script_token_byte(t, 0), script_token_byte(t, 1), x) != 0)
    return fail(report, "First value failed");
  if (script_token_byte(t, 2) == end) {
    value = x;
    return 3;
  }
  if (script_token_byte(t, 2) != token_operator) return fail(report, "Unknown syntax");
  std::int32_t y = 0;
  if (machine.reader(machine, report, script_token_byte(t, 4), script_token_byte(t, 5), y) != 0)
    return fail(report, "Second value failed");
  std::int32_t result = 0;
  if (!script_operate(script_token_byte(t, 3), x, y, result)) return fail(report, "Unknown syntax");
  if (script_token_byte(t, 6) != end) return fail(report, "Wrong end");
  value = result;
  return 7;
}

std::int32_t brace_push(script_machine& machine, diagnostics& report, const std::uint8_t* data,
                        std::int32_t position) {
  if (machine.brace_depth >= static_cast<std::int32_t>(script_brace_limit))
    return fail(report, "Maximum braces reached");
  brace_entry& entry = machine.brace_stack[machine.brace_depth];
  // brace_pop leaves the old data in the slot, so a plain block must clear it; a left-over r would
  // make its } act as a return.
  if (data == nullptr)
    std::memset(entry.data, 0, sizeof entry.data);
  else
    std::memcpy(entry.data, data, sizeof entry.data);
  entry.position = position;
  machine.brace_depth += 1;
  return 0;
}

std::int32_t brace_pop(script_machine& machine, diagnostics& report) {
  if (machine.brace_depth <= 0) return fail(report, "Too many }");
  machine.brace_depth -= 1;
  return 0;
}

std::int32_t script_statement(script_machine& machine, diagnostics& report, script_tokens t,
                              std::int32_t position) {
  const std::uint8_t first = script_token_byte(t, 0);
  const std::uint8_t n = script_token_byte(t, 1);
  if (first == token_block_end) {
    if (machine.brace_depth <= 0) return fail(report, "Too many }");
    // a loop's or a call's } is the executor's to act on
    if (machine.brace_stack[machine.brace_depth - 1].data[0] != 0) return 0;
    if (brace_pop(machine, report) != 0) return -1;
    trace_block_end(report);
    return 1;
  }
  if (first != token_name) return fail(report, "Line start incorrect");
  // This range is refused before keyword_count and readonly_limit are looked at, whatever they are
  // set to.
  if (n >= 4 && n <= 17) return fail(report, "Output set as input variable");
  if (n < machine.keyword_count) return keyword_statement(machine, report, t, position);
  return assignment_statement(machine, report, t);
}

std::int32_t script_execute(script_machine& machine, diagnostics& report) {
  const std::uint32_t end = script_code_end(machine);
  std::int32_t position = 2;
  std::int32_t steps = 0;
  // the end and the budget are tested before every statement, the first one included
  while (position >= 0 && static_cast<std::uint32_t>(position) < end && steps < script_step_limit) {
    const script_tokens t = {machine.code.bytes + position,
                             end - static_cast<std::uint32_t>(position)};
    const std::int32_t r = script_statement(machine, report, t, position);
    if (r < 0) return -1;
    if (r > 0) {
      position += r;
    } else {
      // A result of 0 implies an open entry: either a run has just pushed one, or a } was met with
      // the depth above 0. The index is therefore never negative.
      brace_entry& top = machine.brace_stack[machine.brace_depth - 1];
      if (top.data[0] == call_waiting) {
        // The mark changes before the body runs, so the } that next finds this entry on top takes
        // the return branch. Data bytes 1 and 2 hold the target, bytes 3 and 4 the way back.
        top.data[0] = call_entered;
        position = static_cast<std::int32_t>(word_at(top.data + 1));
      } else if (top.data[0] == call_entered) {
        position = static_cast<std::int32_t>(word_at(top.data + 3));
        if (brace_pop(machine, report) != 0) return -1;
        trace_block_end(report);
      } else {
        std::uint8_t condition[8];
        std::memcpy(condition, top.data, sizeof condition);
        std::int32_t v = 0;
        if (script_evaluate(machine, report, {condition, sizeof condition}, token_close, v) < 0)
          return -1;
        // position still points at the loop's }. A true test goes back to the body and leaves the
        // entry open; a false one closes it and steps 1 past the }.
        if (v != 0) {
          position = top.position;
        } else {
          if (brace_pop(machine, report) != 0) return -1;
          trace_block_end(report);
          position += 1;
        }
      }
    }
    // Loop tests cost a step as well, so while(1){} runs out of budget although its body is empty.
    steps += 1;
  }
  if (steps >= script_step_limit) return fail(report, "Code execution too long");
  if (machine.being_started == 0) return fail(report, "No being code");
  run_log_switch(report.log, run_log_mode::close);
  return 0;
}
