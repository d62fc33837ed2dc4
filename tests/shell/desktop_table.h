// The desktop's windows and menus as they must stand on any platform, for the shell's tests
// over the fake and the Qt tests alike.
#pragma once

#include <cstdint>

#include "shell/menu_table.h"

// Title, frame position, content size and image depth of each window, in creation order.
struct window_row {
  std::uint32_t view;
  const char* title;
  std::int32_t left, top, width, height;
  std::uint8_t depth;
};
inline const window_row window_rows[4] = {
    {0, "Veldmoor", 10, 10, 256, 50, 1},
    {3, "Map", 10, 125, 256, 256, 8},
    {1, "Brain", 10, 417, 256, 256, 1},
    {2, "Terrain", 286, 125, 256, 256, 8},
};

// Every popup, item and separator in menu order, with its start state (no item is checked).
struct menu_row {
  menu_entry_kind kind;
  std::uint32_t id;
  const char* text;
  bool enabled;
};
inline constexpr menu_entry_kind P = menu_entry_kind::popup;
inline constexpr menu_entry_kind I = menu_entry_kind::item;
inline constexpr menu_entry_kind C = menu_entry_kind::check_item;
inline constexpr menu_entry_kind S = menu_entry_kind::separator;
inline const menu_row menu_rows[] = {
    {P, 0, "&File", true},
    {I, 40101, "&New", true},
    {S, 0, nullptr, true},
    {I, 40102, "&Open...", true},
    {I, 40103, "Open Script...", true},
    {S, 0, nullptr, true},
    {I, 40104, "&Close", false},
    {S, 0, nullptr, true},
    {I, 40105, "&Save", false},
    {I, 40106, "Save &As...", true},
    {S, 0, nullptr, true},
    {I, 40107, "E&xit", true},
    {P, 0, "&Edit", true},
    {I, 40256, "&Undo", true},
    {S, 0, nullptr, true},
    {I, 40257, "Cu&t", true},
    {I, 40258, "&Copy", true},
    {I, 40259, "&Paste", true},
    {I, 40260, "C&lear", true},
    {P, 0, "&Control", true},
    {C, 40017, "&Pause", true},
    {C, 40018, "&Timed", true},
    {S, 0, nullptr, true},
    {I, 40019, "P&revious Ape", true},
    {I, 40020, "&Next Ape", true},
    {S, 0, nullptr, true},
    {I, 40021, "Hide Meters", false},
    {I, 40022, "Hide Brain", true},
    {I, 40023, "Hide Terrain", true},
    {I, 40024, "Hide Map", true},
    {S, 0, nullptr, true},
    {C, 40025, "No &Weather", true},
    {P, 0, "&Help", true},
    {I, 40255, "&About Veldmoor...", true},
};

// Four popups, 22 items and 8 separators.
static_assert(sizeof menu_rows / sizeof menu_rows[0] == 34);
