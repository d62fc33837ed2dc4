// Which saved-world format this program writes: the numbers the saved world and its XML
// summary carry, and the title and version line that both the saved world's header comment
// and the About text show.
#pragma once

#include <cstdint>

constexpr std::uint16_t world_file_signature = 22084;  // "DV" in little-endian bytes
constexpr std::uint16_t world_file_version = 0;

constexpr char program_title_text[] = "the Veldmoor Simulation ";
constexpr char world_format_text[] = "saved world, format 0";
// The line names the version the files carry (one digit while the version stays below ten).
static_assert(world_file_version < 10 &&
              world_format_text[sizeof world_format_text - 2] == '0' + world_file_version);
