// Compiling and running scripts in tests: a machine loaded as the program loads one, the
// errors it reported, and the text its first run traced to the run log (in a temporary
// directory).
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/text_reader.h"
#include "script/script_binding.h"
#include "script/script_compile.h"
#include "script/script_execute.h"
#include "temp_directory.h"

// The texts in the error list, oldest first.
inline std::vector<std::string> reported_errors(const diagnostics&) {
  std::vector<std::string> texts;
  for (std::uint8_t i = 0; i < errors.error_count; ++i) texts.emplace_back(errors.slots[i]);
  return texts;
}

// Forgets earlier errors and brings the trace depth back to 0.
inline void diagnostics_fresh(diagnostics& report) {
  report_error(nullptr);
  if (run_log_depth(report.log) != 0) {
    temp_directory scratch(true);
    run_log_switch(report.log, run_log_mode::open);
    run_log_indent(report.log, -run_log_depth(report.log));
    run_log_switch(report.log, run_log_mode::close);
  }
  run_log_switch(report.log, run_log_mode::close);
}

// Strips the text as the loader does, for texts written with spaces and line breaks.
inline std::string script_stripped(const std::string& text) {
  std::string bytes = text;
  text_reader reader = {static_cast<std::uint32_t>(bytes.size()), 0,
                        reinterpret_cast<std::uint8_t*>(bytes.data())};
  text_strip(reader);
  bytes.resize(reader.size);
  return bytes;
}

struct script_session {
  diagnostics report{};
  script_machine* machine = nullptr;
  temp_directory folder{true};  // the run log is written into the current folder

  script_session() { diagnostics_fresh(report); }
  ~script_session() {
    script_unload(machine, report);
    run_log_switch(report.log, run_log_mode::close);
  }
  script_session(const script_session&) = delete;
  script_session& operator=(const script_session&) = delete;

  // Strips and loads the text; 0 or -1.
  std::int32_t load(const std::string& text) {
    const std::string bytes = script_stripped(text);
    return script_install(machine, report, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                          static_cast<std::uint32_t>(bytes.size()));
  }

  // One run without a world: only numbers, constants and stored names can be read.
  std::int32_t run() {
    script_reset(*machine);
    return script_execute(*machine, report);
  }

  std::vector<std::string> errors() const { return reported_errors(report); }

  // What the run log received so far.
  std::string trace() const {
    std::ifstream in(folder.path / run_log_file_name(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The stored value of a name, by its text, after a run.
  std::int32_t value(const char* name) const {
    for (std::uint32_t row = name_vector_angle; row < script_name_rows; ++row)
      if (std::strcmp(machine->names->rows[row], name) == 0)
        return machine->values[row - name_vector_angle];
    return INT32_MIN;
  }
};

// The byte code of a stripped text, or empty after a refusal.
inline std::vector<std::uint8_t> compiled_bytes(diagnostics& report, const std::string& text) {
  script_machine* machine =
      script_compile(report, reinterpret_cast<const std::uint8_t*>(text.data()),
                     static_cast<std::uint32_t>(text.size()), script_value_count, script_entry_name,
                     script_builtin_names());
  if (machine == nullptr) return {};
  std::vector<std::uint8_t> bytes(machine->code.bytes, machine->code.bytes + machine->code.length);
  run_log_register_names(report.log, nullptr);
  script_release(machine);
  return bytes;
}
