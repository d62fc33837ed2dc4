/*
 * Turns stripped script text into a script_machine. script_compile collects each run of bytes that
 * char_class puts in one class; when the class changes, token_compile finds or adds the name,
 * number or operator and passes its kind and index to code_emit. The machine holds the tables and
 * code being built, while script_compile_state counts the rows in use. The header and number table
 * are written last, because they need the final code length and number count. A failure on the way
 * releases the whole machine.
 */
#include "script/script_compile.h"

#include <cstring>

#include "core/block_memory.h"

namespace {

constexpr std::uint32_t code_first_capacity = 4096;
// At most 30 characters leave two zero bytes in the 32-byte token buffer, and the loops over
// digits and brackets stop at the first of them.
constexpr std::uint32_t token_limit = 30;

// Each operator's text, zero-padded to 4 bytes, in index order.
constexpr char operator_texts[script_operator_count][4] = {
    "-",  "+",  "*", "&", "^",  "|",  ">",  "<",  "==", "!=",
    "&&", "||", "/", "%", ">>", "<<", "<=", ">=", "=",
};

// Appends one byte, growing the buffer fourfold just before its last byte would be used.
std::int32_t code_push(script_code& code, diagnostics& report, std::uint8_t byte) {
  if (code.length + 1 == code.capacity && block_grow(code.bytes, code.capacity, code.length) != 0)
    return report_error(report, "Attempted file overwrite");
  code.bytes[code.length] = byte;
  code.length += 1;
  return 0;
}

// Low byte first, the order word_at reads: 300 is stored as 44, 1.
std::int32_t code_push_word(script_code& code, diagnostics& report, std::uint32_t word) {
  if (code_push(code, report, static_cast<std::uint8_t>(word & 255)) != 0) return -1;
  return code_push(code, report, static_cast<std::uint8_t>((word >> 8) & 255));
}

// block_skip steps over tokens by the same three kinds, so the two tests must change together.
bool token_has_index(std::uint8_t kind) {
  return kind == token_operator || kind == token_number || kind == token_name;
}

// Fails the compile: frees what was built and gives none.
script_machine* compile_fail(script_machine* machine) {
  script_release(machine);
  return nullptr;
}

}  // namespace

// A bracket or semicolon is a class of its own, so ){ is cut in two, while operator characters
// share one class, so <= stays whole. Digits are not name characters: x1 gives a name and a
// number. A space has no class and fails the compile.
script_token char_class(std::uint8_t byte) {
  switch (byte) {
    case '(':
    case ')':
    case '{':
    case '}':
    case ';':
      return static_cast<script_token>(byte);
    case '!':
    case '%':
    case '&':
    case '*':
    case '+':
    case '-':
    case '/':
    case '<':
    case '=':
    case '>':
    case '^':
    case '|':
      return token_operator;
    default:
      break;
  }
  if (byte >= '0' && byte <= '9') return token_number;
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || byte == '_')
    return token_name;
  return token_none;
}

std::int32_t code_emit(script_machine& machine, diagnostics& report, std::uint8_t kind,
                       std::uint8_t index) {
  // Both bytes are counted before the first is written, so no half token is left at the limit: at
  // length 65534 a ; still fits, a name does not.
  const std::uint32_t size = token_has_index(kind) ? 2 : 1;
  // the header holds L in 16 bits, and code positions are 16-bit as well
  if (machine.code.length + size > script_code_limit)
    return report_error(report, "Maximum script size reached");
  if (code_push(machine.code, report, kind) != 0 ||
      (size == 2 && code_push(machine.code, report, index) != 0))
    return report_error(report, "Maximum script size reached");
  return 0;
}

// The range test after each digit also keeps the arithmetic from overflowing, as the largest value
// reached is 65535 * 10 + 9. Equal values share an entry, so 7 and 007 get the same index, and 0
// finds entry 0.
std::int32_t number_intern(script_machine& machine, script_compile_state& state,
                           diagnostics& report, const std::uint8_t* digits) {
  // the value only grows digit by digit, so once past 65535 it stays out of range
  std::uint32_t value = 0;
  for (const std::uint8_t* d = digits; *d != 0; ++d) {
    value = value * 10 + static_cast<std::uint32_t>(*d - '0');
    if (value > 65535) return report_error(report, "Number out of range");
  }
  for (std::uint32_t i = 0; i < state.numbers_in_use; ++i)
    if (machine.numbers[i] == static_cast<std::int32_t>(value)) return static_cast<std::int32_t>(i);
  if (state.numbers_in_use == script_number_count)
    return report_error(report, "Maximum numbers reached");
  machine.numbers[state.numbers_in_use] = static_cast<std::int32_t>(value);
  return static_cast<std::int32_t>(state.numbers_in_use++);
}

