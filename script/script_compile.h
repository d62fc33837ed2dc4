// The script compiler: one left-to-right pass that cuts the stripped text into tokens of one
// character class each and interns names and numbers. Only the shape of each token is
// checked; the grammar is checked when the code runs.
#pragma once

#include <cstdint>

#include "script/script_machine.h"

// Character classes: the token kind a byte starts, or token_none for an invalid byte.
script_token char_class(std::uint8_t byte);

// A new machine for the stripped text, or none after reporting (an allocation refusal is not
// reported). Rows 0..entry_name of `builtin` are copied into the machine's own name table;
// the script's names follow them. On success the run log takes its names from the machine.
script_machine* script_compile(diagnostics& report, const std::uint8_t* text, std::uint32_t length,
                               std::uint8_t value_count, std::int32_t entry_name,
                               const name_table& builtin);

// Frees the machine and all it owns; none is ignored. The owner forgets its reference.
void script_release(script_machine* machine);

// The compile's own counters, kept only while it runs.
struct script_compile_state {
  std::uint32_t names_in_use;
  std::uint32_t numbers_in_use;
};

// Emits the token for the zero-padded 32-byte token buffer of class `kind`; 0 or -1 after
// reporting.
std::int32_t token_compile(script_machine& machine, script_compile_state& state,
                           diagnostics& report, script_token kind, const std::uint8_t* token);

// The number table index of a digit string (zero-terminated); -1 after reporting.
std::int32_t number_intern(script_machine& machine, script_compile_state& state,
                           diagnostics& report, const std::uint8_t* digits);

// Appends a token (its index too for operators, numbers and names); 0 or -1 after reporting
// "Maximum script size reached" (the code part would pass 65535 bytes, or it cannot grow).
std::int32_t code_emit(script_machine& machine, diagnostics& report, std::uint8_t kind,
                       std::uint8_t index);
