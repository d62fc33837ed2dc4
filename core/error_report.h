// The error list: every failure is reported once, where it is found, with a short fixed text.
// The list keeps at most 18 reported texts of 30 characters; from the nineteenth error on the
// last slot holds a marker instead. The Brain view shows the list in place of the brain.
// A world's diagnostics (its list and its run log) travel with it, so nothing is process-wide.
#pragma once

#include <cstdint>

#include "core/run_log.h"

constexpr int error_slot_count = 19;
constexpr int error_text_limit = 30;
constexpr std::uint8_t error_count_limit = 18;
inline constexpr const char* error_marker_text = " ** Maximum errors reached **";

struct error_list {
  char slots[error_slot_count][error_text_limit + 1];
  std::uint8_t error_count;  // slots filled by reported errors, 0..18
};

// Where a world's failures go: the list the views show and the log a script trace writes.
struct diagnostics {
  error_list errors;
  run_log log;
};

// Keeps the text (first 30 characters), logs it when the run log is open, closes the log and
// returns -1. With none: empties the list (the texts stay but no longer count) and returns 0.
std::int32_t report_error(diagnostics& report, const char* text);

// Empties the list (the texts stay but no longer count); the log is left alone.
void error_list_clear(diagnostics& report);
