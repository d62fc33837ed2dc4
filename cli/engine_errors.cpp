/*
 * Passes the engine's error list on to standard error through one reading position that all three
 * functions share, so each entry is told once, whether printed or taken.
 */
#include "cli/engine_errors.h"

#include "cli/messages.h"
#include "io/error_reader.h"

namespace {

error_reader echo;

}  // namespace

void engine_errors_restart(diagnostics& report) {
  error_reader_restart(echo, report.errors);
}

std::string engine_errors_take(const diagnostics& report) {
  return error_reader_take(echo, report.errors);
}

void engine_errors_print(const diagnostics& report) {
  const error_list& errors = report.errors;
  if (!error_reader_has_new(echo, errors)) return;
  for (; echo.seen < errors.error_count; ++echo.seen) {
    message_print(std::string("engine error: ") + errors.slots[echo.seen]);
  }
  if (!echo.marker_seen && error_list_overflowed(errors)) {
    // Noted so that later calls do not repeat the notice.
    echo.marker_seen = true;
    message_print("engine error: more errors were reported than the list keeps");
  }
}