std::int32_t token_compile(script_machine& machine, script_compile_state& state,
                           diagnostics& report, script_token kind, const std::uint8_t* token) {
  switch (kind) {
    // Operators written side by side arrive as one run, so =- matches no text and x=-1; does not
    // compile.
    case token_operator:
      // the buffer is zero-padded, so only the exact operator texts match
      for (std::uint32_t i = 0; i < script_operator_count; ++i)
        if (std::memcmp(token, operator_texts[i], 4) == 0)
          return code_emit(machine, report, token_operator, static_cast<std::uint8_t>(i));
      return report_error(report, "Unknown syntax");
    case token_number: {
      const std::int32_t index = number_intern(machine, state, report, token);
      if (index < 0) return -1;
      return code_emit(machine, report, token_number, static_cast<std::uint8_t>(index));
    }
    case token_name: {
      // The search includes the built-in rows, so a script name equal to one of them gets its
      // index. Whole 32-byte rows are compared, so the buffer must be zero after the last
      // character.
      std::uint32_t row = 0;
      while (row < state.names_in_use &&
             std::memcmp(machine.names->rows[row], token, script_name_bytes) != 0)
        ++row;
      if (row == state.names_in_use) {
        if (state.names_in_use == script_name_rows)
          return report_error(report, "Maximum variables reached");
        std::memcpy(machine.names->rows[row], token, script_name_bytes);
        ++state.names_in_use;
      }
      return code_emit(machine, report, token_name, static_cast<std::uint8_t>(row));
    }
    default:
      // a run such as )) or ;; gives one token per character
      for (const std::uint8_t* c = token; *c != 0; ++c)
        if (code_emit(machine, report, *c, 0) != 0) return -1;
      return 0;
  }
}

script_machine* script_compile(diagnostics& report, const std::uint8_t* text, std::uint32_t length,
                               std::uint8_t value_count, std::int32_t entry_name,
                               const name_table& builtin) {
  auto* machine = static_cast<script_machine*>(block_alloc(sizeof(script_machine)));
  if (machine == nullptr) return nullptr;
  // Number entry 0 gets its value here. The reader and writer stay null and must be set before the
  // machine is run.
  std::memset(machine, 0, sizeof(script_machine));
  machine->code.bytes = static_cast<std::uint8_t*>(block_alloc(code_first_capacity));
  machine->names = static_cast<name_table*>(block_alloc(sizeof(name_table)));
  machine->values = static_cast<std::int32_t*>(
      block_alloc(sizeof(std::int32_t) * (value_count == 0 ? 1 : value_count)));
  if (machine->code.bytes == nullptr || machine->names == nullptr || machine->values == nullptr)
    return compile_fail(machine);
  machine->code.capacity = code_first_capacity;
  machine->code.length = 2;
  machine->code.bytes[0] = 0;
  machine->code.bytes[1] = 0;
  std::memset(machine->names, 0, sizeof(name_table));
  // The entry name is the last built-in row copied: entry_name 18 copies rows 0 to 18, and the
  // script's first new name gets index 19. At 256 or more the table is full and a new name is
  // refused.
  const std::int32_t builtin_rows = entry_name < 0
                                        ? 0
                                        : (entry_name >= static_cast<std::int32_t>(script_name_rows)
                                               ? static_cast<std::int32_t>(script_name_rows)
                                               : entry_name + 1);
  std::memcpy(machine->names, &builtin, static_cast<std::size_t>(builtin_rows) * script_name_bytes);
  std::memset(machine->values, 0, sizeof(std::int32_t) * value_count);
  machine->value_count = value_count;
  machine->entry_name = entry_name;

  script_compile_state state = {static_cast<std::uint32_t>(builtin_rows), 1};
  std::uint8_t token[script_name_bytes] = {};
  std::uint32_t fill = 0;
  script_token open = token_none;
  for (std::uint32_t i = 0; i < length; ++i) {
    const std::uint8_t c = text[i];
    const script_token kind = char_class(c);
    if (kind == token_none) {
      script_release(machine);
      report_error(report, "Unknown syntax");
      return nullptr;
    }
    if (open != token_none && open != kind) {
      if (token_compile(*machine, state, report, open, token) != 0) return compile_fail(machine);
      // Left-over characters would spoil the comparisons for a shorter token that follows.
      std::memset(token, 0, sizeof token);
      fill = 0;
    }
    token[fill++] = c;
    if (fill == token_limit + 1) {
      script_release(machine);
      report_error(report, "Maximum script size reached");
      return nullptr;
    }
    open = kind;
  }
  // The last run has no class change to close it. Empty text skips this and still gives a machine,
  // with L = 2 and N = 1.
  if (open != token_none && token_compile(*machine, state, report, open, token) != 0)
    return compile_fail(machine);

  // L is taken before the number table is appended, so it covers the header and tokens alone. For
  // x=12; it is 2 + 7 = 9; N = 2 then lies at position 9 and the 12 at position 11.
  const std::uint32_t code_length = machine->code.length;
  machine->code.bytes[0] = static_cast<std::uint8_t>(code_length & 255);
  machine->code.bytes[1] = static_cast<std::uint8_t>(code_length >> 8);
  if (code_push_word(machine->code, report, state.numbers_in_use) != 0)
    return compile_fail(machine);
  for (std::uint32_t i = 1; i < state.numbers_in_use; ++i)
    if (code_push_word(machine->code, report, static_cast<std::uint32_t>(machine->numbers[i])) != 0)
      return compile_fail(machine);

  run_log_register_names(report.log, &machine->names->rows[0][0]);
  return machine;
}

// The machine goes last, because its pointers are needed to free the other blocks.
void script_release(script_machine* machine) {
  if (machine == nullptr) return;
  block_free(machine->code.bytes);
  block_free(machine->names);
  block_free(machine->values);
  block_free(machine);
}
