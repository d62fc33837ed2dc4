// A deliberately slow, independent reading of the brain pass, written from the
// description of the rule alone: plain loops, 64-bit arithmetic, the wrap done
// with a modulo on every neighbour, nothing shared with the engine's kernels.
// The comparison tests hold the engine to it bit for bit.
#pragma once

#include <cstdint>
#include <vector>

namespace slow_model {

constexpr int cells = 32768;  // current half; the previous half follows it
constexpr int grid_bytes = 65536;

struct Seed {
  std::uint16_t w0;
  std::uint16_t w1;
};

// The part of a being that the brain pass reads or writes.
struct Being {
  std::uint16_t location_x;
  std::uint16_t location_y;
  std::uint16_t energy;
  std::uint8_t speed;
  Seed seed;
  std::uint16_t brain_state[6];
  std::uint8_t* grid;  // 65536 bytes
};

// The land facts the awake test needs.
struct Land {
  const std::uint8_t* topography;  // 256 x 256 heights, column + 256 * row
  std::uint32_t time;              // minute of the day, 0..1439
};

std::uint16_t random_next(Seed& seed);
// Advances the seed as the generator does and returns the new first word.

int being_awake(const Land& land, const Being& being);
// 0 asleep, 1 awake at night, 2 awake by day or in water.

void brain_step(std::uint8_t* grid, std::uint16_t c0, std::uint16_t c1, std::uint16_t c2);
// One in-place sweep of the second-order rule over the 32768 cells.

void coefficients_for_mode(std::uint8_t mode, const std::uint16_t triple[3], std::uint16_t out[3]);
// The coefficients a brain is stepped with, formed from its triple by the mode.

void brains_cycle(const Land& land, std::vector<Being>& beings, std::uint8_t mode);
// The whole pass over the beings in slot order: triple, frozen skip, noise, step.

}  // namespace slow_model
