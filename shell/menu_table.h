// The control window's menu bar: four popups with their items in menu order. The Hide item
// of view v has the id menu_hide_meters + v, which the close boxes of the view windows use.
//   - an ampersand marks the mnemonic of a text.
//   - the table holds the items as they are created; start-up then greys Save, Close and
//     Hide Meters (shell_start.h).
#pragma once

#include <cstddef>
#include <cstdint>

enum menu_id : std::uint32_t {
  menu_new = 40101,
  menu_open = 40102,
  menu_open_script = 40103,
  menu_close = 40104,
  menu_save = 40105,
  menu_save_as = 40106,
  menu_exit = 40107,
  menu_pause = 40017,
  menu_timed = 40018,
  menu_previous_ape = 40019,
  menu_next_ape = 40020,
  menu_hide_meters = 40021,
  menu_hide_brain = 40022,
  menu_hide_terrain = 40023,
  menu_hide_map = 40024,
  menu_no_weather = 40025,
  menu_about = 40255,
  menu_undo = 40256,
  menu_cut = 40257,
  menu_copy = 40258,
  menu_paste = 40259,
  menu_clear = 40260,
};

enum class menu_entry_kind : std::uint8_t {
  popup = 0,       // starts the next menu of the bar; its text is the menu's title
  item = 1,        // a command of the current menu
  check_item = 2,  // a command that carries a check mark while its switch is on
  separator = 3,
};

struct menu_entry {
  menu_entry_kind kind;
  std::uint32_t id;  // 0 for popups and separators
  const char* text;  // none for separators
};

constexpr std::size_t menu_entry_count = 34;
extern const menu_entry menu_table[menu_entry_count];

// The longest item text the shell reads back (view_show_hide), terminator included.
constexpr std::size_t menu_text_capacity = 20;

// The table's entry for an item id, or none.
const menu_entry* menu_entry_find(std::uint32_t id);
