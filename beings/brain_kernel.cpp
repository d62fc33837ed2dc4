#include "beings/brain_kernel.h"

#include <cstddef>
#include <cstring>

#include "core/processor.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// The helpers below pass wide vectors by value; they are always inlined, so no call between
// differently compiled code ever uses the vector ABI the warning is about.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr std::uint32_t cells = 32768;
constexpr std::uint32_t ring_mask = cells - 1;
constexpr std::uint32_t row = 32;
constexpr std::uint32_t plane = 1024;
constexpr std::uint32_t sum_scale = 14;
constexpr std::uint32_t byte_shift = 24;

// One vector lane per brain, in parts of at most 8 lanes: 8 lanes of 32 bits fill one AVX2
// register (two SSE2 ones), and wider vectors than the target has compile poorly.
template <std::uint32_t width>
struct vectors {
  typedef std::uint32_t u32 __attribute__((vector_size(4 * width)));
  typedef std::uint16_t u16 __attribute__((vector_size(2 * width)));
  typedef std::uint8_t u8 __attribute__((vector_size(width)));
  typedef std::uint8_t u8x4 __attribute__((vector_size(4 * width)));
};

template <std::uint32_t width>
[[gnu::always_inline]] inline typename vectors<width>::u8 bytes_load(const std::uint8_t* at) {
  typename vectors<width>::u8 v;
  std::memcpy(&v, at, width);
  return v;
}

template <std::uint32_t width>
[[gnu::always_inline]] inline typename vectors<width>::u16 wide_load(const std::uint8_t* at) {
  return __builtin_convertvector(bytes_load<width>(at), typename vectors<width>::u16);
}

// Bytes to 32 bits by way of 16, which the compiler turns into two widening moves; straight
// to 32 bits it converts lane by lane.
template <std::uint32_t width>
[[gnu::always_inline]] inline typename vectors<width>::u32 wide32(
    const typename vectors<width>::u8& bytes) {
  return __builtin_convertvector(__builtin_convertvector(bytes, typename vectors<width>::u16),
                                 typename vectors<width>::u32);
}

// The top byte of every 32-bit lane.
template <std::uint32_t width>
[[gnu::always_inline]] inline typename vectors<width>::u8 top_bytes(
    const typename vectors<width>::u32& x) {
  const auto bytes = reinterpret_cast<const typename vectors<width>::u8x4&>(x);
  static_assert(width == 8);
  return __builtin_shufflevector(bytes, bytes, 3, 7, 11, 15, 19, 23, 27, 31);
}

// The sweep's state for one part of the lanes: their weights and the new value of the cell
// before.
template <std::uint32_t width>
struct sweep_part {
  typename vectors<width>::u32 neighbours, value, previous, left;
  typename vectors<width>::u8 keep;
  std::uint32_t own;  // the bytes of each row this part writes: its lanes in the band
  std::uint8_t* current;
  std::uint8_t* previous_half;
  std::size_t stride;
};

// Cell i of one part. The neighbours are read from memory as they stand, so those below i
// (around the ring) are already new and those above still old, as the in-place sweep demands;
// the one before, i - 1, comes from the register. `wrap` takes indices around the ring, which
// only the first and the last plane need.
template <std::uint32_t width, bool wrap>
[[gnu::always_inline]] inline void part_step(sweep_part<width>& s, std::uint32_t i) {
  using v = vectors<width>;
  std::uint8_t* current = s.current;
  std::uint8_t* previous = s.previous_half;
  const std::size_t stride = s.stride;
  const std::uint32_t mask = wrap ? ring_mask : ~std::uint32_t{0};
  const typename v::u16 others = wide_load<width>(current + ((i + 1) & mask) * stride) +
                                 wide_load<width>(current + ((i + row) & mask) * stride) +
                                 wide_load<width>(current + ((i - row) & mask) * stride) +
                                 wide_load<width>(current + ((i + plane) & mask) * stride) +
                                 wide_load<width>(current + ((i - plane) & mask) * stride);
  std::uint8_t* here = current + i * stride;
  std::uint8_t* before = previous + i * stride;
  const typename v::u8 value = bytes_load<width>(here);
  const typename v::u8 old = bytes_load<width>(before);
  // Weight x left + weight x others = weight x (left + others) mod 2^32: one multiply.
  const typename v::u32 sum =
      s.neighbours * (s.left + __builtin_convertvector(others, typename v::u32)) +
      s.value * wide32<width>(value) - s.previous * wide32<width>(old);
  s.left = sum >> byte_shift;
  const typename v::u8 result = top_bytes<width>(sum);
  const typename v::u8 kept = (value & s.keep) | (old & ~s.keep);
  if (s.own == width) {
    std::memcpy(here, &result, width);
    std::memcpy(before, &kept, width);
  } else {
    std::memcpy(here, &result, s.own);
    std::memcpy(before, &kept, s.own);
  }
}

