// TEMPORARY: stand-ins for engine calls that other branches are building (the frame driver,
// the about text, the script loader, the desktop palette). Removed when they reach main.
#pragma once

#include <cstdint>

struct palette;

std::uint8_t world_frame(std::uint8_t flags, std::uint8_t mask, std::uint8_t weather_shown,
                         std::uint8_t paused, std::uint32_t time);
void about_toggle(const char* platform, const char* interface);
std::int32_t script_load(std::uint8_t* text, std::uint32_t length);
