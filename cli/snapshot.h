// Pictures of a run: the four views composed for the selected being as the desktop shows them
// on a frame that recomposes all four, with the weather shown, the pulse time 0 and the Brain
// view as it starts, brain_view_start (the simulation's own view state is left alone).
// Composing changes the view buffers only, never the world, so a run with snapshots runs exactly
// as one without.
//   - meters.png, brain.png: 1-bit pictures, black ink on white.
//   - terrain.png, map.png: palette pictures carrying the desktop's colours.
//   - sheet.png (or sheet-<cycle>.png): the four views in one RGB picture, placed as the
//     desktop places its windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/simulation.h"

// The width and height of a sheet.
constexpr std::uint32_t sheet_width = 552;
constexpr std::uint32_t sheet_height = 654;

// The pictures of a snapshot, in the order they are written: the four views, then the sheet.
constexpr std::uint32_t snapshot_picture_count = 5;

// "meters.png", "brain.png", "terrain.png", "map.png" and "sheet.png" for 0 to 4.
const char* snapshot_picture_name(std::uint32_t picture);

// Composes the views and encodes picture 0..4 as PNG bytes. 0, or -1 with failure in words.
std::int32_t snapshot_picture_encode(simulation& sim, std::uint32_t picture,
                                     std::vector<std::uint8_t>& bytes, std::string& failure);

// Makes the folder (and those above it) when missing. 0, or -1 after a message naming it.
std::int32_t snapshot_folder_make(const std::string& directory);

// Composes the views and writes the four view pictures and sheet.png into `directory`, which
// is made when missing. 0, or -1 after one message per file that failed (the others are still
// written).
std::int32_t snapshot_write(simulation& sim, const std::string& directory);

// Composes the views and writes the sheet alone to `path`. 0, or -1 after a message.
std::int32_t snapshot_sheet_write(simulation& sim, const std::string& path);

// The name of the sheet of `cycle` in a run of `last_cycle` cycles: "sheet-" and the cycle,
// zero-padded to the digits of the last cycle so that the names sort, then ".png".
std::string snapshot_sheet_name(std::uint64_t cycle, std::uint64_t last_cycle);

// The sheet of the views as they stand, 3 bytes a pixel, rows top first.
void snapshot_sheet_pixels(const simulation& sim, std::uint8_t* rgb);