template <std::uint32_t width>
[[gnu::always_inline]] inline void part_start(sweep_part<width>& s, const brain_sweep_band& band) {
  s.own = band.stride;
  s.current = band.current;
  s.previous_half = band.previous;
  s.stride = band.stride;
  // Lanes gathered in arrays, then taken whole: g++ -O3 reads lanes written one by one into a
  // vector as a use of the unset rest.
  std::uint32_t neighbours[width], value[width], previous[width];
  std::uint8_t keep[width];
  for (std::uint32_t k = 0; k < width; ++k) {
    neighbours[k] = band.weights[k].neighbours;
    value[k] = band.weights[k].value;
    previous[k] = band.weights[k].previous;
    keep[k] = band.weights[k].keep;
  }
  std::memcpy(&s.neighbours, neighbours, sizeof neighbours);
  std::memcpy(&s.value, value, sizeof value);
  std::memcpy(&s.previous, previous, sizeof previous);
  std::memcpy(&s.keep, keep, sizeof keep);
  // Cell 0's left neighbour is the last cell, still old.
  s.left = wide32<width>(bytes_load<width>(band.current + (cells - 1) * s.stride));
}

// `parts` bands of `width` lanes side by side: their chains through the left neighbour
// overlap.
template <std::uint32_t width, std::uint32_t parts>
[[gnu::always_inline]] inline void vector_sweep(const brain_sweep_band* bands) {
  sweep_part<width> s[parts];
  for (std::uint32_t j = 0; j < parts; ++j) part_start<width>(s[j], bands[j]);
  for (std::uint32_t i = 0; i < plane; ++i) {
    for (std::uint32_t j = 0; j < parts; ++j) part_step<width, true>(s[j], i);
  }
  for (std::uint32_t i = plane; i < cells - plane; ++i) {
    for (std::uint32_t j = 0; j < parts; ++j) part_step<width, false>(s[j], i);
  }
  for (std::uint32_t i = cells - plane; i < cells; ++i) {
    for (std::uint32_t j = 0; j < parts; ++j) part_step<width, true>(s[j], i);
  }
}

// One or two lanes in plain integers, the lanes' chains side by side. The weights and the
// chains are copies the byte stores cannot reach, so they stay in registers. A cell reads all
// it needs before it writes: a read just after a write to a neighbouring byte may wait for it,
// which would chain the lanes one after the other.
template <std::uint32_t lanes>
struct scalar_lanes {
  brain_lane_weights weights[lanes];
  std::uint32_t left[lanes];
  std::uint32_t value[lanes];  // cell i's old value, read by cell i - 1 as its neighbour
};

template <std::uint32_t lanes>
[[gnu::always_inline]] inline void scalar_lanes_start(scalar_lanes<lanes>& s,
                                                      const std::uint8_t* current,
                                                      std::size_t stride,
                                                      const brain_lane_weights* weights) {
  for (std::uint32_t k = 0; k < lanes; ++k) {
    s.weights[k] = weights[k];
    s.left[k] = current[(cells - 1) * stride + k];  // cell 0's left neighbour, still old
    s.value[k] = current[k];
  }
}

template <std::uint32_t lanes>
[[gnu::always_inline]] inline void scalar_cell(scalar_lanes<lanes>& s, std::uint8_t* current,
                                               std::uint8_t* previous, std::size_t stride,
                                               std::uint32_t i, std::uint32_t mask) {
  std::uint32_t next[lanes], others[lanes], old[lanes];
#pragma GCC unroll 2
  for (std::uint32_t k = 0; k < lanes; ++k) {
    next[k] = current[((i + 1) & mask) * stride + k];
    others[k] = next[k] + current[((i + row) & mask) * stride + k] +
                current[((i - row) & mask) * stride + k] +
                current[((i + plane) & mask) * stride + k] +
                current[((i - plane) & mask) * stride + k];
    old[k] = previous[i * stride + k];
  }
#pragma GCC unroll 2
  for (std::uint32_t k = 0; k < lanes; ++k) {
    const brain_lane_weights& w = s.weights[k];
    const std::uint32_t value = s.value[k];
    const std::uint32_t sum =
        w.neighbours * (s.left[k] + others[k]) + w.value * value - w.previous * old[k];
    s.left[k] = sum >> byte_shift;
    s.value[k] = next[k];
    previous[i * stride + k] = static_cast<std::uint8_t>((value & w.keep) | (old[k] & ~w.keep));
  }
#pragma GCC unroll 2
  for (std::uint32_t k = 0; k < lanes; ++k) {
    current[i * stride + k] = static_cast<std::uint8_t>(s.left[k]);
  }
}

template <std::uint32_t lanes>
[[gnu::always_inline]] inline void scalar_sweep(std::uint8_t* current, std::uint8_t* previous,
                                                std::size_t stride,
                                                const brain_lane_weights* weights) {
  scalar_lanes<lanes> s;
  scalar_lanes_start<lanes>(s, current, stride, weights);
  for (std::uint32_t i = 0; i < plane; ++i) {
    scalar_cell<lanes>(s, current, previous, stride, i, ring_mask);
  }
  for (std::uint32_t i = plane; i < cells - plane; ++i) {
    scalar_cell<lanes>(s, current, previous, stride, i, ~std::uint32_t{0});
  }
  for (std::uint32_t i = cells - plane; i < cells; ++i) {
    scalar_cell<lanes>(s, current, previous, stride, i, ring_mask);
  }
}

bool band_full(const brain_sweep_band& band) {
  return band.stride == brain_sweep_lanes;
}

// A band narrower than 8 lanes, lane by lane in plain integers: its rows are shorter than the
// vector reads, which would read across rows the sweep has just written in pieces.
void narrow_sweep(const brain_sweep_band& band) {
  for (std::uint32_t k = 0; k < band.stride; ++k) {
    if (band.weights[k].keep == 0) continue;  // held still: left as it is
    scalar_sweep<1>(band.current + k, band.previous + k, band.stride, band.weights + k);
  }
}

