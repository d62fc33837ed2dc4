#include "cli/engine_errors.h"

#include <cstring>

#include "cli/messages.h"

namespace {

struct echo_state {
  int printed = 0;           // entries of the list already passed on
  bool marker_seen = false;  // the list overflowed and said so
};

echo_state echo;

// The list holds 18 texts; later errors only leave the marker in the last slot.
bool list_overflowed(const error_list& errors) {
  return errors.error_count == error_count_limit &&
         std::strcmp(errors.slots[error_count_limit], error_marker_text) == 0;
}

}  // namespace

void engine_errors_restart(diagnostics& report) {
  echo = echo_state{};
  // An emptied list keeps its old texts; a marker left from before the open would otherwise
  // read as a new overflow. Nothing shows this slot until the list is full again.
  report.errors.slots[error_count_limit][0] = '\0';
}

std::string engine_errors_take(const diagnostics& report) {
  const error_list& errors = report.errors;
  std::string joined;
  for (; echo.printed < errors.error_count; ++echo.printed) {
    if (!joined.empty()) joined += "; ";
    joined += errors.slots[echo.printed];
  }
  if (!echo.marker_seen && list_overflowed(errors)) {
    echo.marker_seen = true;
    if (!joined.empty()) joined += "; ";
    joined += "more errors were reported than the list keeps";
  }
  return joined;
}

void engine_errors_print(const diagnostics& report) {
  const error_list& errors = report.errors;
  if (echo.printed == errors.error_count && (echo.marker_seen || !list_overflowed(errors))) return;
  for (; echo.printed < errors.error_count; ++echo.printed) {
    message_print(std::string("engine error: ") + errors.slots[echo.printed]);
  }
  if (!echo.marker_seen && list_overflowed(errors)) {
    echo.marker_seen = true;
    message_print("engine error: more errors were reported than the list keeps");
  }
}
