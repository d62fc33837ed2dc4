// The brain step over the lanes of bands: several brains stored lane-interleaved (cell i of lane
// k at byte i * stride + k) go through one sweep together, one vector lane each. Every lane is
// stepped exactly as it would be alone; a lane that is held still keeps both halves.
//   - Weights are pre-scaled by 2^14, so that the stored byte, bits 10..17 of the rule's sum,
//     is the top byte of the scaled sum taken mod 2^32.
#pragma once

#include <cstdint>

// Which code steps the lanes: the portable one runs on any processor, the AVX2 one only where
// the processor has AVX2. Both give the same bytes.
enum class brain_kernel_kind : std::uint8_t { portable = 0, avx2 = 1 };

// The coefficients of one lane, as the sweep uses them.
struct brain_lane_weights {
  std::uint32_t neighbours;  // c0 << 14
  std::uint32_t value;       // (c1 + c2) << 14, mod 2^32
  std::uint32_t previous;    // c2 << 14
  std::uint8_t keep;         // 0xFF: the lane steps; 0: the lane is held still
};

// The weights of a lane stepped with (c0, c1, c2).
brain_lane_weights brain_lane_weights_make(std::uint16_t c0, std::uint16_t c1, std::uint16_t c2);

// The weights of a lane that must not change: its current half stays as it is (the rule with
// (0, 1024, 0)) and its previous half too.
brain_lane_weights brain_lane_weights_still();

// The best kind this processor runs.
brain_kernel_kind brain_kernel_best();

// True when this processor runs `kind`.
bool brain_kernel_runs(brain_kernel_kind kind);

constexpr std::uint32_t brain_sweep_lanes = 8;  // the lanes of a full band

// A band as the sweep steps it: `stride` lanes (1 .. 8), cell i of lane k at
// current[i * stride + k] and previous[i * stride + k], weights[k] for lanes 0 .. 7 (those
// past the stride are not written, whatever they say). A band narrower than 8 lanes but
// wider than one must have 8 - stride readable bytes after the last row of each half.
struct brain_sweep_band {
  std::uint8_t* current;
  std::uint8_t* previous;
  std::uint32_t stride;
  const brain_lane_weights* weights;
};

// One step of `count` bands (1 .. 3): full bands first and a narrow one last go in one sweep,
// their chains through the cell before overlapping; in other mixes two full bands first still
// go as a pair, the rest band by band. A kind the processor cannot run falls back to portable.
void brain_bands_step(brain_kernel_kind kind, const brain_sweep_band* bands, std::uint32_t count);