void bands_step_portable(const brain_sweep_band* bands, std::uint32_t count) {
  std::uint32_t j = 0;
  if (count >= 2 && band_full(bands[0]) && band_full(bands[1])) {
    vector_sweep<8, 2>(bands);
    j = 2;
  }
  for (; j < count; ++j) {
    if (band_full(bands[j])) {
      vector_sweep<8, 1>(bands + j);
    } else {
      narrow_sweep(bands[j]);
    }
  }
}

#if defined(__x86_64__) || defined(__i386__)
#define VELDMOOR_BRAIN_AVX2 1
// The AVX2 kernel, written out in intrinsics: eight lanes of 32 bits fill a register, a byte
// row widens as it loads, and the new bytes pack back with saturation (every value is below
// 256 after the shift, so the packs are exact).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

struct avx2_part {
  __m256i neighbours, value, previous, left;
  __m128i keep;
  __m128i keep_two;   // the same for two rows at once
  std::uint32_t own;  // the bytes of each row this part writes: its lanes in the band
  // For weights of value and previous below 2^15: (c1 + c2, -c2) a lane, as 16-bit pairs.
  __m256i pairs;
};

// Whether each of the 8 lanes' value weight c1 + c2 and previous weight c2 are below 2^15,
// so that c1 + c2 times the value less c2 times the previous comes from one 16-bit
// multiply-add (the birth triples and the frozen one are all such); the pairs if so.
[[gnu::always_inline]] inline bool avx2_pairs_make(const brain_lane_weights* w, __m256i& pairs) {
  pairs = _mm256_setzero_si256();
  alignas(32) std::int16_t words[16];
  for (std::uint32_t k = 0; k < 8; ++k) {
    const std::uint32_t value = w[k].value >> sum_scale;
    const std::uint32_t previous = w[k].previous >> sum_scale;
    if (value >= 32768 || previous >= 32768) return false;
    words[2 * k] = static_cast<std::int16_t>(value);
    words[2 * k + 1] = static_cast<std::int16_t>(-static_cast<std::int32_t>(previous));
  }
  pairs = _mm256_load_si256(reinterpret_cast<const __m256i*>(words));
  return true;
}

// Value and previous bytes of 8 lanes, interleaved, as 16-bit pairs: one multiply-add; the
// exact difference is scaled like the rest of the sum.
[[gnu::always_inline]] inline __m256i avx2_pairs_rest(__m128i interleaved, __m256i pairs) {
  return _mm256_slli_epi32(_mm256_madd_epi16(_mm256_cvtepu8_epi16(interleaved), pairs), sum_scale);
}

// The first `own` bytes of `bytes` to `at`: a narrow band's row is shorter than the register,
// and a store into the next row would stall that row's loads, which follow at once.
[[gnu::always_inline]] inline void avx2_bytes_store(std::uint8_t* at, __m128i bytes,
                                                    std::uint32_t own) {
  if ((own & 8) != 0) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), bytes);
    bytes = _mm_srli_si128(bytes, 8);
    at += 8;
  }
  if ((own & 4) != 0) {
    const std::uint32_t four = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
    std::memcpy(at, &four, 4);
    bytes = _mm_srli_si128(bytes, 4);
    at += 4;
  }
  if ((own & 2) != 0) {
    const auto two = static_cast<std::uint16_t>(_mm_cvtsi128_si32(bytes));
    std::memcpy(at, &two, 2);
    bytes = _mm_srli_si128(bytes, 2);
    at += 2;
  }
  if ((own & 1) != 0) *at = static_cast<std::uint8_t>(_mm_cvtsi128_si32(bytes));
}

[[gnu::always_inline]] inline __m256i avx2_wide(const std::uint8_t* at) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
}

[[gnu::always_inline]] inline __m128i avx2_wide16(const std::uint8_t* at) {
  return _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
}

[[gnu::always_inline]] inline void avx2_part_start(avx2_part& s, const std::uint8_t* current,
                                                   std::size_t stride, const brain_lane_weights* w,
                                                   std::uint32_t own) {
  s.own = own;
  alignas(32) std::uint32_t n[8], v[8], p[8];
  alignas(16) std::uint8_t keep[16] = {};
  for (std::uint32_t k = 0; k < 8; ++k) {
    n[k] = w[k].neighbours;
    v[k] = w[k].value;
    p[k] = w[k].previous;
    keep[k] = w[k].keep;
  }

  s.neighbours = _mm256_load_si256(reinterpret_cast<const __m256i*>(n));
  s.value = _mm256_load_si256(reinterpret_cast<const __m256i*>(v));
  s.previous = _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
  s.keep = _mm_load_si128(reinterpret_cast<const __m128i*>(keep));
  s.keep_two = _mm_unpacklo_epi64(s.keep, s.keep);
  s.left = avx2_wide(current + (cells - 1) * stride);
}

