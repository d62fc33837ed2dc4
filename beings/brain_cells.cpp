#include "beings/brain_cells.h"

#include <cstring>

#include "beings/being.h"
#include "beings/brain_store.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VELDMOOR_CELLS_AVX2 1
#endif

namespace {

brain_lane lane_of_region(const world& w, std::uint32_t region) {
  return brain_store_lane(w.brain_store, w.max_beings, region);
}

brain_lane lane_of(const world& w, std::uint32_t slot) {
  return lane_of_region(w, w.beings[slot].brain);
}

void lane_copy_out(const brain_lane& lane, std::uint8_t* out) {
  for (std::uint32_t i = 0; i < brain_cell_count; ++i) {
    out[i] = lane.current[std::size_t{i} * lane.stride];
    out[brain_cell_count + i] = lane.previous[std::size_t{i} * lane.stride];
  }
}

// Bit x of each row word: the top three bits of cell x of the row differ between the halves,
// that is their exclusive or is 32 or more.
template <std::uint32_t stride>
void lane_changed_rows(const std::uint8_t* current, const std::uint8_t* previous,
                       std::uint32_t lane_stride, std::uint32_t first, std::uint32_t end,
                       std::uint32_t* rows) {
  const std::size_t step = stride != 0 ? stride : lane_stride;
  for (std::uint32_t r = first; r < end; ++r) {
    std::uint32_t word = 0;
    for (std::uint32_t x = 0; x < 32; ++x) {
      const std::size_t at = (std::size_t{r} * 32 + x) * step;
      const std::uint32_t changed = static_cast<std::uint32_t>(current[at] ^ previous[at]) + 224;
      word |= (changed >> 8) << x;
    }
    rows[r] = word;
  }
}

#if defined(VELDMOOR_CELLS_AVX2)
// The same rows read a band row at a time, for bands whose width divides 16: a 32-byte load of
// the band holds 32 / width cells of every lane, and a byte shuffle gathers the lane's into
// place, so 32 cells take `width` loads of each half instead of 32. In each 16-byte half the
// lane's cells (per = 16 / width of them) lie at lane, lane + width, ...; load j puts those
// of its low half at bytes j * per + m of the low half, those of its high half the same in the
// high half, and interleaving runs of `per` bytes of the two halves gives the cells in order.
template <std::uint32_t width>
__attribute__((target("avx2"))) void band_changed_rows_avx2(const std::uint8_t* current,
                                                            const std::uint8_t* previous,
                                                            std::uint32_t lane,
                                                            std::uint32_t first,
                                                            std::uint32_t end,
                                                            std::uint32_t* rows) {
  constexpr std::uint32_t per = 16 / width;
  static_assert(per * width == 16 && per >= 1 && per <= 8);
  __m256i gather[width];
  for (std::uint32_t j = 0; j < width; ++j) {
    alignas(32) std::uint8_t index[32];
    std::memset(index, 0x80, sizeof index);
    for (std::uint32_t m = 0; m < per; ++m) {
      index[j * per + m] = static_cast<std::uint8_t>(lane + width * m);
      index[16 + j * per + m] = static_cast<std::uint8_t>(lane + width * m);
    }
    gather[j] = _mm256_load_si256(reinterpret_cast<const __m256i*>(index));
  }
  const __m128i top_bits = _mm_set1_epi8(static_cast<char>(0xE0));
  for (std::uint32_t r = first; r < end; ++r) {
    const std::uint8_t* now = current + std::size_t{r} * 32 * width;
    const std::uint8_t* before = previous + std::size_t{r} * 32 * width;
    __m256i cells = _mm256_setzero_si256();
    for (std::uint32_t j = 0; j < width; ++j) {
      const __m256i differ =
          _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(now + 32 * j)),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(before + 32 * j)));
      cells = _mm256_or_si256(cells, _mm256_shuffle_epi8(differ, gather[j]));
    }
    const __m128i low = _mm256_castsi256_si128(cells);
    const __m128i high = _mm256_extracti128_si256(cells, 1);
    __m128i first, second;
    if constexpr (per == 1) {
      first = _mm_unpacklo_epi8(low, high);
      second = _mm_unpackhi_epi8(low, high);
    } else if constexpr (per == 2) {
      first = _mm_unpacklo_epi16(low, high);
      second = _mm_unpackhi_epi16(low, high);
    } else if constexpr (per == 4) {
      first = _mm_unpacklo_epi32(low, high);
      second = _mm_unpackhi_epi32(low, high);
    } else {
      first = _mm_unpacklo_epi64(low, high);
      second = _mm_unpackhi_epi64(low, high);
    }
    const auto same_first = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(first, top_bits), _mm_setzero_si128())));
    const auto same_second = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(second, top_bits), _mm_setzero_si128())));
    rows[r] = ~(same_first | (same_second << 16));
  }
}
#endif

}  // namespace

