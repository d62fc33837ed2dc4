// Start-up of the desktop program, in order: the four windows (control, Map, Brain, Terrain)
// with the control window's menu bar, the start states of the switches and the greyed items,
// the first world, the images with the shell's palette, the windows shown, and the first
// repaint request, which starts the cycle of frames.
#pragma once

#include <cstdint>

struct shell_state;

inline constexpr const char* start_failure_text =
    "Not enough memory for a world: Veldmoor cannot start.";

// The start seed: VELDMOOR_SEED when it holds a whole number 0..4294967295 (written into
// seed, returns 1), else 0 and the caller seeds from the process clock.
std::uint8_t start_seed_from_environment(std::uint32_t& seed);

// Everything up to the event loop, the first world seeded with *seed, or with the process
// clock in milliseconds when seed is none. 0 when the windows are up and the first repaint
// is asked for; -1 when the first world could not be opened: a message box said so and the
// windows stay hidden (the program then exits with status 1).
std::int32_t shell_start(shell_state& shell, const std::uint32_t* seed);

// The 8-bit views' colours as 0xffRRGGBB: the island's palette with 254 dark red and 255 red.
void shell_colour_table(std::uint32_t colours[256]);
