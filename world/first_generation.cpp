/*
 * Tops a world up to the wanted count, spending one draw of the caller's seed per attempt, a
 * refused one included.
 */
#include "world/first_generation.h"

#include "beings/being_birth.h"

std::uint32_t first_generation_fill(world& w, random_seed& fill, std::uint32_t wanted) {
  while (w.number_beings < wanted) {
    const std::uint32_t before = w.number_beings;
    being_birth_first_generation(w, random_next(fill));
    if (w.number_beings == before) break;  // the table is full
  }
  return w.number_beings;
}
