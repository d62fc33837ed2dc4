// The desktop shell's state: one record that the program owns from start-up to exit.
//   - windows[v] is the window of view v: 0 control (menu bar and meters), 1 Brain,
//     2 Terrain, 3 Map; window_index gives v + 1.
//   - the switches change only through their menu items and the view windows' close boxes;
//     they survive New and Open.
//   - dialog_busy is 1 exactly while a file command runs, its dialog included, so repaints
//     that the modal dialog lets through compose and paint but never advance the world.
//   - current_path is the file Save writes: empty until a world is opened or saved under a
//     name, and never longer than path_limit characters.
#pragma once

#include <cstddef>
#include <cstdint>

#include "io/run_log_file.h"
#include "shell/platform.h"
#include "world/simulation.h"

constexpr std::size_t path_capacity = 260;  // characters of a path, terminator included
constexpr std::size_t path_limit = path_capacity - 1;
constexpr std::size_t title_limit = 259;  // characters of the control window's title
inline constexpr const char* application_name = "Veldmoor";
inline constexpr const char* title_suffix = " : Meters";

// The windows in view-number order: control, Brain, Terrain, Map. The control window's
// content holds the 256 x 50 meters below its menu bar.
extern const window_layout window_layouts[4];

struct shell_state {
  simulation sim;                       // the program's one world
  run_log_file log_file;                // where the script's run logs go: the current folder
  std::uint8_t* world_block = nullptr;  // the first world_open's block; none once released
  platform_window windows[4] = {};
  std::uint8_t refresh_flags = 255;  // pending refresh bits for the next frame
  std::uint8_t paused = 0;
  std::uint8_t timed = 0;  // the Timed item's check mark; nothing else reads it
  std::uint8_t visible_views = 15;
  std::uint8_t weather_shown = 1;
  std::uint8_t dialog_busy = 0;
  std::uint8_t pressed_window = 0;  // window_index where the left button went down; 0 up
  std::uint8_t control_held = 0;
  std::uint16_t pointer_x = 0;  // latest pointer position in any window's content
  std::uint16_t pointer_y = 0;
  char current_path[path_capacity] = {};
};

// 1 control, 2 Brain, 3 Terrain, 4 Map (view number + 1); 0 for any other window.
std::uint8_t window_index(const shell_state& shell, platform_window window);

// Sets the control window's title to name + " : Meters", the name cut so that the whole title
// fits in title_limit characters.
void title_set(const shell_state& shell, const char* name);
