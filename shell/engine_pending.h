// TEMPORARY: stand-ins for engine calls that other branches are building (the frame driver,
// the about text, the script loader). Removed when they reach main.
#pragma once

#include <cstdint>

#include "world/simulation.h"

std::uint8_t world_frame(simulation& sim, std::uint8_t flags, std::uint8_t mask,
                         std::uint8_t weather_shown, std::uint8_t paused, std::uint32_t time);
void about_toggle(simulation& sim, const char* platform, const char* interface);
std::int32_t script_load(simulation& sim, std::uint8_t* text, std::uint32_t length);
