// The band kernels of the store in bands of 8 (brain_bands_step): one band or two side by
// side, full or narrower (1 .. 8 lanes), lanes held still, weights past a band's lanes that
// must not matter, against the model lane by lane. Built by run_review.sh for trees whose
// kernel has this interface.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "beings/brain_kernel.h"
#include "review/brain_slow_model.h"
#include "review/review_cases.h"

namespace {

using namespace review;

constexpr std::uint32_t cells = slow_model::cells;

// The most bands one call takes, as the tree's kernel header states it (run_review.sh reads it).
#ifndef REVIEW_BANDS_PER_CALL
#define REVIEW_BANDS_PER_CALL 2
#endif
constexpr std::uint32_t brain_bands_per_call_most = REVIEW_BANDS_PER_CALL;

// One band's memory: each half holds stride x 32768 bytes of lanes, then 8 bytes of slack the
// sweep may read, then guard bytes that nothing may touch.
struct band_memory {
  std::uint32_t stride;
  bytes current, previous;
  std::vector<bytes> lanes;       // the model's grids, one a lane
  std::vector<triple> triples;    // a lane's coefficients
  std::vector<bool> still;        // held still
  brain_lane_weights weights[8];  // all eight, those past the stride random
};

// `still_one_in`: a lane is held still one time in that many (0: never).
void band_make(band_memory& b, std::uint32_t stride, triple_family family,
               std::uint32_t still_one_in, std::mt19937& generator) {
  b.stride = stride;
  const std::size_t half = std::size_t{cells} * stride + 8 + 64;
  b.current.resize(half);
  b.previous.resize(half);
  for (auto& x : b.current) x = static_cast<std::uint8_t>(generator());
  for (auto& x : b.previous) x = static_cast<std::uint8_t>(generator());
  b.lanes.assign(stride, bytes(grid_size));
  b.triples.resize(8);
  b.still.resize(8);
  for (std::uint32_t k = 0; k < 8; ++k) {
    b.triples[k] = triple_of_family(family, generator);
    b.still[k] = k < stride && still_one_in != 0 && generator() % still_one_in == 0;
    b.weights[k] = b.still[k] ? brain_lane_weights_still()
                              : brain_lane_weights_make(b.triples[k].c[0], b.triples[k].c[1],
                                                        b.triples[k].c[2]);
  }
  for (std::uint32_t k = 0; k < stride; ++k) {
    grid_fill(b.lanes[k].data(), static_cast<grid_kind>(generator() % 6), generator);
    for (std::uint32_t i = 0; i < cells; ++i) {
      b.current[std::size_t{i} * stride + k] = b.lanes[k][i];
      b.previous[std::size_t{i} * stride + k] = b.lanes[k][cells + i];
    }
  }
}

::testing::AssertionResult band_agrees(const band_memory& b, const bytes& current_before,
                                       const bytes& previous_before) {
  for (std::uint32_t k = 0; k < b.stride; ++k) {
    bytes model = b.lanes[k];
    if (!b.still[k])
      slow_model::brain_step(model.data(), b.triples[k].c[0], b.triples[k].c[1], b.triples[k].c[2]);
    bytes engine(grid_size);
    for (std::uint32_t i = 0; i < cells; ++i) {
      engine[i] = b.current[std::size_t{i} * b.stride + k];
      engine[cells + i] = b.previous[std::size_t{i} * b.stride + k];
    }
    if (engine != model)
      return ::testing::AssertionFailure()
             << "lane " << k << (b.still[k] ? " (still)" : "") << " triple "
             << triple_text(b.triples[k]) << ": "
             << difference_text(engine.data(), model.data(), grid_size);
  }
  for (std::size_t at = std::size_t{cells} * b.stride; at < b.current.size(); ++at) {
    if (b.current[at] != current_before[at] || b.previous[at] != previous_before[at])
      return ::testing::AssertionFailure() << "byte " << at << " past the band was written";
  }
  return ::testing::AssertionSuccess();
}

// Up to three bands a call: full ones side by side, a narrow one after full ones, and mixes
// in other orders; trees whose kernel takes fewer bands a call get only the counts it takes.
TEST(brain_review, band_kernels_step_each_lane_as_the_model_does) {
  std::mt19937 generator(8);
  struct band_case {
    std::uint32_t count;
    std::uint32_t strides[3];
  };
  std::vector<band_case> cases = {
      {2, {8, 8, 0}}, {2, {8, 3, 0}}, {2, {2, 8, 0}}, {2, {5, 7, 0}}, {2, {1, 8, 0}},
      {2, {8, 1, 0}}, {2, {1, 1, 0}}, {1, {8, 0, 0}}, {1, {1, 0, 0}},
  };
  for (std::uint32_t n = 2; n < 8; ++n) cases.push_back({1, {n, 0, 0}});
  if (brain_bands_per_call_most >= 3) {
    const band_case three[] = {{3, {8, 8, 2}}, {3, {8, 8, 8}}, {3, {8, 8, 1}}, {3, {8, 8, 7}},
                               {3, {2, 8, 8}}, {3, {8, 3, 8}}, {3, {1, 1, 1}}, {3, {5, 6, 7}}};
    cases.insert(cases.end(), std::begin(three), std::end(three));
  }
  for (brain_kernel_kind kind : kernels_here()) {
    // Every triple family, with all lanes stepping and with some held still.
    for (std::uint32_t variant = 0; variant < 6 * review_scale(); ++variant) {
      const auto family = static_cast<triple_family>(variant % 3);
      const std::uint32_t still_one_in = variant % 6 < 3 ? 0 : 4;
      for (const band_case& c : cases) {
        band_memory memory[3];
        brain_sweep_band bands[3];
        std::vector<bytes> current_before, previous_before;
        for (std::uint32_t j = 0; j < c.count; ++j) {
          band_make(memory[j], c.strides[j], family, still_one_in, generator);
          bands[j] = {memory[j].current.data(), memory[j].previous.data(), c.strides[j],
                      memory[j].weights};
          current_before.push_back(memory[j].current);
          previous_before.push_back(memory[j].previous);
        }
        brain_bands_step(kind, bands, c.count);
        for (std::uint32_t j = 0; j < c.count; ++j) {
          ASSERT_TRUE(band_agrees(memory[j], current_before[j], previous_before[j]))
              << kernel_name(kind) << ", " << c.count << " bands of strides " << c.strides[0] << " "
              << c.strides[1] << " " << c.strides[2] << ", band " << j << ", family "
              << static_cast<int>(family) << ", still one in " << still_one_in;
        }
      }
    }
  }
}

}  // namespace
