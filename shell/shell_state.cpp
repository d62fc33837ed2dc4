#include "shell/shell_state.h"

#include <cstring>

// Frames sit at (10, 10), the Map 115 below, the Brain 292 below the Map and the Terrain
// 276 to the right of the Map.
const window_layout window_layouts[4] = {
    {application_name, 10, 10, 256, 50, 1},
    {"Brain", 10, 417, 256, 256, 1},
    {"Terrain", 286, 125, 256, 256, 8},
    {"Map", 10, 125, 256, 256, 8},
};

std::uint8_t window_index(const shell_state& shell, platform_window window) {
  if (window == nullptr) return 0;
  for (std::uint8_t v = 0; v < 4; ++v) {
    if (shell.windows[v] == window) return static_cast<std::uint8_t>(v + 1);
  }
  return 0;
}

void title_set(const shell_state& shell, const char* name) {
  constexpr std::size_t suffix_length = 9;  // " : Meters"
  char title[title_limit + 1];
  std::size_t length = name == nullptr ? 0 : std::strlen(name);
  if (length > title_limit - suffix_length) {
    length = title_limit - suffix_length;
    // Never leave half of a UTF-8 character at the cut.
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  }
  if (length > 0) std::memcpy(title, name, length);
  std::memcpy(title + length, title_suffix, suffix_length + 1);
  platform_window_title_set(shell.windows[0], title);
}
