// The window system as the shell logic sees it. shell/qt/ implements it with Qt 6 Widgets;
// the shell's unit tests link a recording fake (tests/shell/) in its place.
//   - the four windows are created in the order control, Map, Brain, Terrain and named by
//     their handles; the shell keeps the handles in view-number order (shell_state.h).
//   - every call is made on the one thread that runs the event loop; the platform calls the
//     shell back through the handlers of shell/window_procedure.h, never from inside one of
//     these calls except for the repaints that a modal dialog or message box lets through.
//   - nothing here draws: a window shows the image last loaded into it, scaled by whole
//     factors only, and draws it again on every repaint.
#pragma once

#include <cstddef>
#include <cstdint>

struct shell_state;
struct menu_entry;

// A window of the platform; none is nullptr.
using platform_window = const void*;

// A window's fixed title, position (top-left corner of its frame), content size and the
// depth of the image it shows: 1 (rows of 32 bytes, most significant bit leftmost, a set bit
// white) or 8 (one palette index a pixel).
struct window_layout {
  const char* title;
  std::int32_t left;
  std::int32_t top;
  std::int32_t content_width;
  std::int32_t content_height;
  std::uint8_t bits_per_pixel;
};

enum class dialog_kind : std::uint8_t { open = 0, save = 1 };
enum class dialog_outcome : std::uint8_t {
  chosen = 0,     // the path was written into the caller's buffer
  cancelled = 1,  // the user closed the dialog without a name
  failed = 2,     // the dialog could not run, or the chosen path does not fit the buffer
};

// A modal file dialog with no owner window.
struct file_dialog_request {
  dialog_kind kind;
  const char* title;
  const char* filter_description;  // e.g. "All Files (*.*)"
  const char* filter_pattern;      // e.g. "*.*"; matched without regard to case
  // Completes a chosen path before the dialog asks whether to replace it (0 done, -1 when it
  // would not fit: the dialog then fails); or none.
  std::int32_t (*complete_name)(char* path, std::size_t capacity);
  bool file_must_exist;
  bool confirm_replace;
};

enum class message_icon : std::uint8_t { none = 0, error = 1 };

// Creates a hidden window of fixed size that routes its events to `shell`; its handle.
platform_window platform_window_create(shell_state& shell, const window_layout& layout);
// The menu bar of `window` from the entries (popups, items, separators), in table order.
void platform_menu_bar_create(platform_window window, const menu_entry* entries, std::size_t count);
// The colours of the 8-bit images, 0xffRRGGBB per palette index; 1-bit images show a set bit
// white and a clear bit black.
void platform_images_create(const std::uint32_t colour_table[256]);
// Loads view `view`'s buffer (0 and 1: 1-bit rows of 32 bytes; 2 and 3: 256 x 256 indices,
// top row first) into the image of `window`, which shows it from its next repaint on.
void platform_image_load(platform_window window, std::uint32_t view, const std::uint8_t* buffer);

void platform_window_show(platform_window window, bool shown);
void platform_window_title_set(platform_window window, const char* title);
// Asks for a repaint of the four windows in the order given, delivered from the event loop
// after the current event (never from inside this call).
void platform_windows_invalidate(const platform_window windows[4]);

void platform_menu_enable(std::uint32_t id, bool enabled);
void platform_menu_check(std::uint32_t id, bool checked);
// Copies the item's text into text (at most capacity - 1 characters and the terminator).
void platform_menu_text(std::uint32_t id, char* text, std::size_t capacity);
void platform_menu_text_set(std::uint32_t id, const char* text);

// Runs a modal file dialog; on chosen, path holds the whole path (capacity includes the
// terminator; a longer choice is failed).
dialog_outcome platform_file_dialog(const file_dialog_request& request, char* path,
                                    std::size_t capacity);
// A modal message box with an OK button and no owner; detail (or none) is shown below the text.
void platform_message_box(const char* text, const char* caption, const char* detail,
                          message_icon icon);

// Milliseconds of real time since the process started.
std::uint32_t platform_clock_ms();
// Ends the event loop once the current event is handled; the program exits with `status`.
void platform_quit(std::int32_t status);
