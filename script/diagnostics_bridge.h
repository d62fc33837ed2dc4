// Until the engine passes its error list and run log by reference, the script code is written
// against that shape and forwards here to the process's one list and log.
#pragma once

#include <cstdint>

#include "core/error_report.h"
#include "core/run_log.h"

struct run_log {};
struct diagnostics {
  run_log log;
};

enum class run_log_mode : std::int32_t { close = 0, open = 1 };

inline std::int32_t report_error(diagnostics&, const char* text) {
  return report_error(text);
}
inline void run_log_switch(run_log&, run_log_mode mode) {
  run_log_switch(static_cast<std::int32_t>(mode));
}
inline bool run_log_is_open(const run_log&) {
  return run_log_is_open();
}
inline void run_log_text(run_log&, const char* text) {
  run_log_text(text);
}
inline void run_log_number(run_log&, std::int32_t number) {
  run_log_number(number);
}
inline void run_log_newline(run_log&) {
  run_log_newline();
}
inline void run_log_indent(run_log&, std::int32_t change) {
  run_log_indent(change);
}
inline std::int32_t run_log_depth(const run_log&) {
  return run_log_depth();
}
inline void run_log_register_names(run_log&, const char* names) {
  run_log_register_names(names);
}
inline const char* run_log_name(const run_log&, std::int32_t number) {
  return run_log_name(number);
}
