// A recording platform for the shell's tests: windows, menus, images, dialogs and message
// boxes are plain records that a test reads and steers. Linked in place of shell/qt/.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "shell/platform.h"

struct fake_window {
  window_layout layout;
  std::string title;
  bool shown = false;
  std::vector<std::uint8_t> image;  // the bytes last loaded
  int image_loads = 0;
};

struct fake_menu_item {
  std::string text;
  bool enabled = true;
  bool checked = false;
  bool checkable = false;
};

struct fake_dialog_answer {
  dialog_outcome outcome;
  std::string path;
};

struct fake_message {
  std::string text;
  std::string caption;
  std::string detail;
  message_icon icon;
};

struct fake_platform {
  std::deque<fake_window> windows;    // in creation order; a handle is a window's address
  std::vector<std::string> menu_bar;  // popup titles in order
  std::map<std::uint32_t, fake_menu_item> items;
  std::vector<std::uint32_t> item_order;
  std::vector<std::uint32_t> colour_table;
  std::vector<std::pair<platform_window, bool>> show_log;  // every show and hide, in order
  int invalidations = 0;
  std::vector<platform_window> last_invalidated;
  std::vector<std::uint32_t> loads;        // view numbers in load order
  std::deque<fake_dialog_answer> answers;  // consumed by each dialog; empty: cancelled
  std::vector<file_dialog_request> dialogs;
  std::function<void()> during_dialog;  // runs inside each dialog, e.g. a repaint
  std::vector<fake_message> messages;
  std::uint32_t clock_ms = 0;
  bool quit = false;
  std::int32_t quit_status = -1;
};

// The one fake; fake_platform_reset empties it before each test.
extern fake_platform fake;
void fake_platform_reset();

// The fake window of a handle.
fake_window& fake_window_of(platform_window window);
