// The script interpreter: runs a machine's byte code once, statement by statement, with a
// 16-entry brace stack and a budget of 2048 steps, and traces the run to the run log while the
// log is open. It knows nothing of the world: values come from the machine's reader and go to
// its writer.
//   - a step is one statement, one block end (with a loop's new test or a call's return), or
//     one whole skipped block; a run takes at most 2047 steps.
//   - code is read through script_tokens, so a statement cut off by the end of the code reads
//     zero bytes there and fails with one of the ordinary messages.
#pragma once

#include <cstdint>

#include "script/script_machine.h"

constexpr std::int32_t script_step_limit = 2048;

// A stretch of code: bytes at and past `size` read as 0.
struct script_tokens {
  const std::uint8_t* bytes;
  std::uint32_t size;
};

// Byte k of the stretch, 0 past its end.
inline std::uint8_t script_token_byte(script_tokens t, std::uint32_t k) {
  return k < t.size ? t.bytes[k] : 0;
}

// L, the code part's length from the header.
std::uint32_t script_code_end(const script_machine& machine);

// Clears the braces, being_started and every value, and reloads the number table.
void script_reset(script_machine& machine);

// Runs the code once: 0, or -1 after reporting. Closes the run log after a complete run.
std::int32_t script_execute(script_machine& machine, diagnostics& report);

// One statement at code position `position` (t starts there): the bytes consumed (at least
// 1), 0 when the executor must act on the top brace entry, or -1 after reporting.
std::int32_t script_statement(script_machine& machine, diagnostics& report, script_tokens t,
                              std::int32_t position);

// The expression at t, followed by `end`: 3 for one value, 7 for value, operator, value, or
// -1 after reporting.
std::int32_t script_evaluate(script_machine& machine, diagnostics& report, script_tokens t,
                             std::uint8_t end, std::int32_t& value);

// What operator `op` (0..17) makes of x and y, wrapping in 32 bits; false for any other op.
bool script_operate(std::uint8_t op, std::int32_t x, std::int32_t y, std::int32_t& value);

// Opens an entry with 8 data bytes (none: zeros) and a position; -1 after reporting "Maximum
// braces reached" when 16 are open.
std::int32_t brace_push(script_machine& machine, diagnostics& report, const std::uint8_t* data,
                        std::int32_t position);

// Closes the top entry; -1 after reporting "Too many }" when none is open.
std::int32_t brace_pop(script_machine& machine, diagnostics& report);
