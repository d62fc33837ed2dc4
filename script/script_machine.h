// A compiled script and its interpreter state.
//   - byte code: bytes 0..1 hold L, the length of the code part counting those two bytes
//     (at most 65535); the tokens follow from position 2 to L; then N, the numbers in use
//     (entry 0 included), and numbers 1..N-1, all 16-bit little-endian.
//   - tokens: '=' operator, 'n' number, 't' name, each with a one-byte index after it;
//     '(' ')' '{' '}' ';' one byte each.
//   - the machine owns its code, its name table and its value storage; only values, the
//     braces, being_started and current_being change after the compile.
#pragma once

#include <cstdint>

#include "core/error_report.h"

constexpr std::uint32_t script_name_rows = 256;
constexpr std::uint32_t script_name_bytes = 32;  // a name of at most 30 characters, zero-padded
constexpr std::uint32_t script_number_count = 256;
constexpr std::uint32_t script_brace_limit = 16;
constexpr std::uint32_t script_code_limit = 65535;  // the largest L the header can hold

// Token kinds: the first byte of each token in the byte code.
enum script_token : std::uint8_t {
  token_none = 0,
  token_open = '(',
  token_close = ')',
  token_block = '{',
  token_block_end = '}',
  token_end = ';',
  token_operator = '=',
  token_number = 'n',
  token_name = 't',
};

// The operators in index order; "=" (18) is only the assignment sign.
enum script_operator : std::uint8_t {
  operator_minus,
  operator_plus,
  operator_times,
  operator_and,
  operator_xor,
  operator_or,
  operator_greater,
  operator_less,
  operator_equal,
  operator_not_equal,
  operator_logical_and,
  operator_logical_or,
  operator_divide,
  operator_modulo,
  operator_shift_right,
  operator_shift_left,
  operator_less_equal,
  operator_greater_equal,
  operator_assign,
};
constexpr std::uint32_t script_operator_count = 19;

struct script_code {
  std::uint32_t capacity;
  std::uint32_t length;  // bytes in use
  std::uint8_t* bytes;
};

// 8 data bytes, then a code position. The first data byte tells the kinds apart: 0 a plain
// block, 'f' or 'r' a call (before and after the jump into it), a token kind a loop.
struct brace_entry {
  std::uint8_t data[8];
  std::int32_t position;
};

struct name_table {
  char rows[script_name_rows][script_name_bytes];
};

struct script_machine;

// Gives the value of a 2-byte number or name token; 0, or -1 (perhaps reported already).
using script_reader = std::int32_t (*)(script_machine& machine, diagnostics& report,
                                       std::uint8_t kind, std::uint8_t index, std::int32_t& value);
// Stores a value for name `name`; 0, or -1 (perhaps reported already).
using script_writer = std::int32_t (*)(script_machine& machine, diagnostics& report,
                                       std::int32_t name, std::int32_t value);

struct script_machine {
  script_code code;
  std::int32_t numbers[script_number_count];  // entry 0 is always 0
  name_table* names;                          // owned: the built-in rows, then the script's
  std::int32_t* values;                       // owned, value_count entries
  std::uint8_t value_count;
  std::int32_t brace_depth;  // open entries, 0..16
  brace_entry brace_stack[script_brace_limit];
  std::uint8_t being_started;  // the entry function has begun in this run
  std::int32_t entry_name;
  std::int32_t readonly_limit;  // names up to this index cannot be assigned
  std::int32_t keyword_count;   // names below this index are keywords
  script_writer writer;
  script_reader reader;
  std::int32_t current_being;
  void* context;  // what the reader and writer work on during a run; none outside one
};
