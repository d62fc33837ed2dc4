// The world record: the land, the weather and the beings of one simulation, laid out over its
// block by world/world_block.h, and the diagnostics its operations report into.
//   - beings[0 .. number_beings - 1] are alive; births never fill the last slot.
//   - selected_being is -1 exactly when no being is left (after the dead are removed).
//   - brain_store: the brain regions, max_beings of them. Only the brain pass and
//     beings/brain_cells.h reach into it; everyone else names a slot and a cell.
//   - report is mutable: an operation that only reads the world may still report a failure.
#pragma once

#include <cstdint>

#include "core/error_report.h"

// The most being slots any world block holds (world/world_block.h checks it against the
// block's largest size); a saved world with more beings is no world this program made.
constexpr std::uint32_t being_slots_most = 90;

struct landscape;
struct weather_grid;
struct being;

struct world {
  landscape* land;
  weather_grid* weather;
  being* beings;
  std::uint32_t number_beings;
  std::uint32_t max_beings;  // fixed when the block is laid out
  std::uint32_t ratio_female;
  std::uint32_t ratio_male;
  std::int32_t selected_being;
  std::uint8_t sighting_flag;  // some being sighted a partner this cycle
  std::uint8_t* brain_store;
  mutable diagnostics report;
};

struct sex_ratio {
  std::uint32_t female;
  std::uint32_t male;
};

// The reduced sex ratio as the latest move left it.
sex_ratio sex_ratio_query(const world& w);
