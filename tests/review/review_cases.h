// Shared pieces of the brain review: grids of several kinds, coefficient triples of every kind,
// and the text that names the first byte where the engine and the slow model part.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "beings/brain_kernel.h"
#include "review/brain_slow_model.h"

namespace review {

using bytes = std::vector<std::uint8_t>;
inline constexpr std::size_t grid_size = slow_model::grid_bytes;

inline std::uint32_t review_scale() {
  const char* text = std::getenv("VELDMOOR_REVIEW_SCALE");
  if (text == nullptr) return 1;
  long value = std::strtol(text, nullptr, 10);
  return value < 1 ? 1 : static_cast<std::uint32_t>(value);
}

inline std::vector<brain_kernel_kind> kernels_here() {
  std::vector<brain_kernel_kind> kinds = {brain_kernel_kind::portable};
  if (brain_kernel_runs(brain_kernel_kind::avx2)) kinds.push_back(brain_kernel_kind::avx2);
  return kinds;
}

inline const char* kernel_name(brain_kernel_kind kind) {
  return kind == brain_kernel_kind::avx2 ? "avx2" : "portable";
}

// The first byte where two grids differ, or -1.
inline long first_difference(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return -1;
}

inline std::string difference_text(const std::uint8_t* engine, const std::uint8_t* model,
                                   std::size_t count) {
  long at = first_difference(engine, model, count);
  if (at < 0) return "";
  std::ostringstream out;
  out << "first difference at byte " << at << " ("
      << (at < slow_model::cells ? "current" : "previous") << " cell " << (at % slow_model::cells)
      << "): engine " << int{engine[at]} << ", model " << int{model[at]};
  return out.str();
}

// Grid contents of several kinds: the rule's sums behave differently on each.
enum class grid_kind : std::uint8_t { zero, uniform, sparse, saturated, halves_equal, low };

inline void grid_fill(std::uint8_t* grid, grid_kind kind, std::mt19937& generator) {
  std::uniform_int_distribution<int> byte(0, 255);
  for (std::size_t i = 0; i < grid_size; ++i) {
    switch (kind) {
      case grid_kind::zero:
        grid[i] = 0;
        break;
      case grid_kind::uniform:
        grid[i] = static_cast<std::uint8_t>(byte(generator));
        break;
      case grid_kind::sparse:
        grid[i] = (generator() % 61 == 0) ? static_cast<std::uint8_t>(byte(generator)) : 0;
        break;
      case grid_kind::saturated:
        grid[i] = (generator() % 3 == 0) ? 255 : static_cast<std::uint8_t>(250 + generator() % 6);
        break;
      case grid_kind::halves_equal:
        grid[i] = i < static_cast<std::size_t>(slow_model::cells)
                      ? static_cast<std::uint8_t>(byte(generator))
                      : grid[i - slow_model::cells];
        break;
      case grid_kind::low:
        grid[i] = static_cast<std::uint8_t>(generator() % 4);
        break;
    }
  }
}

struct triple {
  std::uint16_t c[3];
};

// Triples of every kind: the birth ones, the frozen one, all zero, the extremes and words at
// and above 32768, where a signed 16-bit reading would go wrong, and the sums c1 + c2 that
// leave 16 bits.
inline const std::vector<triple>& fixed_triples() {
  static const std::vector<triple> table = {
      {{171, 0, 146}},       {{86, 501, 73}}, {{0, 1024, 0}},          {{0, 0, 0}},
      {{1024, 0, 0}},        {{0, 0, 1024}},  {{65535, 65535, 65535}}, {{65535, 0, 0}},
      {{0, 65535, 0}},       {{0, 0, 65535}}, {{32768, 32768, 32768}}, {{32767, 32769, 1}},
      {{0, 1024, 1}},        {{1, 1024, 0}},  {{0, 1023, 0}},          {{40000, 30000, 50000}},
      {{146, 65535, 65535}}, {{171, 1, 146}}, {{7, 32768, 32768}},     {{60000, 0, 60000}},
  };
  return table;
}

inline triple triple_random(std::mt19937& generator) {
  triple t;
  switch (generator() % 5) {
    case 0:  // anywhere in 16 bits
      for (auto& c : t.c) c = static_cast<std::uint16_t>(generator());
      break;
    case 1:  // at or above 32768
      for (auto& c : t.c) c = static_cast<std::uint16_t>(32768 + generator() % 32768);
      break;
    case 2:  // small, like the birth triples
      for (auto& c : t.c) c = static_cast<std::uint16_t>(generator() % 1100);
      break;
    case 3:  // near the frozen triple
      t = triple{{static_cast<std::uint16_t>(generator() % 2),
                  static_cast<std::uint16_t>(1023 + generator() % 3),
                  static_cast<std::uint16_t>(generator() % 2)}};
      break;
    default:  // a fixed one
      t = fixed_triples()[generator() % fixed_triples().size()];
      break;
  }
  return t;
}

// Which triples a whole table or band draws from: kernels take other paths when every lane's
// weights are small (c1 + c2 and c2 below 32768), as the birth triples are.
enum class triple_family : std::uint8_t { any, small, birth };

inline triple triple_of_family(triple_family family, std::mt19937& generator) {
  switch (family) {
    case triple_family::any:
      return triple_random(generator);
    case triple_family::small:
      return triple{{static_cast<std::uint16_t>(generator()),
                     static_cast<std::uint16_t>(generator() % 16384),
                     static_cast<std::uint16_t>(generator() % 16384)}};
    case triple_family::birth:
    default:
      return generator() % 2 == 0 ? triple{{171, 0, 146}} : triple{{86, 501, 73}};
  }
}

inline std::string triple_text(const triple& t) {
  return "(" + std::to_string(t.c[0]) + ", " + std::to_string(t.c[1]) + ", " +
         std::to_string(t.c[2]) + ")";
}

}  // namespace review
