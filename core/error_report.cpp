/*
 * Sends a failure to the run log, closes that log, then copies the text into a fixed list; a null
 * text empties the list instead.
 */
#include "core/error_report.h"

std::int32_t report_error(diagnostics& report, const char* text) {
  if (text == nullptr) {
    error_list_clear(report);
    return 0;
  }
  run_log& log = report.log;
  run_log_text(log, " [ ERROR : ");
  run_log_text(log, text);
  run_log_text(log, " ]");
  run_log_newline(log);
  // the first error ends a trace
  run_log_switch(log, run_log_mode::close);

  error_list& errors = report.errors;
  // At 18 counted errors the count stops growing, so each later error rewrites the nineteenth slot
  // with the marker.
  const char* kept = errors.error_count == error_count_limit ? error_marker_text : text;
  char* slot = errors.slots[errors.error_count];
  int length = 0;
  while (length < error_text_limit && kept[length] != '\0') {
    slot[length] = kept[length];
    ++length;
  }
  // A slot has 31 bytes, which leaves room for this terminator after 30 characters.
  slot[length] = '\0';
  if (errors.error_count < error_count_limit) ++errors.error_count;
  return -1;
}

void error_list_clear(diagnostics& report) {
  report.errors.error_count = 0;
}
