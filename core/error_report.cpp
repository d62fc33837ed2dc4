#include "core/error_report.h"

#include "core/run_log.h"

error_list errors = {};

std::int32_t report_error(const char* text) {
  if (text == nullptr) {
    errors.error_count = 0;
    return 0;
  }
  run_log_text(" [ ERROR : ");
  run_log_text(text);
  run_log_text(" ]");
  run_log_newline();
  // the first error ends a trace
  run_log_switch(0);

  const char* kept = errors.error_count == error_count_limit ? error_marker_text : text;
  char* slot = errors.slots[errors.error_count];
  int length = 0;
  while (length < error_text_limit && kept[length] != '\0') {
    slot[length] = kept[length];
    ++length;
  }
  slot[length] = '\0';
  if (errors.error_count < error_count_limit) ++errors.error_count;
  return -1;
}
