/*
 * Holds the menu bar as one flat constant table, built by small helpers that give popups and
 * separators the id 0, and finds items in it by id.
 */
#include "shell/menu_table.h"

namespace {
constexpr menu_entry popup(const char* text) {
  return {menu_entry_kind::popup, 0, text};
}
constexpr menu_entry item(std::uint32_t id, const char* text) {
  return {menu_entry_kind::item, id, text};
}
constexpr menu_entry check(std::uint32_t id, const char* text) {
  return {menu_entry_kind::check_item, id, text};
}
constexpr menu_entry separator() {
  return {menu_entry_kind::separator, 0, nullptr};
}
}  // namespace

// Order carries the structure: platform_menu_bar_create puts each item under the popup before it,
// so a popup must come first. Change menu_entry_count with the rows; a missing row would be
// zero-filled and read as a popup without text.
const menu_entry menu_table[menu_entry_count] = {
    popup("&File"),
    item(menu_new, "&New"),
    separator(),
    item(menu_open, "&Open..."),
    item(menu_open_script, "Open Script..."),
    separator(),
    item(menu_close, "&Close"),
    separator(),
    item(menu_save, "&Save"),
    item(menu_save_as, "Save &As..."),
    separator(),
    item(menu_exit, "E&xit"),
    popup("&Edit"),
    item(menu_undo, "&Undo"),
    separator(),
    item(menu_cut, "Cu&t"),
    item(menu_copy, "&Copy"),
    item(menu_paste, "&Paste"),
    item(menu_clear, "C&lear"),
    popup("&Control"),
    check(menu_pause, "&Pause"),
    check(menu_timed, "&Timed"),
    separator(),
    item(menu_previous_ape, "P&revious Ape"),
    item(menu_next_ape, "&Next Ape"),
    separator(),
    item(menu_hide_meters, "Hide Meters"),
    item(menu_hide_brain, "Hide Brain"),
    item(menu_hide_terrain, "Hide Terrain"),
    item(menu_hide_map, "Hide Map"),
    separator(),
    check(menu_no_weather, "No &Weather"),
    popup("&Help"),
    item(menu_about, "&About Veldmoor..."),
};

const menu_entry* menu_entry_find(std::uint32_t id) {
  // Popups and separators share id 0, so without this test a search for 0 would return the File
  // popup.
  if (id == 0) return nullptr;
  for (const menu_entry& entry : menu_table) {
    if (entry.id == id) return &entry;
  }
  return nullptr;
}
