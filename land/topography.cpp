// Island generation: seven passes of random raises and lowerings at shrinking tile sizes, each
// followed by four 3 x 3 box sweeps. Everything wraps at the map's edges, and all draws come
// from a copy of the generator words, so equal words always give the same island.
#include "land/topography.h"

#include <cstring>

namespace {

constexpr std::uint32_t pass_count = 7;
constexpr std::uint8_t raise_step = 20;
constexpr std::uint8_t lower_step = static_cast<std::uint8_t>(256 - 20);

// Passes that lay their pattern along the diagonals.
bool pass_is_diagonal(std::uint32_t pass) {
  return pass == 2 || pass == 3 || pass == 6;
}

// Raises or lowers every tile of the pass by one step. In a diagonal pass cell (x, y) moves
// cell (x + y, x - y) instead of itself; (x, y) and (x + 128, y + 128) meet on the same target
// and both changes count.
void topography_raise(std::uint8_t* map, random_seed& seed, std::uint32_t pass) {
  const std::uint32_t side = 64u >> pass;
  const std::uint32_t blocks = 1u << pass;
  const bool diagonal = pass_is_diagonal(pass);
  for (std::uint32_t by = 0; by < blocks; ++by) {
    for (std::uint32_t bx = 0; bx < blocks; ++bx) {
      const std::uint16_t bits = random_next(seed);
      for (std::uint32_t ty = 0; ty < 4; ++ty) {
        for (std::uint32_t tx = 0; tx < 4; ++tx) {
          const std::uint8_t step = ((bits >> (4 * ty + tx)) & 1) ? raise_step : lower_step;
          const std::uint32_t x0 = side * (4 * bx + tx);
          const std::uint32_t y0 = side * (4 * by + ty);
          for (std::uint32_t y = y0; y < y0 + side; ++y) {
            for (std::uint32_t x = x0; x < x0 + side; ++x) {
              const std::uint32_t target =
                  diagonal ? ((x + y) & 255) + 256 * ((x - y) & 255) : x + 256 * y;
              map[target] = static_cast<std::uint8_t>(map[target] + step);
            }
          }
        }
      }
    }
  }
}

// One box sweep from `from` into `to` (separate maps): each cell becomes the floor of the mean
// of its 3 x 3 wrapped neighbourhood. Column sums of three rows are formed once per row and
// then added three at a time; the total is the same nine heights as the plain definition.
void topography_box_sweep(const std::uint8_t* from, std::uint8_t* to) {
  std::uint16_t column[map_side + 2];
  for (std::uint32_t y = 0; y < map_side; ++y) {
    const std::uint8_t* above = from + 256 * ((y - 1) & 255);
    const std::uint8_t* row = from + 256 * y;
    const std::uint8_t* below = from + 256 * ((y + 1) & 255);
    // column[x + 1] holds the sum for column x; the two ends repeat the far edge.
    for (std::uint32_t x = 0; x < map_side; ++x)
      column[x + 1] = static_cast<std::uint16_t>(above[x] + row[x] + below[x]);
    column[0] = column[map_side];
    column[map_side + 1] = column[1];
    std::uint8_t* out = to + 256 * y;
    for (std::uint32_t x = 0; x < map_side; ++x)
      out[x] = static_cast<std::uint8_t>((column[x] + column[x + 1] + column[x + 2]) / 9);
  }
}

}  // namespace

void topography_generate(landscape& land, bool reset, std::uint8_t* scratch) {
  if (reset) {
    land.time = 0;
    land.date = 0;
    land.century = 0;
  }
  random_seed seed = land.generator;
  std::uint8_t* map = landscape_topography(land);
  std::memset(map, water_line, map_cells);
  for (std::uint32_t pass = 0; pass < pass_count; ++pass) {
    topography_raise(map, seed, pass);
    // two round trips through the scratch map leave the result in the topography
    for (int trip = 0; trip < 2; ++trip) {
      topography_box_sweep(map, scratch);
      topography_box_sweep(scratch, map);
    }
  }
}
