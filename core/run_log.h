// The run log: a text that receives the trace of a newly loaded script's first run and every
// error reported while it is open. It opens when a script has compiled and closes at the end of
// that run or at the first error; every writer does nothing while it is closed.
//   - The log forms its name from local time, "as_run_%y%m%d%H%M%S.txt", and hands it to the
//     sink the program set; the sink decides where the bytes go (io/run_log_file.h writes a
//     file). With no sink the log never opens.
//   - The record belongs to one world (inside its diagnostics), so two worlds log apart.
#pragma once

#include <cstddef>
#include <cstdint>

enum class run_log_mode : std::int32_t { close = 0, open = 1 };

// Where an open log's bytes go. open may refuse (false): the log then stays closed, silently.
struct run_log_sink {
  void* context;
  bool (*open)(void* context, const char* name);
  void (*write)(void* context, const char* text, std::size_t length);
  void (*close)(void* context);
};

constexpr std::size_t run_log_name_limit = 80;

struct run_log {
  bool open;
  char name[run_log_name_limit + 1];  // the name of the current (or latest) log
  std::int32_t depth;                 // indentation: two spaces a level after a line end
  const char* names;                  // the compiled script's variable names, 32 bytes each
  run_log_sink sink;
};

// Sets where later logs go (a log still open is closed first); an all-none sink: nowhere.
void run_log_sink_set(run_log& log, run_log_sink sink);

// open starts a new log under a fresh name (an unopenable one leaves it closed); close closes
// the open one. The indentation depth is kept across logs.
void run_log_switch(run_log& log, run_log_mode mode);

// True while a log is open.
bool run_log_is_open(const run_log& log);

// The name the current (or latest) log was opened under; empty before the first.
const char* run_log_file_name(const run_log& log);

// Writes the text unchanged, without a line end; nothing for none.
void run_log_text(run_log& log, const char* text);

// Writes the number in decimal, "-" first when negative.
void run_log_number(run_log& log, std::int32_t number);

// Writes a line end, then two spaces per level of a positive depth.
void run_log_newline(run_log& log);

// Adds the change to the depth, only while the log is open.
void run_log_indent(run_log& log, std::int32_t change);

// The depth as it stands.
std::int32_t run_log_depth(const run_log& log);

// Registers the compiled script's variable names, 32 bytes a name (none to forget them).
void run_log_register_names(run_log& log, const char* names);

// The name of variable `number` (0..255) from the registered table; none while the log is
// closed, for numbers outside 0..255 or when no table is registered.
const char* run_log_name(const run_log& log, std::int32_t number);
