#include "cli/run_outputs.h"

#include <vector>

#include "beings/brain_cells.h"
#include "cli/engine_errors.h"
#include "cli/messages.h"
#include "files/world_file.h"
#include "files/world_xml.h"
#include "io/disk_file.h"
#include "land/landscape.h"
#include "land/weather_grid.h"

namespace {

std::int32_t bytes_output(const std::string& path, const std::uint8_t* bytes, std::size_t length) {
  disk_problem problem;
  if (disk_file_write(path.c_str(), bytes, length, problem) == 0) return 0;
  message_print(message_quote(path) + ": " + disk_problem_text(problem));
  return -1;
}

// A writer that gave no text has reported why in the engine's list.
std::int32_t engine_text_output(const simulation& sim, const std::string& path, text_output text,
                                const char* what) {
  if (text.bytes == nullptr) {
    std::string reasons = engine_errors_take(sim.w.report);
    message_print(message_quote(path) + ": cannot compose " + what +
                  (reasons.empty() ? std::string() : ": " + reasons));
    return -1;
  }
  std::int32_t result = bytes_output(path, text.bytes, text.length);
  text_output_free(text);
  return result;
}

}  // namespace

std::int32_t output_save(const simulation& sim, const std::string& path) {
  return engine_text_output(sim, path, world_save_text(sim.w), "the saved world");
}

std::int32_t output_xml(const simulation& sim, const std::string& path) {
  return engine_text_output(sim, path, world_xml(sim.w), "the XML summary");
}

std::int32_t output_brains(const simulation& sim, const std::string& path) {
  const world& w = sim.w;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(w.number_beings) * brain_grid_size);
  for (std::uint32_t slot = 0; slot < w.number_beings; ++slot) {
    brain_grid_copy_out(w, slot, bytes.data() + static_cast<std::size_t>(slot) * brain_grid_size);
  }
  return bytes_output(path, bytes.data(), bytes.size());
}

std::int32_t output_land(const simulation& sim, const std::string& path) {
  return bytes_output(path, landscape_topography(*sim.w.land), map_cells);
}

std::int32_t output_weather(const simulation& sim, const std::string& path) {
  const weather_grid& grid = *sim.w.weather;
  std::vector<std::uint8_t> bytes;
  bytes.reserve((weather_values + 1) * 4);
  auto word_add = [&bytes](std::int32_t value) {
    std::uint32_t word = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back((word >> shift) & 255);
  };
  for (std::uint32_t i = 0; i < weather_values; ++i) word_add(grid.values[i]);
  word_add(grid.change_total);
  return bytes_output(path, bytes.data(), bytes.size());
}

std::int32_t output_text(const std::string& path, const std::string& text) {
  return bytes_output(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