template <bool wrap, bool paired>
[[gnu::always_inline]] inline void avx2_part_step(avx2_part& s, std::uint8_t* current,
                                                  std::uint8_t* previous, std::size_t stride,
                                                  std::uint32_t i) {
  const std::uint32_t mask = wrap ? ring_mask : ~std::uint32_t{0};
  // The five neighbours other than i - 1 add up in 16 bits (at most 5 x 255).
  const __m128i others = _mm_add_epi16(
      _mm_add_epi16(_mm_add_epi16(avx2_wide16(current + ((i + 1) & mask) * stride),
                                  avx2_wide16(current + ((i + row) & mask) * stride)),
                    _mm_add_epi16(avx2_wide16(current + ((i - row) & mask) * stride),
                                  avx2_wide16(current + ((i + plane) & mask) * stride))),
      avx2_wide16(current + ((i - plane) & mask) * stride));
  std::uint8_t* here = current + i * stride;
  std::uint8_t* before = previous + i * stride;
  const __m128i value = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(here));
  const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(before));
  // Only the add, the multiply and the add after it wait for the cell before.
  __m256i rest;
  if constexpr (paired) {
    rest = avx2_pairs_rest(_mm_unpacklo_epi8(value, old), s.pairs);
  } else {
    rest = _mm256_sub_epi32(_mm256_mullo_epi32(s.value, _mm256_cvtepu8_epi32(value)),
                            _mm256_mullo_epi32(s.previous, _mm256_cvtepu8_epi32(old)));
  }
  const __m256i sum = _mm256_add_epi32(
      _mm256_mullo_epi32(s.neighbours, _mm256_add_epi32(s.left, _mm256_cvtepu16_epi32(others))),
      rest);
  s.left = _mm256_srli_epi32(sum, byte_shift);
  const __m128i words =
      _mm_packus_epi32(_mm256_castsi256_si128(s.left), _mm256_extracti128_si256(s.left, 1));
  if (s.own == 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(here), _mm_packus_epi16(words, words));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(before), _mm_blendv_epi8(old, value, s.keep));
  } else {
    avx2_bytes_store(here, _mm_packus_epi16(words, words), s.own);
    avx2_bytes_store(before, _mm_blendv_epi8(old, value, s.keep), s.own);
  }
}

// Cells i and i + 1 of a full band alone, away from the wrap: one 16-byte read gives a
// neighbour's row for both cells (as for the pair, cell i + 1's neighbours are already as the
// sweep needs them when cell i begins).
template <bool paired>
[[gnu::always_inline]] inline void avx2_part_step_two(avx2_part& s, std::uint8_t* current,
                                                      std::uint8_t* previous, std::uint32_t i) {
  constexpr std::size_t step = brain_sweep_lanes;
  const auto rows = [&](std::uint32_t cell) {
    return _mm256_cvtepu8_epi16(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(current + std::size_t{cell} * step)));
  };
  const __m256i others =
      _mm256_add_epi16(_mm256_add_epi16(_mm256_add_epi16(rows(i + 1), rows(i + row)),
                                        _mm256_add_epi16(rows(i - row), rows(i + plane))),
                       rows(i - plane));
  std::uint8_t* here = current + std::size_t{i} * step;
  std::uint8_t* before = previous + std::size_t{i} * step;
  const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here));
  const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(before), _mm_blendv_epi8(old, value, s.keep_two));
  __m256i rest_first, rest_second;
  if constexpr (paired) {
    rest_first = avx2_pairs_rest(_mm_unpacklo_epi8(value, old), s.pairs);
    rest_second = avx2_pairs_rest(_mm_unpackhi_epi8(value, old), s.pairs);
  } else {
    rest_first = _mm256_sub_epi32(_mm256_mullo_epi32(s.value, _mm256_cvtepu8_epi32(value)),
                                  _mm256_mullo_epi32(s.previous, _mm256_cvtepu8_epi32(old)));
    rest_second = _mm256_sub_epi32(
        _mm256_mullo_epi32(s.value, _mm256_cvtepu8_epi32(_mm_srli_si128(value, 8))),
        _mm256_mullo_epi32(s.previous, _mm256_cvtepu8_epi32(_mm_srli_si128(old, 8))));
  }
  const __m256i others_first = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(others));
  const __m256i others_second = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(others, 1));
  const __m256i first = _mm256_srli_epi32(
      _mm256_add_epi32(_mm256_mullo_epi32(s.neighbours, _mm256_add_epi32(s.left, others_first)),
                       rest_first),
      byte_shift);
  s.left = _mm256_srli_epi32(
      _mm256_add_epi32(_mm256_mullo_epi32(s.neighbours, _mm256_add_epi32(first, others_second)),
                       rest_second),
      byte_shift);
  // Both rows in one store, as no read of this step needs the first row from memory: fewer
  // instructions beside the chain. The packs leave lanes 0-3 of both rows in the low half and
  // lanes 4-7 in the high; the permute puts the bytes back in row order.
  const __m256i words = _mm256_packus_epi32(first, s.left);
  const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words),
                                                    _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(here), _mm256_castsi256_si128(bytes));
}

template <bool paired>
[[gnu::always_inline]] inline void avx2_part_cells(avx2_part& s, std::uint8_t* current,
                                                   std::uint8_t* previous, std::size_t stride) {
  for (std::uint32_t i = 0; i < plane; ++i) {
    avx2_part_step<true, paired>(s, current, previous, stride, i);
  }
  for (std::uint32_t i = plane; i < cells - plane; ++i) {
    avx2_part_step<false, paired>(s, current, previous, stride, i);
  }
  for (std::uint32_t i = cells - plane; i < cells; ++i) {
    avx2_part_step<true, paired>(s, current, previous, stride, i);
  }
}

