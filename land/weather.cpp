// The pressure field. Sums and differences are formed in unsigned 32-bit arithmetic and turned
// back into signed values, which wraps as 32-bit integers do and keeps every input defined;
// the shifts of the signed results are arithmetic.
#include "land/weather.h"

#include <algorithm>
#include <cstring>

#include "core/error_report.h"

namespace {

constexpr std::uint32_t settle_steps = 256;

std::int32_t& pressure(weather_grid& weather, std::int32_t x, std::int32_t y) {
  return weather.values[weather_pressure_index(x, y)];
}

std::int32_t& forcing(weather_grid& weather, std::int32_t x, std::int32_t y) {
  return weather.values[weather_pressure_index(x, y) + 1];
}

std::uint32_t wrapping(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}
std::int32_t signed_value(std::uint32_t value) {
  return static_cast<std::int32_t>(value);
}

}  // namespace

void weather_settle(diagnostics& report, const landscape* land, weather_grid* weather) {
  if (land == nullptr) report_error(report, "Land Unset");
  if (weather == nullptr) report_error(report, "Weather Unset");
  if (land == nullptr || weather == nullptr) return;

  weather_grid& grid = *weather;
  for (std::int32_t y = 0; y < static_cast<std::int32_t>(weather_side); ++y) {
    for (std::int32_t x = 0; x < static_cast<std::int32_t>(weather_side); ++x) {
      const std::int32_t heights = topography_height(*land, 2 * x, 2 * y) +
                                   topography_height(*land, 2 * x + 1, 2 * y) +
                                   topography_height(*land, 2 * x, 2 * y + 1) +
                                   topography_height(*land, 2 * x + 1, 2 * y + 1);
      pressure(grid, x, y) = (heights - 4 * water_line) * 256;
    }
  }
  for (std::int32_t y = 0; y < static_cast<std::int32_t>(weather_side); ++y) {
    for (std::int32_t x = 0; x < static_cast<std::int32_t>(weather_side); ++x) {
      forcing(grid, x, y) = pressure(grid, x + 1, y) - pressure(grid, x - 1, y) +
                            pressure(grid, x, y + 1) - pressure(grid, x, y - 1);
    }
  }
  for (std::int32_t y = 0; y < static_cast<std::int32_t>(weather_side); ++y)
    for (std::int32_t x = 0; x < static_cast<std::int32_t>(weather_side); ++x)
      pressure(grid, x, y) = 0;
  // Each settle starts afresh, so a world's weather follows from its island alone and not from
  // the world that was open before it.
  grid.change_total = 0;
  for (std::uint32_t step = 0; step < settle_steps; ++step) weather_step(report, &grid);
}

