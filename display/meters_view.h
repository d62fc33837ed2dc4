// The meters of the selected being, in the 1-bit meters buffer (256 x 50): a clock with hour
// and minute hands and two slow date hands (x 5..45), a compass with the heading (x 55..95),
// a speed gauge (x 105..113) and an energy gauge (x 123..131), the sex sign (about x 155..169),
// the eight genes as dashes (x 190..195) and a picture of the weather over the being
// (x 216..247, y 8..39). Ink is black on white.
#pragma once

#include <cstdint>

#include "beings/world_record.h"

constexpr std::uint32_t weather_icon_count = 7;
constexpr std::uint32_t weather_icon_bytes = 128;  // 32 rows of 4 bytes, top row first

// One picture per weather class: 0 sun, 1 sun behind a cloud, 2 rain, 3 clear night with moon
// and stars, 4 night cloud, 5 night rain, 6 dawn or dusk. A set bit is ink, the most
// significant bit the leftmost pixel.
struct weather_icon_set {
  std::uint8_t icons[weather_icon_count][weather_icon_bytes];
};
extern const weather_icon_set weather_icons;

// Draws the selected being's meters over an erased `meters` buffer (1600 bytes). The being
// must be selected (selected_being not -1); a weather class of -1 (no land or no weather)
// leaves the picture's place blank.
void meters_draw(const world& w, std::uint8_t* meters);