// Eight lanes, one 8-byte row (or fewer lanes of a narrow band) a cell.
[[gnu::always_inline]] inline void avx2_part_sweep(std::uint8_t* current, std::uint8_t* previous,
                                                   std::size_t stride,
                                                   const brain_lane_weights* weights,
                                                   std::uint32_t own) {
  avx2_part s;
  avx2_part_start(s, current, stride, weights, own);
  if (avx2_pairs_make(weights, s.pairs)) {
    avx2_part_cells<true>(s, current, previous, stride);
  } else {
    avx2_part_cells<false>(s, current, previous, stride);
  }
}

// Two full bands A and B, eight lanes each, side by side. A cell's row of each is read as
// 8 bytes broadcast, and the two are blended into one register and widened to 16-bit words in
// place: A's in the low 128 bits, B's in the high. The 32-bit sums then come in two registers
// of lanes A0-3 B0-3 and A4-7 B4-7, which is the order the packs at the end undo; so every row
// costs one shuffle, like a row of 16 contiguous lanes.
struct avx2_pair {
  __m256i neighbours_x, neighbours_y, value_x, value_y, previous_x, previous_y;
  __m256i pairs_x, pairs_y;  // for weights below 2^15: (c1 + c2, -c2) a lane, as 16-bit pairs
  __m256i left_x, left_y;
  __m256i value_words;  // the old values of this cell's two rows, as the row before read them
  __m128i keep_a, keep_b;
  __m128i keep_two_a, keep_two_b;  // the same for two rows at once
};

[[gnu::always_inline]] inline __m256i avx2_pair_words(const std::uint8_t* a,
                                                      const std::uint8_t* b) {
  const __m256i both = _mm256_blend_epi32(
      _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a))),
      _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b))), 0xF0);
  return _mm256_unpacklo_epi8(both, _mm256_setzero_si256());
}

// Eight 32-bit values of lanes 0-7 of A and of B into the x and y orders.
[[gnu::always_inline]] inline void avx2_pair_order(const std::uint32_t* a, const std::uint32_t* b,
                                                   __m256i& x, __m256i& y) {
  alignas(32) std::uint32_t xs[8], ys[8];
  for (std::uint32_t k = 0; k < 4; ++k) {
    xs[k] = a[k];
    xs[4 + k] = b[k];
    ys[k] = a[4 + k];
    ys[4 + k] = b[4 + k];
  }
  x = _mm256_load_si256(reinterpret_cast<const __m256i*>(xs));
  y = _mm256_load_si256(reinterpret_cast<const __m256i*>(ys));
}

// Sets up the sweep; whether every lane's weights allow the 16-bit multiply-add.
[[gnu::always_inline]] inline bool avx2_pair_start(avx2_pair& s, const brain_sweep_band* bands) {
  std::uint32_t n[2][8], v[2][8], p[2][8], pairs[2][8];
  alignas(16) std::uint8_t keep[2][16] = {};
  bool small = true;
  for (std::uint32_t j = 0; j < 2; ++j) {
    for (std::uint32_t k = 0; k < 8; ++k) {
      const brain_lane_weights& w = bands[j].weights[k];
      n[j][k] = w.neighbours;
      v[j][k] = w.value;
      p[j][k] = w.previous;
      keep[j][k] = w.keep;
      const std::uint32_t value = w.value >> sum_scale;
      const std::uint32_t previous = w.previous >> sum_scale;
      small = small && value < 32768 && previous < 32768;
      pairs[j][k] = (value & 0xFFFF) | ((0u - previous) << 16);
    }
  }
  avx2_pair_order(n[0], n[1], s.neighbours_x, s.neighbours_y);
  avx2_pair_order(v[0], v[1], s.value_x, s.value_y);
  avx2_pair_order(p[0], p[1], s.previous_x, s.previous_y);
  avx2_pair_order(pairs[0], pairs[1], s.pairs_x, s.pairs_y);
  s.keep_a = _mm_load_si128(reinterpret_cast<const __m128i*>(keep[0]));
  s.keep_b = _mm_load_si128(reinterpret_cast<const __m128i*>(keep[1]));
  s.keep_two_a = _mm_unpacklo_epi64(s.keep_a, s.keep_a);
  s.keep_two_b = _mm_unpacklo_epi64(s.keep_b, s.keep_b);
  // Cell 0's left neighbour is the last cell, still old.
  const __m256i last = avx2_pair_words(bands[0].current + (cells - 1) * brain_sweep_lanes,
                                       bands[1].current + (cells - 1) * brain_sweep_lanes);
  s.left_x = _mm256_unpacklo_epi16(last, _mm256_setzero_si256());
  s.left_y = _mm256_unpackhi_epi16(last, _mm256_setzero_si256());
  s.value_words = avx2_pair_words(bands[0].current, bands[1].current);
  return small;
}

