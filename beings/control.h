// The user's hand on the selected being: pointer zones and commands, and the keys. Every
// command returns the refresh flags of the views it changed (0 when it did nothing) and
// touches only the selection, the selected being's location and facing, the Brain view's tilt
// and the about flag. With no selection (-1) only the about text's dismissal acts; a selection
// past the live beings moves and turns nothing, but tilt, Map pick and next/previous still act.
#pragma once

#include <cstdint>

#include "beings/refresh_flags.h"
#include "beings/world_record.h"

// What the Brain view shows besides the brain: the about text until a click, and the angles
// it is drawn at (each 0..255). Kept by the program with its world.
struct brain_view_state {
  std::uint8_t about_shown;
  std::int32_t tilt;
  std::int32_t spin;
};

// The state a simulation starts with, and the one a picture of the views is drawn at.
constexpr brain_view_state brain_view_start = {0, 118, 0};

// Key codes as the shell passes them; key_control is added while the control key is held.
constexpr std::int32_t key_left = 28;
constexpr std::int32_t key_right = 29;
constexpr std::int32_t key_up = 30;
constexpr std::int32_t key_down = 31;
constexpr std::int32_t key_control = 2048;

// Pointer zones: 0 outside the view; Terrain 1 bottom, 2 top, 3 left, 4 right triangle;
// Brain 5 lower, 6 upper half; 7 anywhere in another view.
constexpr std::int32_t zone_outside = 0;
constexpr std::int32_t zone_terrain_bottom = 1;
constexpr std::int32_t zone_terrain_top = 2;
constexpr std::int32_t zone_terrain_left = 3;
constexpr std::int32_t zone_terrain_right = 4;
constexpr std::int32_t zone_brain_lower = 5;
constexpr std::int32_t zone_brain_upper = 6;
constexpr std::int32_t zone_other = 7;

// Zone 0..7 of a pointer position in a view; force classifies even outside the view.
std::int32_t pointer_zone(std::uint32_t view, std::int32_t x, std::int32_t y, std::int32_t force);

// What holding the left button at (x, y) in a view does; returns refresh flags.
std::uint8_t pointer_command(world& w, brain_view_state& view_state, std::uint32_t view,
                             std::int32_t x, std::int32_t y, std::int32_t control_held);

// What a key does in a view; returns refresh flags. Next and previous being (up and down with
// control) do nothing and return 0 while the table holds no being.
// No key changes the Brain view's state today; it is passed as to pointer_command.
std::uint8_t key_command(world& w, brain_view_state& view_state, std::uint32_t view,
                         std::int32_t key_code);
