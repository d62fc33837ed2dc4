// Opening a world. start takes the block (afresh, if one is already held), fresh starts a new
// world from the seed in the block, saved regrows the island of a world just read into the
// block. All three grow the island, settle the weather and clear every brain; fresh and start
// also reset the clock and create the first generation, so equal seeds open equal worlds.
#include "world/world_open.h"

#include "beings/brain_cells.h"
#include "core/error_report.h"
#include "core/random.h"
#include "land/topography.h"
#include "land/weather.h"
#include "world/first_generation.h"
#include "world/world_block.h"

namespace {

// The generator words take the low bytes of four draws from the open's own seed.
void generator_words_draw(landscape& land, random_seed& local) {
  const std::uint32_t d1 = random_next(local) & 255;
  const std::uint32_t d2 = random_next(local) & 255;
  const std::uint32_t d3 = random_next(local) & 255;
  const std::uint32_t d4 = random_next(local) & 255;
  land.generator.w[0] = static_cast<std::uint16_t>(d1 * 256 + d2);
  land.generator.w[1] = static_cast<std::uint16_t>(d3 * 256 + d4);
}

bool open_mode_seeds(open_mode mode) {
  return mode == open_mode::fresh || mode == open_mode::start;
}

}  // namespace

std::uint8_t* world_open(simulation& sim, open_mode mode, std::uint32_t seed) {
  world& w = sim.w;
  engine_values& engine = sim.engine;
  if (mode == open_mode::start) {
    if (engine.block != nullptr) world_block_release(sim);
    if (world_allocate(sim) == nullptr) return nullptr;
  } else if (engine.block == nullptr) {
    // a new or loaded world reuses the block; without one there is nothing to grow into
    report_error(w.report, "Land Unset");
    return nullptr;
  }

  w.selected_being = 0;

  random_seed local = {{static_cast<std::uint16_t>(seed >> 16), static_cast<std::uint16_t>(seed)}};
  if (open_mode_seeds(mode)) generator_words_draw(*w.land, local);

  topography_generate(*w.land, mode != open_mode::saved, view_buffer_at(sim, view_map));
  weather_settle(w.report, w.land, w.weather);
  brains_clear(w);  // brains are never saved, so a loaded world starts with blank ones too

  if (open_mode_seeds(mode)) {
    w.number_beings = 0;
    first_generation_fill(w, local, w.max_beings / 4);
  }

  if (mode == open_mode::start) {
    bytes_erase(engine.block, view_area_bytes);
    engine.being_steps_sum = 0;
    engine.being_steps_last = 0;
    engine.period_start = seed;
    engine.births = 0;
    engine.deaths = 0;
  }

  error_list_clear(w.report);
  return engine.block;
}
