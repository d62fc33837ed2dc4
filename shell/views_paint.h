// Copies the recomposed view buffers into their windows' images. Nothing is drawn here: the
// display has finished the buffers; each window shows its image on its next repaint.
#pragma once

#include <cstdint>

struct shell_state;

// Loads the buffer of every view whose bit is set in the low four bits of flags, in view
// order (meters, Brain, Terrain, Map), into its window's image; clear bits leave theirs.
void views_paint(const shell_state& shell, std::uint8_t flags);
