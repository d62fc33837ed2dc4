// The shell's handlers for the events of its four windows. The platform turns its own events
// into these calls; each runs to its end on the one thread.
//   - every repaint of any window is one frame: the held button's pointer command, one
//     world_frame (stopped while paused or during a file command), the images of the views
//     it recomposed, and a fresh repaint request for all four windows.
//   - the control window's close (its close box or Exit) ends the program; a view window's
//     close box hides it as its Hide item does.
#pragma once

#include <cstdint>

#include "shell/key_map.h"
#include "shell/platform.h"

struct shell_state;

// What the About item hands the about text: the platform and the interface it runs on.
inline constexpr const char* about_platform_name = "Linux";
inline constexpr const char* about_interface_name = "Qt 6 Interface";

// One frame; see above.
void shell_repaint(shell_state& shell);
// The window must be drawn anew (it was exposed): its view joins the pending refresh bits.
// Returns 1, the background counting as erased.
std::int32_t shell_background_erased(shell_state& shell, platform_window window);
// The close box: ends the program for the control window, hides a view window.
void shell_close_request(shell_state& shell, platform_window window);
// The control window's end: releases the world and ends the event loop with status 0.
void shell_destroy(shell_state& shell);

// Stops the brain pass's threads and releases the world; nothing may use the world afterwards.
void shell_world_release(shell_state& shell);

void shell_key_down(shell_state& shell, platform_window window, shell_key key);
void shell_key_up(shell_state& shell, shell_key key);
// Latest pointer position in the content of the window that saw it (kept as 16-bit values).
void shell_pointer_move(shell_state& shell, std::int32_t x, std::int32_t y);
void shell_button_down(shell_state& shell, platform_window window);
void shell_button_up(shell_state& shell);

// A menu command by item id, from the window whose menu it is; ignored once the world is
// released.
void shell_menu_command(shell_state& shell, platform_window window, std::uint32_t id);

// Hides a shown view or shows a hidden one (id menu_hide_brain .. menu_hide_map), turning
// the first word of its item between "Hide" and "Show".
void view_show_hide(shell_state& shell, std::uint32_t id);
