// The lane kernels of the interleaved store (brain_lanes_step): bands of 16, 8 and 1 lanes
// with lanes held still, bands not full, strides wider or narrower than the band, against the
// model lane by lane. Built by run_review.sh for trees whose kernel has this interface.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "beings/brain_kernel.h"
#include "review/brain_slow_model.h"
#include "review/review_cases.h"

namespace {

using namespace review;

TEST(brain_review, lane_kernels_step_each_lane_as_the_model_does) {
  std::mt19937 generator(7);
  const std::uint32_t widths[] = {16, 8, 1};
  for (brain_kernel_kind kind : kernels_here()) {
    for (std::uint32_t width : widths) {
      for (std::uint32_t round = 0; round < 18 * review_scale(); ++round) {
        const std::uint32_t owned = 1 + generator() % width;
        // Rows as wide as the band, wider, or narrower (a last band of fewer lanes than the
        // vector: the lanes past the row alias the next row's first ones and are held still).
        std::uint32_t stride = width + (round % 3 == 0 ? 0 : 16 * (generator() % 3));
        if (round % 3 == 2 && owned < width) stride = owned + generator() % (width - owned);
        const std::uint32_t placed = stride < width ? stride : width;  // lanes with bytes
        const std::size_t half = std::size_t{slow_model::cells} * stride + width;
        bytes current(half), previous(half);
        std::vector<bytes> lanes(placed, bytes(grid_size));
        std::vector<triple> triples(width);
        std::vector<bool> still(width);
        std::vector<brain_lane_weights> weights(width);
        for (std::uint32_t k = 0; k < width; ++k) {
          if (k < placed)
            grid_fill(lanes[k].data(), static_cast<grid_kind>(generator() % 6), generator);
          // Every triple family, with all owned lanes stepping or some held still.
          triples[k] = triple_of_family(static_cast<triple_family>(round / 3 % 3), generator);
          still[k] = k >= owned || (round / 9 % 2 == 1 && generator() % 5 == 0);
          weights[k] =
              still[k] ? brain_lane_weights_still()
                       : brain_lane_weights_make(triples[k].c[0], triples[k].c[1], triples[k].c[2]);
        }
        // Whatever lies between the lanes and after the last row is noise the step must not
        // mind, and must not write.
        for (auto& b : current) b = static_cast<std::uint8_t>(generator());
        for (auto& b : previous) b = static_cast<std::uint8_t>(generator());
        for (std::uint32_t k = 0; k < placed; ++k)
          for (std::uint32_t i = 0; i < slow_model::cells; ++i) {
            current[std::size_t{i} * stride + k] = lanes[k][i];
            previous[std::size_t{i} * stride + k] = lanes[k][slow_model::cells + i];
          }
        const bytes current_before = current, previous_before = previous;
        brain_lanes_step(kind, current.data(), previous.data(), stride, width, owned,
                         weights.data());
        for (std::uint32_t k = 0; k < placed; ++k) {
          bytes model = lanes[k];
          if (!still[k])
            slow_model::brain_step(model.data(), triples[k].c[0], triples[k].c[1], triples[k].c[2]);
          bytes engine(grid_size);
          for (std::uint32_t i = 0; i < slow_model::cells; ++i) {
            engine[i] = current[std::size_t{i} * stride + k];
            engine[slow_model::cells + i] = previous[std::size_t{i} * stride + k];
          }
          ASSERT_EQ(engine, model)
              << kernel_name(kind) << " width " << width << " owned " << owned << " stride "
              << stride << " lane " << k << (still[k] ? " (still)" : "") << " triple "
              << triple_text(triples[k]) << ": "
              << difference_text(engine.data(), model.data(), grid_size);
        }
        // Bytes that belong to no lane stay as they were.
        for (std::size_t at = 0; at < half; ++at) {
          const bool lane_byte =
              at < std::size_t{slow_model::cells} * stride && at % stride < width;
          if (lane_byte) continue;
          ASSERT_EQ(current[at], current_before[at]) << kernel_name(kind) << " wrote byte " << at;
          ASSERT_EQ(previous[at], previous_before[at]) << kernel_name(kind) << " wrote byte " << at;
        }
      }
    }
  }
}

}  // namespace
