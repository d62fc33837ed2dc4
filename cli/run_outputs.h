// What a run writes at its end. Each writer composes its bytes from the world as it stands and
// hands them to disk_file_write, so a failed output never damages an older file of that name.
// Each returns 0, or -1 after one message naming its file.
#pragma once

#include <cstdint>
#include <string>

#include "world/simulation.h"

// The world as tagged text (world_save_text).
std::int32_t output_save(const simulation& sim, const std::string& path);

// The XML summary (world_xml).
std::int32_t output_xml(const simulation& sim, const std::string& path);

// Each live being's whole brain grid, 65536 bytes, in slot order.
std::int32_t output_brains(const simulation& sim, const std::string& path);

// The 65536 heights of the island, row by row.
std::int32_t output_land(const simulation& sim, const std::string& path);

// The weather grid's 32769 values as 32-bit little-endian words: the pressure and forcing
// values in grid order, then the change total.
std::int32_t output_weather(const simulation& sim, const std::string& path);

// Any text, such as the statistics.
std::int32_t output_text(const std::string& path, const std::string& text);
