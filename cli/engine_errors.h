// The engine keeps its reported errors in one list (core/error_report.h); the runner passes
// each new entry on to standard error, one per line, as soon as it appears, without changing
// the list the engine and its views see.
#pragma once

#include <string>

#include "core/error_report.h"

// Starts over after world_open emptied the list.
void engine_errors_restart(diagnostics& report);

// Prints every entry reported since the last print or restart.
void engine_errors_print(const diagnostics& report);

// The new entries joined by "; " (empty when none), counted as printed; for a message that
// names the file they concern.
std::string engine_errors_take(const diagnostics& report);
