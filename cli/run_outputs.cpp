/*
 * Turns the output options into a list of entries and holds the composers behind them. An entry
 * joins an option and its path to a function that fills a byte vector from the simulation or the
 * statistics; writing those bytes is left to the caller. The two engine texts share one helper
 * that copies the text or gathers the reasons for its absence, while the other composers copy
 * world data or encode a picture.
 */
#include "cli/run_outputs.h"

#include <filesystem>

#include "beings/brain_cells.h"
#include "cli/engine_errors.h"
#include "cli/snapshot.h"
#include "files/world_file.h"
#include "files/world_xml.h"
#include "land/landscape.h"
#include "land/weather_grid.h"

namespace {

// A writer that gave no text has reported why in the engine's list.
std::int32_t engine_text_take(const simulation& sim, text_output text, const char* what,
                              std::vector<std::uint8_t>& bytes, std::string& failure) {
  // A null pointer marks the failure, not a length of 0: an empty text that has a pointer counts
  // as composed.
  if (text.bytes == nullptr) {
    std::string reasons = engine_errors_take(sim.w.report);
    failure = std::string("cannot compose ") + what + (reasons.empty() ? "" : ": " + reasons);
    return -1;
  }
  // Copy before freeing: the vector must own its bytes, since the engine's buffer is gone after
  // the next line.
  bytes.assign(text.bytes, text.bytes + text.length);
  text_output_free(text);
  return 0;
}

std::int32_t output_xml(const run_output_source& source, std::vector<std::uint8_t>& bytes,
                        std::string& failure) {
  return engine_text_take(*source.sim, world_xml(source.sim->w), "the XML summary", bytes, failure);
}

// Each live being's whole brain grid, 65536 bytes, in slot order.
std::int32_t output_brains(const run_output_source& source, std::vector<std::uint8_t>& bytes,
                           std::string&) {
  const world& w = source.sim->w;
  // The size is set before the loop so that every slot has its place: slot 2 starts at byte 2 *
  // 65536 = 131072. With no beings the output is empty and still succeeds.
  bytes.assign(static_cast<std::size_t>(w.number_beings) * brain_grid_bytes, 0);
  for (std::uint32_t slot = 0; slot < w.number_beings; ++slot) {
    brain_grid_copy_out(w, slot, bytes.data() + static_cast<std::size_t>(slot) * brain_grid_bytes);
  }
  return 0;
}

// The 65536 heights of the island, row by row.
std::int32_t output_land(const run_output_source& source, std::vector<std::uint8_t>& bytes,
                         std::string&) {
  const std::uint8_t* heights = landscape_topography(*source.sim->w.land);
  bytes.assign(heights, heights + map_cells);
  return 0;
}

// The weather grid's values as 32-bit little-endian words: the pressure and forcing values in
// grid order, then the change total.
std::int32_t output_weather(const run_output_source& source, std::vector<std::uint8_t>& bytes,
                            std::string&) {
  const weather_grid& grid = *source.sim->w.weather;
  bytes.clear();
  // The one word beyond the grid values is the change total.
  bytes.reserve((weather_values + 1) * 4);
  auto word_add = [&bytes](std::int32_t value) {
    // Shifting an unsigned word gives the same bytes on any machine, for negative values too: -2
    // becomes 0xFFFFFFFE and is stored as FE FF FF FF.
    std::uint32_t word = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back((word >> shift) & 255);
  };
  for (std::uint32_t i = 0; i < weather_values; ++i) word_add(grid.values[i]);
  word_add(grid.change_total);
  return 0;
}

std::int32_t output_stats(const run_output_source& source, std::vector<std::uint8_t>& bytes,
                          std::string&) {
  const std::string& text = source.stats->text;
  // The text lacks its closing row until run_stats_finish has run, so compose this output after
  // that call.
  bytes.assign(text.begin(), text.end());
  return 0;
}

// The pictures of --snapshot, one composer each.
template <std::uint32_t picture>
std::int32_t output_picture(const run_output_source& source, std::vector<std::uint8_t>& bytes,
                            std::string& failure) {
  // The compose pointer has no room for a picture number, so the number is a template argument and
  // each picture gets a plain function of its own.
  return snapshot_picture_encode(*source.sim, picture, bytes, failure);
}

}  // namespace

std::int32_t output_save(const run_output_source& source, std::vector<std::uint8_t>& bytes,
                         std::string& failure) {
  return engine_text_take(*source.sim, world_save_text(source.sim->w), "the saved world", bytes,
                          failure);
}

std::vector<run_output> run_outputs_asked(const run_options& options) {
  // The order of this table is the order of the resulting list, with the pictures after it.
  const run_output all[] = {
      {"--save", options.save, output_save},
      {"--xml", options.xml, output_xml},
      {"--dump-brains", options.dump_brains, output_brains},
      {"--dump-land", options.dump_land, output_land},
      {"--dump-weather", options.dump_weather, output_weather},
      {"--stats", options.stats, output_stats},
  };
  std::vector<run_output> asked;
  for (const run_output& output : all) {
    // An empty path means that the option was not given.
    if (!output.path.empty()) asked.push_back(output);
  }
  if (!options.snapshot.empty()) {
    using composer =
        std::int32_t (*)(const run_output_source&, std::vector<std::uint8_t>&, std::string&);
    // Position k must mean the same picture here, in snapshot_picture_name and in
    // snapshot_picture_encode, because the loop pairs name k with composer k. Raising
    // snapshot_picture_count without adding a composer would leave a null pointer at the end.
    const composer pictures[snapshot_picture_count] = {output_picture<0>, output_picture<1>,
                                                       output_picture<2>, output_picture<3>,
                                                       output_picture<4>};
    for (std::uint32_t k = 0; k < snapshot_picture_count; ++k) {
      asked.push_back(
          {"--snapshot",
           (std::filesystem::path(options.snapshot) / snapshot_picture_name(k)).string(),
           pictures[k]});
    }
  }
  return asked;
}