// The new values of one cell of the pair from its neighbours but the one before (as 16-bit
// sums), its value and its previous value (as words): left_x and left_y.
template <bool paired>
[[gnu::always_inline]] inline void avx2_pair_chain(avx2_pair& s, __m256i others,
                                                   __m256i value_words, __m256i old_words) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i rest_x, rest_y;
  if constexpr (paired) {
    // Value and previous side by side as 16-bit pairs, one multiply-add a register; the exact
    // difference is scaled like the rest of the sum.
    rest_x = _mm256_slli_epi32(
        _mm256_madd_epi16(_mm256_unpacklo_epi16(value_words, old_words), s.pairs_x), sum_scale);
    rest_y = _mm256_slli_epi32(
        _mm256_madd_epi16(_mm256_unpackhi_epi16(value_words, old_words), s.pairs_y), sum_scale);
  } else {
    rest_x =
        _mm256_sub_epi32(_mm256_mullo_epi32(s.value_x, _mm256_unpacklo_epi16(value_words, zero)),
                         _mm256_mullo_epi32(s.previous_x, _mm256_unpacklo_epi16(old_words, zero)));
    rest_y =
        _mm256_sub_epi32(_mm256_mullo_epi32(s.value_y, _mm256_unpackhi_epi16(value_words, zero)),
                         _mm256_mullo_epi32(s.previous_y, _mm256_unpackhi_epi16(old_words, zero)));
  }
  // Only the add, the multiply and the add after it wait for the cell before.
  s.left_x = _mm256_srli_epi32(
      _mm256_add_epi32(
          _mm256_mullo_epi32(s.neighbours_x,
                             _mm256_add_epi32(s.left_x, _mm256_unpacklo_epi16(others, zero))),
          rest_x),
      byte_shift);
  s.left_y = _mm256_srli_epi32(
      _mm256_add_epi32(
          _mm256_mullo_epi32(s.neighbours_y,
                             _mm256_add_epi32(s.left_y, _mm256_unpackhi_epi16(others, zero))),
          rest_y),
      byte_shift);
}

template <bool wrap, bool paired, bool keep_all>
[[gnu::always_inline]] inline void avx2_pair_step(avx2_pair& s, std::uint8_t* a, std::uint8_t* pa,
                                                  std::uint8_t* b, std::uint8_t* pb,
                                                  std::uint32_t i) {
  constexpr std::size_t step = brain_sweep_lanes;
  const std::uint32_t mask = wrap ? ring_mask : ~std::uint32_t{0};
  const auto at = [&](std::uint32_t cell) { return std::size_t{cell & mask} * step; };
  const __m256i next = avx2_pair_words(a + at(i + 1), b + at(i + 1));
  const __m256i others = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_add_epi16(next, avx2_pair_words(a + at(i + row), b + at(i + row))),
                       _mm256_add_epi16(avx2_pair_words(a + at(i - row), b + at(i - row)),
                                        avx2_pair_words(a + at(i + plane), b + at(i + plane)))),
      avx2_pair_words(a + at(i - plane), b + at(i - plane)));
  const std::size_t here = std::size_t{i} * step;
  const __m256i old_words = avx2_pair_words(pa + here, pb + here);
  // The previous half takes the old values before the current half takes the new ones.
  const __m128i value_a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + here));
  const __m128i value_b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + here));
  if constexpr (keep_all) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pa + here), value_a);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pb + here), value_b);
  } else {
    const __m128i old_a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pa + here));
    const __m128i old_b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pb + here));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pa + here),
                     _mm_blendv_epi8(old_a, value_a, s.keep_a));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pb + here),
                     _mm_blendv_epi8(old_b, value_b, s.keep_b));
  }
  avx2_pair_chain<paired>(s, others, s.value_words, old_words);
  // Words A0-7 in the low half, B0-7 in the high; then bytes.
  const __m256i words = _mm256_packus_epi32(s.left_x, s.left_y);
  const __m256i bytes = _mm256_packus_epi16(words, words);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(a + here), _mm256_castsi256_si128(bytes));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(b + here), _mm256_extracti128_si256(bytes, 1));
  s.value_words = next;
}

// Rows `at` and `at` + 1 of both bands as words: the first row's in `first`, the second's in
// `second`. Two 16-byte reads serve two cells.
[[gnu::always_inline]] inline void avx2_pair_rows(const std::uint8_t* a, const std::uint8_t* b,
                                                  __m256i& first, __m256i& second) {
  const __m256i both = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1);
  first = _mm256_unpacklo_epi8(both, _mm256_setzero_si256());
  second = _mm256_unpackhi_epi8(both, _mm256_setzero_si256());
}