std::uint8_t brain_cell_read(const world& w, std::uint32_t slot, std::uint32_t index) {
  const brain_lane lane = lane_of(w, slot);
  return lane.current[std::size_t{index & (brain_cell_count - 1)} * lane.stride];
}

void brain_cell_write(world& w, std::uint32_t slot, std::uint32_t index, std::uint8_t value) {
  const brain_lane lane = lane_of(w, slot);
  lane.current[std::size_t{index & (brain_cell_count - 1)} * lane.stride] = value;
}

void brain_grid_copy_out(const world& w, std::uint32_t slot, std::uint8_t* out) {
  lane_copy_out(lane_of(w, slot), out);
}

void brain_changed_rows(const world& w, std::uint32_t slot, std::uint32_t* rows) {
  brain_changed_rows_part(brain_kernel_best(), w, slot, 0, brain_cell_count / 32, rows);
}

void brain_changed_rows_with(brain_kernel_kind kind, const world& w, std::uint32_t slot,
                             std::uint32_t* rows) {
  brain_changed_rows_part(kind, w, slot, 0, brain_cell_count / 32, rows);
}

void brain_changed_rows_part(brain_kernel_kind kind, const world& w, std::uint32_t slot,
                             std::uint32_t first_row, std::uint32_t row_count,
                             std::uint32_t* rows) {
  constexpr std::uint32_t all = brain_cell_count / 32;
  const std::uint32_t first = first_row < all ? first_row : all;
  const std::uint32_t end = row_count < all - first ? first + row_count : all;
#if defined(VELDMOOR_CELLS_AVX2)
  if (kind == brain_kernel_kind::avx2 && brain_kernel_runs(kind)) {
    const std::uint32_t region = w.beings[slot].brain;
    const brain_band band =
        brain_store_band(w.brain_store, w.max_beings, region / brain_band_lanes_most);
    const std::uint32_t lane = region - band.first_region;
    if (band.lanes == 16) {
      band_changed_rows_avx2<16>(band.current, band.previous, lane, first, end, rows);
      return;
    }
    if (band.lanes == 8) {
      band_changed_rows_avx2<8>(band.current, band.previous, lane, first, end, rows);
      return;
    }
  }
#endif
  const brain_lane lane = lane_of(w, slot);
  // A constant stride lets the compiler fold the addresses of the full bands' lanes.
  if (lane.stride == brain_band_lanes_most) {
    lane_changed_rows<brain_band_lanes_most>(lane.current, lane.previous, lane.stride, first, end,
                                             rows);
  } else {
    lane_changed_rows<0>(lane.current, lane.previous, lane.stride, first, end, rows);
  }
}

void brain_grid_copy_in(world& w, std::uint32_t slot, const std::uint8_t* in) {
  const brain_lane lane = lane_of(w, slot);
  for (std::uint32_t i = 0; i < brain_cell_count; ++i) {
    lane.current[std::size_t{i} * lane.stride] = in[i];
    lane.previous[std::size_t{i} * lane.stride] = in[brain_cell_count + i];
  }
}

void brain_region_copy_out(const world& w, std::uint32_t region, std::uint8_t* out) {
  lane_copy_out(lane_of_region(w, region), out);
}

void brains_clear(world& w) {
  std::memset(w.brain_store, 0, brain_store_size(w));
}

std::uint64_t brain_store_hash(const world& w, std::uint64_t hash) {
  std::uint8_t grid[brain_grid_bytes];
  for (std::uint32_t r = 0; r < w.max_beings; ++r) {
    lane_copy_out(lane_of_region(w, r), grid);
    for (std::uint8_t byte : grid) hash = (hash ^ byte) * 0x100000001B3ull;
  }
  return hash;
}

std::size_t brain_store_size(const world& w) {
  return brain_store_bytes(w.brain_store, w.max_beings);
}
