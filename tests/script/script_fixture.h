// Compiling and running scripts in tests: a machine loaded as the program loads one, the
// errors it reported, and what its first run traced to the run log (kept in memory).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "files/text_reader.h"
#include "script/script_binding.h"
#include "script/script_compile.h"
#include "script/script_execute.h"

// A run log sink that keeps each log's text in memory.
struct trace_sink {
  std::vector<std::string> logs;

  static bool open(void* context, const char*) {
    static_cast<trace_sink*>(context)->logs.emplace_back();
    return true;
  }
  static void write(void* context, const char* text, std::size_t length) {
    static_cast<trace_sink*>(context)->logs.back().append(text, length);
  }
  static void close(void*) {}
  run_log_sink sink() { return {this, open, write, close}; }
  // The latest log's text; empty before the first.
  std::string latest() const { return logs.empty() ? std::string() : logs.back(); }
};

// The texts in the error list, oldest first.
inline std::vector<std::string> reported_errors(const diagnostics& report) {
  std::vector<std::string> texts;
  for (std::uint8_t i = 0; i < report.errors.error_count; ++i)
    texts.emplace_back(report.errors.slots[i]);
  return texts;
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

// Forgets the errors reported so far.
inline void diagnostics_fresh(diagnostics& report) {
  error_list_clear(report);
}

// A machine and where it reports: its own diagnostics, or a world's (whose runs report there).
struct script_session {
  diagnostics own{};
  diagnostics& report;
  trace_sink traces;
  script_machine* machine = nullptr;

  explicit script_session(diagnostics* into = nullptr) : report(into != nullptr ? *into : own) {
    run_log_sink_set(report.log, traces.sink());
  }
  ~script_session() {
    script_unload(machine, report);
    run_log_sink_set(report.log, {});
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

  // What the latest run log received.
  std::string trace() const { return traces.latest(); }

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
