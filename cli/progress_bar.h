// The progress bar of a run: one line on standard error, redrawn in place, shown only when
// standard error is a terminal (never in a pipe or a log file) and not asked to be quiet.
#pragma once

#include <cstdint>

// Starts a bar for `total` cycles; draws nothing at all unless `wanted`, `total` is not 0 and
// stderr is a terminal.
void progress_bar_start(std::uint64_t total, bool wanted);

// Reports `done` cycles; redraws at most ten times a second.
void progress_bar_advance(std::uint64_t done);

// Draws the full bar and ends its line.
void progress_bar_finish();

// Clears the bar's line so that a message can take it; the next advance draws it again.
void progress_bar_wipe();
