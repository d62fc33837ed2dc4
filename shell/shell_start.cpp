/*
 * Takes a shell_state from its defaults to a running cycle of frames. The world opens before the
 * worker threads start and the images are made, so a failed opening has only the log sink to take
 * back. After success, the pending refresh bits and one invalidate are enough, since each repaint
 * then requests the next.
 */
#include "shell/shell_start.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "beings/brain_workers.h"
#include "display/palette.h"
#include "io/thread_count.h"
#include "shell/menu_table.h"
#include "shell/platform.h"
#include "shell/shell_state.h"
#include "world/world_open.h"

std::uint8_t start_seed_from_environment(std::uint32_t& seed) {
  const char* text = std::getenv("VELDMOOR_SEED");
  // strtoull would skip leading spaces and accept a sign, so the first character must be a digit:
  // " 7", "+7" and an empty text are refused.
  if (text == nullptr || *text < '0' || *text > '9') return 0;
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(text, &end, 10);
  // errno catches values beyond 64 bits, *end catches a tail as in "12x", and the last test stops
  // 4294967296, which the cast would turn into 0.
  if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return 0;
  seed = static_cast<std::uint32_t>(value);
  return 1;
}

void shell_colour_table(std::uint32_t colours[256]) {
  palette shell_palette;
  palette_build_desktop(shell_palette);
  for (std::uint32_t i = 0; i < 256; ++i) {
    const palette_entry& e = shell_palette.entries[i];
    // The high byte of each component is kept: red 0xFF00, green 0x8000 and blue 0 give
    // 0xFFFF8000.
    colours[i] = 0xFF000000u | (static_cast<std::uint32_t>(e.red >> 8) << 16) |
                 (static_cast<std::uint32_t>(e.green >> 8) << 8) |
                 static_cast<std::uint32_t>(e.blue >> 8);
  }
}

std::int32_t shell_start(shell_state& shell, const std::uint32_t* seed) {
  // Created in the order control, Map, Brain, Terrain; kept in view-number order.
  shell.windows[0] = platform_window_create(shell, window_layouts[0]);
  platform_menu_bar_create(shell.windows[0], menu_table, menu_entry_count);
  shell.windows[3] = platform_window_create(shell, window_layouts[3]);
  shell.windows[1] = platform_window_create(shell, window_layouts[1]);
  shell.windows[2] = platform_window_create(shell, window_layouts[2]);

  shell.paused = 0;
  shell.timed = 0;
  shell.visible_views = 15;
  shell.weather_shown = 1;
  platform_menu_enable(menu_save, false);
  platform_menu_enable(menu_hide_meters, false);
  platform_menu_enable(menu_close, false);

  run_log_sink_set(shell.sim.w.report.log, run_log_file_sink(shell.log_file));
  shell.world_block =
      world_open(shell.sim, open_mode::start, seed != nullptr ? *seed : platform_clock_ms());
  // world_block stays null here, which makes shell_repaint and shell_menu_command return at once.
  if (shell.world_block == nullptr) {
    run_log_sink_set(shell.sim.w.report.log, {});
    platform_message_box(start_failure_text, application_name, nullptr, message_icon::error);
    return -1;
  }

  // The brain pass's threads, started once: VELDMOOR_THREADS, else min(processor threads, 8).
  std::string warning;
  const std::uint32_t threads = thread_count_choose(0, std::getenv(thread_count_variable),
                                                    brain_threads_default(), warning);
  if (!warning.empty()) std::fprintf(stderr, "veldmoor: %s\n", warning.c_str());
  shell.sim.engine.workers = brain_workers_start(threads);

  std::uint32_t colours[256];
  shell_colour_table(colours);
  platform_images_create(colours);

  platform_window_show(shell.windows[3], true);
  platform_window_show(shell.windows[2], true);
  platform_window_show(shell.windows[1], true);
  platform_window_show(shell.windows[0], true);
  shell.refresh_flags = 255;
  platform_windows_invalidate(shell.windows);
  return 0;
}
