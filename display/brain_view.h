// The Brain view: the selected being's brain as a slowly spinning cloud of the cells that
// changed in the last brain step, under a line with the simulation rate, in the 1-bit brain
// buffer (256 x 256). Nearer cells show as small crosses, farther ones as dots; at any tilt and
// spin the cloud stays within columns 21..234 and rows 2..253.
#pragma once

#include <cstdint>

#include "display/pixel.h"

// The 19 characters of the rate line for `rate` being-cycles in the last ten-second period,
// shown per second with one decimal ("     0.5 BCPS      " for 5), into `out` (20 bytes with
// the terminator).
void brain_rate_text(std::int32_t rate, char* out);

// Which cells of `grid` (65536 bytes: the current half, then the previous) changed in their top
// three bits: bit x of rows[y + 32 * z] for cell (x, y, z), 1024 words.
void brain_grid_changed_rows(const std::uint8_t* grid, std::uint32_t* rows);

// Draws the rate line at (8, 12), then every cell whose bit is set in `rows` (as
// brain_grid_changed_rows gives them), in index order, spun by `spin` about the cube's y axis
// and tilted by `tilt` (both 0..255).
void brain_cloud_draw(const std::uint32_t* rows, std::int32_t tilt, std::int32_t spin,
                      std::int32_t rate, pixel_pen pen);

// Its two parts: the rate line, and the cells of rows[first_row .. first_row + row_count - 1]
// only (clipped to the 1024). A 1-bit pen only clears bits, so the parts may come in any
// order, or be drawn into erased buffers apart and joined by and-ing the bytes.
void brain_rate_line_draw(std::int32_t rate, pixel_pen pen);
void brain_cloud_cells_draw(const std::uint32_t* rows, std::uint32_t first_row,
                            std::uint32_t row_count, std::int32_t tilt, std::int32_t spin,
                            pixel_pen pen);

// Which code draws the cloud into a 1-bit buffer: portable runs anywhere, avx2 only where the
// processor has it. Any other pen is always called by the portable code, in index order.
enum class cloud_kernel : std::uint8_t { portable = 0, avx2 = 1 };

// Whether this processor runs `kind`.
bool cloud_kernel_runs(cloud_kernel kind);

// brain_cloud_cells_draw with the code of `kind`, the portable one where it does not run: the
// same bytes either way.
void brain_cloud_cells_draw_with(cloud_kernel kind, const std::uint32_t* rows,
                                 std::uint32_t first_row, std::uint32_t row_count,
                                 std::int32_t tilt, std::int32_t spin, pixel_pen pen);

// Draws the rate line at (8, 12), then every cell of `grid` (65536 bytes: the current half,
// then the previous) whose top three bits changed, spun by `spin` about the cube's y axis and
// tilted by `tilt` (both 0..255).
void brain_draw(const std::uint8_t* grid, std::int32_t tilt, std::int32_t spin, std::int32_t rate,
                pixel_pen pen);
