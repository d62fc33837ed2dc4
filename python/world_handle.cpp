#include "python/world_handle.h"

#include "beings/brain_workers.h"
#include "files/world_file.h"
#include "files/world_xml.h"
#include "io/path_quote.h"
#include "python/module_errors.h"
#include "script/script_binding.h"
#include "world/world_cycle.h"
#include "world/world_open.h"
#include "world/world_script.h"

namespace {

void errors_restart(world_handle& handle) {
  error_reader_restart(handle.errors, handle.sim.w.report.errors);
}

bool text_take(text_output output, std::string& text) {
  if (output.bytes == nullptr) return false;
  text.assign(reinterpret_cast<const char*>(output.bytes), output.length);
  text_output_free(output);
  return true;
}

}  // namespace

std::int32_t world_handle_open(world_handle& handle, std::uint32_t seed, std::uint32_t threads) {
  if (world_open(handle.sim, open_mode::start, seed) == nullptr) return -1;
  // No memory for the threads leaves the pass on the caller's thread; the bytes are the same.
  handle.workers = brain_workers_start(threads);
  handle.sim.engine.workers = handle.workers;
  handle.open = true;
  handle.seed = seed;
  handle.cycles = 0;
  errors_restart(handle);
  return 0;
}

void world_handle_close(world_handle& handle) {
  if (!handle.open) return;
  handle.sim.engine.workers = nullptr;
  world_release(handle.sim);
  brain_workers_stop(handle.workers);
  handle.workers = nullptr;
  // the log closes before its file record goes
  run_log_sink_set(handle.sim.w.report.log, {});
  run_log_file_close(handle.trace);
  handle.open = false;
}

world& world_handle_world(world_handle& handle) {
  return handle.sim.w;
}

const world& world_handle_world(const world_handle& handle) {
  return handle.sim.w;
}

simulation& world_handle_simulation(world_handle& handle) {
  return handle.sim;
}

const simulation& world_handle_simulation(const world_handle& handle) {
  return handle.sim;
}

std::uint8_t world_handle_step(world_handle& handle) {
  ++handle.cycles;
  return world_step(handle.sim);
}

std::int32_t world_handle_load_text(world_handle& handle, std::vector<std::uint8_t>& bytes,
                                    std::string& reasons) {
  // An empty vector may have no storage; the loader tells "no bytes" from "no length".
  std::uint8_t none = 0;
  std::uint8_t* start = bytes.empty() ? &none : bytes.data();
  if (world_load_text(handle.sim.w, start, static_cast<std::uint32_t>(bytes.size())) != 0) {
    reasons = world_handle_errors_take(handle);
    // The loader refuses some texts without a message of its own.
    if (reasons.empty()) {
      reasons =
          "it is no saved world this program reads (another signature or version, a second "
          "simulation section or an unknown tag)";
    }
    return -1;
  }
  // The loader filled the clock and the beings; regrow the island and settle the weather.
  world_open(handle.sim, open_mode::saved, 0);
  handle.cycles = 0;
  errors_restart(handle);
  return 0;
}

std::int32_t world_handle_load_script(world_handle& handle, std::vector<std::uint8_t>& bytes,
                                      const std::string* trace_path, std::string& reasons) {
  run_log& log = handle.sim.w.report.log;
  run_log_sink_set(log, {});
  run_log_file_close(handle.trace);
  if (trace_path != nullptr) {
    handle.trace.fixed_path = *trace_path;
    run_log_sink_set(log, run_log_file_sink(handle.trace));
  }
  std::uint8_t none = 0;
  std::uint8_t* start = bytes.empty() ? &none : bytes.data();
  if (script_load(handle.sim, start, static_cast<std::uint32_t>(bytes.size())) != 0) {
    reasons = world_handle_errors_take(handle);
    if (reasons.empty()) reasons = "there was no memory to compile it";
    return -1;
  }
  // The sink fails silently on a file it cannot create; a script whose trace was asked for
  // and cannot be written is refused instead, as one that does not compile.
  if (trace_path != nullptr && !run_log_is_open(log)) {
    script_unload(handle.sim.engine.loaded_script, handle.sim.w.report);
    run_log_sink_set(log, {});
    reasons = "cannot create the trace file " + path_quote(*trace_path);
    return -1;
  }
  return 0;
}

bool world_handle_script_loaded(const world_handle& handle) {
  return handle.sim.engine.loaded_script != nullptr;
}

bool world_handle_save_text(world_handle& handle, std::string& text, std::string& reasons) {
  if (text_take(world_save_text(handle.sim.w), text)) return true;
  reasons = world_handle_errors_take(handle);
  return false;
}

bool world_handle_xml(world_handle& handle, std::string& text, std::string& reasons) {
  if (text_take(world_xml(handle.sim.w), text)) return true;
  reasons = world_handle_errors_take(handle);
  return false;
}

bool world_handle_errors_new(const world_handle& handle) {
  return error_reader_has_new(handle.errors, handle.sim.w.report.errors);
}

std::string world_handle_errors_take(world_handle& handle) {
  return error_reader_take(handle.errors, handle.sim.w.report.errors);
}