// Cells i and i + 1 of the pair, away from the ring's wrap (1024 <= i, i + 1 < 32768 - 1024).
// Cell i + 1's neighbours i + 2, i + 33 and i + 1025 are still old and i - 31 and i - 1023
// already new when cell i begins, so both cells' rows can be read at once; cell i + 1's left
// neighbour, cell i, comes from the register as always.
template <bool paired, bool keep_all>
[[gnu::always_inline]] inline void avx2_pair_step_two(avx2_pair& s, std::uint8_t* a,
                                                      std::uint8_t* pa, std::uint8_t* b,
                                                      std::uint8_t* pb, std::uint32_t i) {
  constexpr std::size_t step = brain_sweep_lanes;
  const auto at = [&](std::uint32_t cell) { return std::size_t{cell} * step; };
  __m256i next_first, next_second, first, second;
  avx2_pair_rows(a + at(i + 1), b + at(i + 1), next_first, next_second);
  __m256i others_first = next_first;
  __m256i others_second = next_second;
  const auto add_rows = [&](std::uint32_t cell) {
    avx2_pair_rows(a + at(cell), b + at(cell), first, second);
    others_first = _mm256_add_epi16(others_first, first);
    others_second = _mm256_add_epi16(others_second, second);
  };
  add_rows(i + row);
  add_rows(i - row);
  add_rows(i + plane);
  add_rows(i - plane);
  const std::size_t here = at(i);
  __m256i old_first, old_second;
  avx2_pair_rows(pa + here, pb + here, old_first, old_second);
  // The previous half takes the old values before the current half takes the new ones.
  const __m128i value_a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + here));
  const __m128i value_b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + here));
  if constexpr (keep_all) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pa + here), value_a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pb + here), value_b);
  } else {
    const __m128i old_a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + here));
    const __m128i old_b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + here));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pa + here),
                     _mm_blendv_epi8(old_a, value_a, s.keep_two_a));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pb + here),
                     _mm_blendv_epi8(old_b, value_b, s.keep_two_b));
  }
  avx2_pair_chain<paired>(s, others_first, s.value_words, old_first);
  const __m256i words_first = _mm256_packus_epi32(s.left_x, s.left_y);
  avx2_pair_chain<paired>(s, others_second, next_first, old_second);
  const __m256i words_second = _mm256_packus_epi32(s.left_x, s.left_y);
  // Rows i and i + 1 of A in the low half, of B in the high.
  const __m256i bytes = _mm256_packus_epi16(words_first, words_second);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(a + here), _mm256_castsi256_si128(bytes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(b + here), _mm256_extracti128_si256(bytes, 1));
  s.value_words = next_second;
}

// A unit's bands in one sweep, their chains overlapping: two full bands as a pair, a third
// full band as a part of its own, and the lanes of a narrow band (one or two) in plain
// integers; any of them may be missing.
template <bool pair, bool part, std::uint32_t narrow>
struct avx2_group {
  avx2_pair both;
  avx2_part alone;
  scalar_lanes<(narrow > 0 ? narrow : 1)> lanes;
  std::uint8_t *a, *pa, *b, *pb;
  std::uint8_t *one, *previous_one;  // the part's band
  std::uint8_t *narrow_current, *narrow_previous;
  std::size_t narrow_stride;
};

template <bool pair, bool part, std::uint32_t narrow, bool wrap, bool small, bool keep_all>
[[gnu::always_inline]] inline void avx2_group_step(avx2_group<pair, part, narrow>& g,
                                                   std::uint32_t i) {
  if constexpr (pair) avx2_pair_step<wrap, small, keep_all>(g.both, g.a, g.pa, g.b, g.pb, i);
  if constexpr (part) {
    avx2_part_step<wrap, small>(g.alone, g.one, g.previous_one, brain_sweep_lanes, i);
  }
  if constexpr (narrow > 0) {
    scalar_cell<narrow>(g.lanes, g.narrow_current, g.narrow_previous, g.narrow_stride, i,
                        wrap ? ring_mask : ~std::uint32_t{0});
  }
}

// Cells i and i + 1 of a lone pair, away from the wrap: it reads both cells' rows at once.
template <bool pair, bool part, std::uint32_t narrow, bool small, bool keep_all>
[[gnu::always_inline]] inline void avx2_group_step_two(avx2_group<pair, part, narrow>& g,
                                                       std::uint32_t i) {
  avx2_pair_step_two<small, keep_all>(g.both, g.a, g.pa, g.b, g.pb, i);
}

template <bool pair, bool part, std::uint32_t narrow, bool small, bool keep_all>
void avx2_group_cells(const avx2_group<pair, part, narrow>& start) {
  // A copy of its own, which no store into the bands can reach, so it stays in registers.
  avx2_group<pair, part, narrow> g = start;
  for (std::uint32_t i = 0; i < plane; ++i) {
    avx2_group_step<pair, part, narrow, true, small, keep_all>(g, i);
  }
  if constexpr (pair && !part && narrow == 0) {
    // Beside a part or narrow lanes, two cells at a time run short of registers.
    static_assert((cells - 2 * plane) % 2 == 0);
    for (std::uint32_t i = plane; i < cells - plane; i += 2) {
      avx2_group_step_two<pair, part, narrow, small, keep_all>(g, i);
    }
  } else if constexpr (!pair && part && narrow == 0) {
    for (std::uint32_t i = plane; i < cells - plane; i += 2) {
      avx2_part_step_two<small>(g.alone, g.one, g.previous_one, i);
    }
  } else {
    for (std::uint32_t i = plane; i < cells - plane; ++i) {
      avx2_group_step<pair, part, narrow, false, small, keep_all>(g, i);
    }
  }
  for (std::uint32_t i = cells - plane; i < cells; ++i) {
    avx2_group_step<pair, part, narrow, true, small, keep_all>(g, i);
  }
}

