// Opening a world. Mode 2 takes the block (afresh, if one is already held), 1 starts a new
// world from the seed in the block, 0 regrows the island of a world just read into the block.
// All three grow the island, settle the weather and clear every brain; 1 and 2 also reset the
// clock and create the first generation, so equal seeds open equal worlds.
#include "core/world_open.h"

#include "beings/being_birth.h"
#include "core/error_report.h"
#include "core/random.h"
#include "core/world.h"
#include "core/world_block.h"
#include "land/topography.h"
#include "land/weather.h"

namespace {

constexpr std::uint8_t open_saved = 0;
constexpr std::uint8_t open_new = 1;
constexpr std::uint8_t open_start = 2;

// The generator words take the low bytes of four draws from the open's own seed.
void generator_words_draw(landscape& land, random_seed& local) {
  const std::uint32_t d1 = random_next(local) & 255;
  const std::uint32_t d2 = random_next(local) & 255;
  const std::uint32_t d3 = random_next(local) & 255;
  const std::uint32_t d4 = random_next(local) & 255;
  land.generator.w[0] = static_cast<std::uint16_t>(d1 * 256 + d2);
  land.generator.w[1] = static_cast<std::uint16_t>(d3 * 256 + d4);
}

bool open_mode_seeds(std::uint8_t mode) {
  return mode == open_new || mode == open_start;
}

}  // namespace

std::uint8_t* world_open(std::uint8_t mode, std::uint32_t seed) {
  world& w = the_world;
  if (mode == open_start) {
    if (engine.world_block != nullptr) world_block_release();
    if (world_allocate() == nullptr) return nullptr;
  } else if (engine.world_block == nullptr) {
    // a new or loaded world reuses the block; without one there is nothing to grow into
    report_error("Land Unset");
    return nullptr;
  }

  w.selected_being = 0;

  random_seed local = {{static_cast<std::uint16_t>(seed >> 16), static_cast<std::uint16_t>(seed)}};
  if (open_mode_seeds(mode)) generator_words_draw(*w.land, local);

  topography_generate(*w.land, mode != open_saved, view_buffer_at(view_map));
  weather_settle(w.land, w.weather);
  brains_clear(w);  // brains are never saved, so a loaded world starts with blank ones too

  if (open_mode_seeds(mode)) {
    w.number_beings = 0;
    while (w.number_beings < w.max_beings / 4) {
      const std::uint32_t before = w.number_beings;
      being_birth_first_generation(w, random_next(local));
      if (w.number_beings == before) break;  // a table too small for even one birth
    }
  }

  if (mode == open_start) {
    bytes_erase(engine.world_block, view_area_bytes);
    engine.being_steps_sum = 0;
    engine.being_steps_last = 0;
    engine.period_start = seed;
  }

  report_error(nullptr);
  return engine.world_block;
}
