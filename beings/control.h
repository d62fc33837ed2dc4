// The user's hand on the selected being: pointer zones and commands, and the keys.
#pragma once

#include <cstdint>

// Zone 0..7 of a pointer position in a view; force classifies even outside the view.
std::int32_t pointer_zone(std::uint32_t view, std::int32_t x, std::int32_t y, std::int32_t force);

// What holding the left button at (x, y) in a view does; returns refresh flags.
std::uint8_t pointer_command(std::uint32_t view, std::int32_t x, std::int32_t y,
                             std::int32_t control_held);

// What a key does in a view; returns refresh flags.
std::uint8_t key_command(std::uint32_t view, std::int32_t key_code);