// `bands`: the pair's two if any, then the part's, then the narrow one if any.
template <bool pair, bool part, std::uint32_t narrow>
void avx2_group_sweep(const brain_sweep_band* bands) {
  avx2_group<pair, part, narrow> g{};
  bool small = true;
  bool keep_all = true;
  std::uint32_t next = 0;
  if constexpr (pair) {
    small = avx2_pair_start(g.both, bands);
    for (std::uint32_t j = 0; j < 2; ++j) {
      for (std::uint32_t k = 0; k < brain_sweep_lanes; ++k) {
        keep_all = keep_all && bands[j].weights[k].keep != 0;
      }
    }
    g.a = bands[0].current;
    g.pa = bands[0].previous;
    g.b = bands[1].current;
    g.pb = bands[1].previous;
    next = 2;
  }
  if constexpr (part) {
    const brain_sweep_band& one = bands[next++];
    g.one = one.current;
    g.previous_one = one.previous;
    avx2_part_start(g.alone, one.current, brain_sweep_lanes, one.weights, brain_sweep_lanes);
    small = small && avx2_pairs_make(one.weights, g.alone.pairs);
  }
  if constexpr (narrow > 0) {
    const brain_sweep_band& lanes = bands[next];
    g.narrow_current = lanes.current;
    g.narrow_previous = lanes.previous;
    g.narrow_stride = lanes.stride;
    scalar_lanes_start<narrow>(g.lanes, lanes.current, lanes.stride, lanes.weights);
  }
  if (small && keep_all) {
    avx2_group_cells<pair, part, narrow, true, true>(g);
  } else if (small) {
    avx2_group_cells<pair, part, narrow, true, false>(g);
  } else if (keep_all) {
    avx2_group_cells<pair, part, narrow, false, true>(g);
  } else {
    avx2_group_cells<pair, part, narrow, false, false>(g);
  }
}

template <bool pair, bool part>
void avx2_group_with(const brain_sweep_band* bands, std::uint32_t narrow) {
  switch (narrow) {
    case 0:
      avx2_group_sweep<pair, part, 0>(bands);
      break;
    case 1:
      avx2_group_sweep<pair, part, 1>(bands);
      break;
    default:
      avx2_group_sweep<pair, part, 2>(bands);
      break;
  }
}

// The lanes of a narrow band that step, as a band of their own (a held-still lane is left as
// it is, which is all that holding still asks); their count, 0 .. 2.
std::uint32_t narrow_stepping(const brain_sweep_band& band, brain_sweep_band& lanes) {
  lanes = band;
  const bool first = band.weights[0].keep != 0;
  const bool second = band.stride > 1 && band.weights[1].keep != 0;
  if (first && second) return 2;
  if (second) {
    lanes.current += 1;
    lanes.previous += 1;
    lanes.weights += 1;
  }
  return first || second ? 1 : 0;
}

// Called only when the processor has AVX2. Full bands first and at most one narrow one last,
// of one or two lanes, go in sweeps whose chains overlap: a pair, then a part with the narrow
// lanes beside it (a pair and a part side by side run short of registers); in any other mix
// the first two bands go as a pair if both are full, the rest band by band.
void bands_step_avx2(const brain_sweep_band* bands, std::uint32_t count) {
  std::uint32_t full = 0;
  while (full < count && band_full(bands[full])) ++full;
  if (full > 3 || count - full > 1 || (full < count && bands[full].stride > 2)) {
    // Two full bands still go as a pair, which costs far less than each alone.
    std::uint32_t j = 0;
    if (full >= 2) {
      avx2_group_with<true, false>(bands, 0);
      j = 2;
    }
    for (; j < count; ++j) {
      const brain_sweep_band& band = bands[j];
      if (band_full(band) || band.stride <= 2) {
        bands_step_avx2(&band, 1);
      } else {
        avx2_part_sweep(band.current, band.previous, band.stride, band.weights, band.stride);
      }
    }
    return;
  }
  brain_sweep_band narrow_band{};
  const std::uint32_t narrow = full < count ? narrow_stepping(bands[full], narrow_band) : 0;
  if (full >= 2) {
    const brain_sweep_band unit[3] = {bands[0], bands[1], narrow_band};
    avx2_group_with<true, false>(unit, full == 2 ? narrow : 0);
  }
  if (full % 2 == 1) {
    const brain_sweep_band unit[2] = {bands[full - 1], narrow_band};
    avx2_group_with<false, true>(unit, narrow);
  } else if (full == 0 && narrow > 0) {
    avx2_group_with<false, false>(&narrow_band, narrow);
  }
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

}  // namespace

brain_lane_weights brain_lane_weights_make(std::uint16_t c0, std::uint16_t c1, std::uint16_t c2) {
  return {std::uint32_t{c0} << sum_scale, (std::uint32_t{c1} + c2) << sum_scale,
          std::uint32_t{c2} << sum_scale, 0xFF};
}

brain_lane_weights brain_lane_weights_still() {
  brain_lane_weights k = brain_lane_weights_make(0, 1024, 0);
  k.keep = 0;
  return k;
}

bool brain_kernel_runs(brain_kernel_kind kind) {
  switch (kind) {
    case brain_kernel_kind::portable:
      return true;
    case brain_kernel_kind::avx2:
#ifdef VELDMOOR_BRAIN_AVX2
      return processor_has_avx2();
#else
      return false;
#endif
  }
  return false;
}

brain_kernel_kind brain_kernel_best() {
  return brain_kernel_runs(brain_kernel_kind::avx2) ? brain_kernel_kind::avx2
                                                    : brain_kernel_kind::portable;
}

void brain_bands_step(brain_kernel_kind kind, const brain_sweep_band* bands, std::uint32_t count) {
#ifdef VELDMOOR_BRAIN_AVX2
  if (kind == brain_kernel_kind::avx2 && brain_kernel_runs(kind)) {
    bands_step_avx2(bands, count);
    return;
  }
#endif
  (void)kind;
  bands_step_portable(bands, count);
}
