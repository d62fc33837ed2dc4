// The run log: a time-stamped text file in the current directory, named
// "as_run_%y%m%d%H%M%S.txt" from local time. It opens when a script has compiled, receives the
// trace of that script's first run and every error reported while it is open, and closes at
// the end of that run or at the first error. Every writer does nothing while it is closed.
#pragma once

#include <cstdint>

// 1 opens a new log (an unopenable file leaves it closed, silently); anything else closes it.
// The indentation depth is kept across logs.
void run_log_switch(std::int32_t mode);

// True while a log file is open.
bool run_log_is_open();

// The name the current (or latest) log was opened under; empty before the first.
const char* run_log_file_name();

// Writes the text unchanged, without a line end; nothing for none.
void run_log_text(const char* text);

// Writes the number in decimal, "-" first when negative.
void run_log_number(std::int32_t number);

// Writes a line end, then two spaces per level of a positive depth.
void run_log_newline();

// Adds the change to the depth, only while the log is open.
void run_log_indent(std::int32_t change);

// The depth as it stands.
std::int32_t run_log_depth();

// Registers the compiled script's variable names, 32 bytes a name (none to forget them).
void run_log_register_names(const char* names);

// The name of variable `number` (0..255) from the registered table; none while the log is
// closed, for numbers outside 0..255 or when no table is registered.
const char* run_log_name(std::int32_t number);