namespace {

// Four lanes of wrapping 32-bit arithmetic, on every machine with 16-byte vectors.
using lanes = std::uint32_t __attribute__((vector_size(16)));
using signed_lanes = std::int32_t __attribute__((vector_size(16)));

lanes lanes_load(const void* at) {
  lanes v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
void lanes_store(void* at, lanes v) {
  std::memcpy(at, &v, sizeof v);
}

// The sweep is taken in blocks of this many runs.
constexpr std::uint32_t block_runs = 8;
// The runs a block reads: one before it, its own and one after it.
constexpr std::uint32_t block_reads = block_runs + 2;

// The change around cell (i, j) from the pressures as they stand now; neighbours wrap.
inline std::uint32_t weather_change(const weather_grid& grid, std::uint32_t i, std::uint32_t j) {
  const auto x = static_cast<std::int32_t>(i);
  const auto y = static_cast<std::int32_t>(j);
  const std::int32_t* v = grid.values;
  return wrapping(v[weather_pressure_index(x, y) + 1]) -
         wrapping(v[weather_pressure_index(x + 1, y)]) +
         wrapping(v[weather_pressure_index(x - 1, y)]) -
         wrapping(v[weather_pressure_index(x, y + 1)]) +
         wrapping(v[weather_pressure_index(x, y - 1)]);
}

std::int32_t weather_move(std::uint32_t change, std::uint32_t bias) {
  return signed_value(change - bias) >> 7;
}

// The changes of a whole run i from the pressures as they stand, worked out in the grid's
// interleaved layout so that no lanes need shuffling: entry 2j belongs to cell (i, j), entry
// 2j + 1 is a by-product that is never used. Only the two cells at each end wrap. Gives the
// sum of the run's changes.
std::uint32_t weather_run_changes(const weather_grid& grid, std::uint32_t i,
                                  std::uint32_t* changes) {
  const std::int32_t* before = grid.values + 256 * ((i - 1) & 127);
  const std::int32_t* after = grid.values + 256 * ((i + 1) & 127);
  const std::int32_t* run = grid.values + 256 * i;
  const lanes cells = {~0u, 0, ~0u, 0};
  auto change_at = [&](std::uint32_t k, lanes next, lanes east, lanes west) {
    const lanes change = next - lanes_load(after + k) + lanes_load(before + k) - east + west;
    lanes_store(changes + k, change);
    return change & cells;
  };
  // The first and last four values, whose neighbours along the run wrap.
  const auto u = [](std::int32_t v) { return wrapping(v); };
  lanes total = change_at(0, lanes_load(run + 1), lanes_load(run + 2),
                          lanes{u(run[254]), u(run[255]), u(run[0]), u(run[1])});
  total += change_at(252, lanes{u(run[253]), u(run[254]), u(run[255]), u(run[0])},
                     lanes{u(run[254]), u(run[255]), u(run[0]), u(run[1])}, lanes_load(run + 250));
  for (std::uint32_t k = 4; k < 252; k += 4)
    total +=
        change_at(k, lanes_load(run + k + 1), lanes_load(run + k + 2), lanes_load(run + k - 2));
  return total[0] + total[2];
}

// Adds the moves of a block's changes into the runs it did not read. For run j the cells
// (j, i0) .. (j, i0 + 7) lie together, a forcing after each; the changes of runs j and j + 1
// of one block run lie side by side, so two runs are taken at a time.
void weather_block_moves_add(weather_grid& grid, std::uint32_t i0,
                             const std::uint32_t (*changes)[256], std::uint32_t bias) {
  const lanes cells = {~0u, 0, ~0u, 0};
  const lanes bias_lanes = lanes{} + bias;
  auto moves = [&](lanes change) {
    return reinterpret_cast<lanes>(reinterpret_cast<signed_lanes>(change - bias_lanes) >> 7) &
           cells;
  };
  auto add = [](std::int32_t* at, lanes a, lanes b, lanes c, lanes d) {
    lanes_store(at, lanes_load(at) + a);
    lanes_store(at + 4, lanes_load(at + 4) + b);
    lanes_store(at + 8, lanes_load(at + 8) + c);
    lanes_store(at + 12, lanes_load(at + 12) + d);
  };
  for (std::uint32_t j = 0; j < weather_side; j += 2) {
    const lanes c0 = lanes_load(changes[0] + 2 * j), c1 = lanes_load(changes[1] + 2 * j);
    const lanes c2 = lanes_load(changes[2] + 2 * j), c3 = lanes_load(changes[3] + 2 * j);
    const lanes c4 = lanes_load(changes[4] + 2 * j), c5 = lanes_load(changes[5] + 2 * j);
    const lanes c6 = lanes_load(changes[6] + 2 * j), c7 = lanes_load(changes[7] + 2 * j);
    if (((j - (i0 - 1)) & 127) >= block_reads)
      add(grid.values + 256 * j + 2 * i0, moves(__builtin_shufflevector(c0, c1, 0, 1, 4, 5)),
          moves(__builtin_shufflevector(c2, c3, 0, 1, 4, 5)),
          moves(__builtin_shufflevector(c4, c5, 0, 1, 4, 5)),
          moves(__builtin_shufflevector(c6, c7, 0, 1, 4, 5)));
    if (((j + 1 - (i0 - 1)) & 127) >= block_reads)
      add(grid.values + 256 * (j + 1) + 2 * i0, moves(__builtin_shufflevector(c0, c1, 2, 3, 6, 7)),
          moves(__builtin_shufflevector(c2, c3, 2, 3, 6, 7)),
          moves(__builtin_shufflevector(c4, c5, 2, 3, 6, 7)),
          moves(__builtin_shufflevector(c6, c7, 2, 3, 6, 7)));
  }
}

}  // namespace

void weather_step(diagnostics& report, weather_grid* weather) {
  if (weather == nullptr) {
    report_error(report, "Weather Unset");
    return;
  }
  weather_grid& grid = *weather;
  const std::uint32_t bias = wrapping(grid.change_total >> 7);
  std::uint32_t sum = 0;
  // The changes of a block's runs. Those for runs the block does not read wait here and are
  // moved when the block ends: going down a column of the grid one cell at a time would touch
  // a new cache line for every cell.
  std::uint32_t changes[block_runs][256];
  for (std::uint32_t i0 = 0; i0 < weather_side; i0 += block_runs) {
    // The runs this block reads, in increasing order (they wrap at the first and last block).
    std::uint32_t reads[block_reads];
    for (std::uint32_t n = 0; n < block_reads; ++n) reads[n] = (i0 - 1 + n) & 127;
    std::sort(reads, reads + block_reads);
    for (std::uint32_t i = i0; i < i0 + block_runs; ++i) {
      // The sweep runs in place, so a change may read a pressure moved earlier in the same
      // run. A run's moves land on the cells (j, i); the only ones read again later in the run
      // are (i - 1, i) at j = i, (i, i) at j = i + 1 and, across the wrap, the reads at
      // j = 127. Those few are found afresh, in order; every other change equals the one from
      // the run's start.
      std::uint32_t* run = changes[i - i0];
      sum += weather_run_changes(grid, i, run);
      for (std::uint32_t j : reads) {
        if (j - i <= 1 || j == 127) {
          const std::uint32_t change = weather_change(grid, i, j);
          sum += change - run[2 * j];
          run[2 * j] = change;
        }
        // The change goes to the mirror cell across the diagonal (on its own cell the field
        // would grow without bound); into the runs this block reads it goes at once.
        std::int32_t& mirror = grid.values[256 * j + 2 * i];
        mirror = signed_value(wrapping(mirror) + wrapping(weather_move(run[2 * j], bias)));
      }
    }
    weather_block_moves_add(grid, i0, changes, bias);
  }
  grid.change_total = signed_value(sum);
}

std::int32_t weather_pressure_at(diagnostics& report, const weather_grid* weather, std::int32_t x,
                                 std::int32_t y) {
  if (weather == nullptr) return report_error(report, "Weather Unset");
  if (x < 0 || x >= static_cast<std::int32_t>(weather_side) || y < 0 ||
      y >= static_cast<std::int32_t>(weather_side))
    return report_error(report, "Weather Location Out");
  return weather->values[weather_pressure_index(x, y)];
}
