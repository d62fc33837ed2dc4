/*
 * Hashes both halves of a being's brain grid and spells the hash in base 18, so the name follows
 * the brain's present bytes.
 */
#include "beings/being_name.h"

#include "beings/brain_cells.h"
#include "core/fixed_math.h"

void being_name_text(const world& w, const being* b, char text[12]) {
  // Set first, so both early returns leave an empty string.
  text[0] = 0;
  if (b == nullptr || w.beings == nullptr || b < w.beings || b >= w.beings + w.max_beings) return;
  const std::uint32_t slot = static_cast<std::uint32_t>(b - w.beings);

  std::uint8_t grid[brain_grid_bytes];
  brain_grid_copy_out(w, slot, grid);
  std::int32_t h = text_hash(grid, brain_grid_bytes);
  if (h == 0) return;

  static constexpr char alphabet[] = "2346789CEFKLNPTUVY";
  for (std::uint32_t n = 0; n < 6; ++n) {
    // Lowest digit first: a hash of 20 gives 4 3 2 2 2 2.
    text[2 * n] = alphabet[h % 18];
    text[2 * n + 1] = n < 5 ? ' ' : 0;
    h /= 18;
  }
}
