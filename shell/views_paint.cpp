/*
 * Selects by refresh bit which view buffers reach their windows: flags 10 loads views 1 and 3
 * only.
 */
#include "shell/views_paint.h"

#include "shell/platform.h"
#include "shell/shell_state.h"
#include "world/world_block.h"

void views_paint(const shell_state& shell, std::uint8_t flags) {
  for (std::uint32_t v = 0; v < 4; ++v) {
    if ((flags & (1u << v)) == 0) continue;
    platform_image_load(shell.windows[v], v,
                        view_buffer_at(shell.sim, static_cast<view_number>(v)));
  }
}
