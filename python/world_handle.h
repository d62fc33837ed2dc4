// One world as the Python module holds it: the engine's state and what the module keeps beside
// it. Everything the module does to the engine goes through these functions, so the bindings
// never touch the engine's records directly.
//   - A handle is open from world_handle_open until world_handle_close; only then may the
//     engine's records be read.
//   - cycles counts the cycles run since the world was made or read, the runner's "cycle".
//   - errors: how far the engine's error list has been passed on to Python.
//   - trace: the file the run log writes into; the log has no sink (and never opens) unless a
//     script was loaded with a trace path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "io/error_reader.h"
#include "io/run_log_file.h"
#include "world/simulation.h"

struct world_handle {
  simulation sim;
  bool open = false;
  std::uint32_t seed = 0;
  std::uint64_t cycles = 0;
  error_reader errors;
  run_log_file trace;
  brain_workers* workers = nullptr;  // the brain pass's threads, kept while the world is open
};

// A new world from the seed, exactly as the runner makes one, its brain pass on `threads`
// threads (1 takes none). 0, or -1 when no memory for the block could be had (the handle stays
// closed).
std::int32_t world_handle_open(world_handle& handle, std::uint32_t seed, std::uint32_t threads);

// Frees the world; a closed handle is left alone.
void world_handle_close(world_handle& handle);

// The engine's records of an open handle.
world& world_handle_world(world_handle& handle);
const world& world_handle_world(const world_handle& handle);
simulation& world_handle_simulation(world_handle& handle);
const simulation& world_handle_simulation(const world_handle& handle);

// One cycle; the refresh flags the engine gave.
std::uint8_t world_handle_step(world_handle& handle);

// Reads a saved world (bytes are stripped in place) and regrows the island. 0; or -1 with the
// world unchanged and the reasons in `reasons` (the engine's messages, or a text of its own
// when the engine gave none).
std::int32_t world_handle_load_text(world_handle& handle, std::vector<std::uint8_t>& bytes,
                                    std::string& reasons);

// Compiles a script (bytes are stripped in place) and makes it the loaded one. With a trace
// path its first run's trace goes to that file; with none no run log is written. 0; or -1 with
// the reasons: a text that does not compile, or whose trace file cannot be created, leaves no
// script loaded; an empty one keeps the loaded script.
std::int32_t world_handle_load_script(world_handle& handle, std::vector<std::uint8_t>& bytes,
                                      const std::string* trace_path, std::string& reasons);

// True while a script is loaded (a failing run drops it).
bool world_handle_script_loaded(const world_handle& handle);

// The saved world as tagged text, or the XML summary; false (with the engine's reasons) when
// the engine could not compose it.
bool world_handle_save_text(world_handle& handle, std::string& text, std::string& reasons);
bool world_handle_xml(world_handle& handle, std::string& text, std::string& reasons);

// True when the engine reported errors since they were last taken.
bool world_handle_errors_new(const world_handle& handle);

// The errors reported since they were last taken, joined by "; "; empty when none.
std::string world_handle_errors_take(world_handle& handle);
