// Compacting the being table once the dead are gone.
//   - brain references are exchanged between slots, never copied: each region is held by
//     exactly one slot at all times.
#include "beings/being_table.h"

#include "beings/being.h"

std::uint32_t beings_remove_dead(world& w) {
  std::uint32_t i = 0;
  std::int32_t selection = -1;
  for (std::uint32_t j = 0; j < w.number_beings; ++j) {
    if (w.beings[j].energy == 0) continue;
    if (static_cast<std::int64_t>(j) == w.selected_being) selection = static_cast<std::int32_t>(i);
    if (i != j) {
      // the survivor takes its grid along; the grid it displaces goes to the vacated slot
      const std::uint32_t displaced = w.beings[i].brain;
      w.beings[i] = w.beings[j];
      w.beings[j].brain = displaced;
    }
    ++i;
  }
  const std::uint32_t dropped = w.number_beings - i;
  w.number_beings = i;
  if (selection == -1 && i > 0) selection = 0;
  w.selected_being = selection;
  return dropped;
}
