/*
 * Formats trace text and passes it to a sink's callbacks while the log is open. The sink has to be
 * set before run_log_switch can open a log; the writers then go through log_write until another
 * switch closes it. Depth and the name table outlast a close.
 */
#include "core/run_log.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Callers check log.open first. An open log has a write callback, because run_log_switch opens
// none without it.
void log_write(run_log& log, const char* text, std::size_t length) {
  log.sink.write(log.sink.context, text, length);
}

}  // namespace

void run_log_sink_set(run_log& log, run_log_sink sink) {
  // Closing before the replacement gives the old sink's close the same context that its open
  // received.
  run_log_switch(log, run_log_mode::close);
  log.sink = sink;
}

void run_log_switch(run_log& log, run_log_mode mode) {
  // This runs for both modes, so opening over an open log closes the earlier one first.
  if (log.open) {
    if (log.sink.close != nullptr) log.sink.close(log.sink.context);
    log.open = false;
  }
  if (mode != run_log_mode::open) return;
  if (log.sink.open == nullptr || log.sink.write == nullptr) return;
  std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  if (std::strftime(log.name, sizeof log.name, "as_run_%y%m%d%H%M%S.txt", &local) == 0) return;
  log.open = log.sink.open(log.sink.context, log.name);
}

bool run_log_is_open(const run_log& log) {
  return log.open;
}

const char* run_log_file_name(const run_log& log) {
  return log.name;
}

void run_log_text(run_log& log, const char* text) {
  if (!log.open || text == nullptr) return;
  log_write(log, text, std::strlen(text));
}

void run_log_number(run_log& log, std::int32_t number) {
  if (!log.open) return;
  char digits[16];
  const int length = std::snprintf(digits, sizeof digits, "%d", static_cast<int>(number));
  log_write(log, digits, static_cast<std::size_t>(length));
}

void run_log_newline(run_log& log) {
  if (!log.open) return;
  log_write(log, "\n", 1);
  for (std::int32_t level = 0; level < log.depth; ++level) log_write(log, "  ", 2);
}

void run_log_indent(run_log& log, std::int32_t change) {
  if (!log.open) return;
  // Unsigned addition wraps where signed addition could overflow. The depth may go negative, and
  // run_log_newline then writes no spaces.
  log.depth = static_cast<std::int32_t>(static_cast<std::uint32_t>(log.depth) +
                                        static_cast<std::uint32_t>(change));
}

std::int32_t run_log_depth(const run_log& log) {
  return log.depth;
}

void run_log_register_names(run_log& log, const char* names) {
  // Keeps the pointer without copying, so the table must outlive every lookup.
  log.names = names;
}

const char* run_log_name(const run_log& log, std::int32_t number) {
  if (!log.open || log.names == nullptr) return nullptr;
  if (number < 0 || number > 255) return nullptr;
  return log.names + number * 32;
}
