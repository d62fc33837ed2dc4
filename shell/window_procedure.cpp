/*
 * Turns window events into changes of shell_state and runs the frame that acts on them. Key,
 * pointer and menu handlers mostly record state or add refresh bits. shell_repaint applies a held
 * button, passes the bits to world_frame, loads the views that come back and invalidates the
 * windows, which brings the next frame. Once shell_world_release has cleared world_block, repaints
 * and menu commands do nothing.
 */
#include "shell/window_procedure.h"

#include <cstring>

#include "beings/brain_workers.h"
#include "beings/control.h"
#include "beings/refresh_flags.h"
#include "display/views.h"
#include "shell/file_commands.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"
#include "shell/views_paint.h"
#include "world/world_block.h"
#include "world/world_cycle.h"
#include "world/world_frame.h"
#include "world/world_open.h"

namespace {

// A kept coordinate as the signed position it came from: a held button keeps the pointer, so
// a drag past the window's left or top edge reports negative positions.
std::int32_t pointer_signed(std::uint16_t kept) {
  // shell_pointer_move keeps the low 16 bits, so -3 is stored as 65533 and comes back here as -3.
  return static_cast<std::int16_t>(kept);
}

// The process clock in sixtieths of a second.
std::uint32_t frame_time_now() {
  // The product needs 64 bits: in 32 it would overflow past 71582788 ms, just under 20 hours. 50
  // ms gives 3.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(platform_clock_ms()) * 60 / 1000);
}

void command_open_world(shell_state& shell) {
  shell.dialog_busy = 1;
  // When file_open returns 0, the world is not reopened here, and this handler leaves Save and the
  // refresh bits alone.
  if (file_open(shell, file_kind::world) != 0) {
    world_open(shell.sim, open_mode::saved, 0);
    platform_menu_enable(menu_save, true);
    shell.refresh_flags = refresh_all;
  }
  shell.dialog_busy = 0;
}

void command_open_script(shell_state& shell) {
  shell.dialog_busy = 1;
  file_open(shell, file_kind::script);
  shell.refresh_flags = refresh_all;
  shell.dialog_busy = 0;
}

void command_save(shell_state& shell) {
  shell.dialog_busy = 1;
  file_save(shell);
  shell.refresh_flags = refresh_all;
  shell.dialog_busy = 0;
}

void command_save_as(shell_state& shell) {
  shell.dialog_busy = 1;
  if (file_save_as(shell) != 0) platform_menu_enable(menu_save, true);
  shell.refresh_flags = refresh_all;
  shell.dialog_busy = 0;
}

void command_new(shell_state& shell) {
  world_open(shell.sim, open_mode::fresh, platform_clock_ms());
  // With Save greyed, the new world must first go through Save As, which enables the item again.
  platform_menu_enable(menu_save, false);
  title_set(shell, application_name);
  shell.refresh_flags = refresh_all;
}

}  // namespace

void shell_repaint(shell_state& shell) {
  if (shell.world_block == nullptr) return;  // the world is gone; the loop is ending
  if (shell.pressed_window != 0) {
    // Runs on every frame while the button is down, paused or not, with the latest pointer
    // position. It comes before world_frame so that the bits it returns count in this same frame.
    // pressed_window is the view number plus 1, hence the subtraction.
    shell.refresh_flags |= pointer_command(
        shell.sim.w, shell.sim.engine.view, shell.pressed_window - 1u,
        pointer_signed(shell.pointer_x), pointer_signed(shell.pointer_y), shell.control_held);
  }
  std::uint8_t stop = (shell.paused != 0 || shell.dialog_busy != 0) ? 1 : 0;
  std::uint8_t flags = world_frame(shell.sim, shell.refresh_flags, shell.visible_views,
                                   shell.weather_shown, stop, frame_time_now());
  views_paint(shell, flags);
  // Cleared only after world_frame has received the bits; those added by later events wait for the
  // next frame.
  shell.refresh_flags = 0;
  platform_windows_invalidate(shell.windows);
}

std::int32_t shell_background_erased(shell_state& shell, platform_window window) {
  std::uint8_t index = window_index(shell, window);
  // Terrain has index 3, so its bit is 1 << 2, the one views_paint tests for view 2.
  if (index != 0) shell.refresh_flags |= static_cast<std::uint8_t>(1u << (index - 1));
  return 1;
}

void shell_close_request(shell_state& shell, platform_window window) {
  std::uint8_t index = window_index(shell, window);
  if (index == 1) {
    shell_destroy(shell);
  } else if (index != 0) {
    // Relies on menu_hide_meters coming directly after menu_next_ape: the Brain's index 2 must
    // give menu_hide_meters + 1, which view_show_hide reads as view 1.
    view_show_hide(shell, menu_next_ape + index);
  }
}

void shell_world_release(shell_state& shell) {
  // The local keeps the workers for brain_workers_stop, because the engine's pointer is cleared
  // before world_release runs.
  brain_workers* workers = shell.sim.engine.workers;
  shell.sim.engine.workers = nullptr;
  world_release(shell.sim);
  brain_workers_stop(workers);
  shell.world_block = nullptr;
}

void shell_destroy(shell_state& shell) {
  shell_world_release(shell);
  run_log_sink_set(shell.sim.w.report.log, {});  // the log closes before its file goes
  platform_quit(0);
}

void shell_key_down(shell_state& shell, platform_window window, shell_key key) {
  // Control is kept as state and sends no command itself; key_code_of uses it for later keys and
  // shell_repaint for a held button.
  if (key == shell_key::control) {
    shell.control_held = 1;
    return;
  }
  std::int32_t code = key_code_of(key, shell.control_held != 0);
  if (code == 0) return;
  std::uint8_t index = window_index(shell, window);
  if (index == 0) return;
  shell.refresh_flags |= key_command(shell.sim.w, shell.sim.engine.view, index - 1u, code);
}

void shell_key_up(shell_state& shell, shell_key key) {
  if (key == shell_key::control) shell.control_held = 0;
}

void shell_pointer_move(shell_state& shell, std::int32_t x, std::int32_t y) {
  shell.pointer_x = static_cast<std::uint16_t>(static_cast<std::uint32_t>(x) & 0xFFFF);
  shell.pointer_y = static_cast<std::uint16_t>(static_cast<std::uint32_t>(y) & 0xFFFF);
}

void shell_button_down(shell_state& shell, platform_window window) {
  // No position is taken here, so the next frame uses the one from the last shell_pointer_move. A
  // window outside the four gives 0, the same as no button held.
  shell.pressed_window = window_index(shell, window);
}

void shell_button_up(shell_state& shell) {
  shell.pressed_window = 0;
}

void shell_menu_command(shell_state& shell, platform_window window, std::uint32_t id) {
  // A command queued behind Exit or the close box finds no world to act on.
  if (shell.world_block == nullptr) return;
  switch (id) {
    case menu_new:
      command_new(shell);
      break;
    case menu_open:
      command_open_world(shell);
      break;
    case menu_open_script:
      command_open_script(shell);
      break;
    case menu_save:
      command_save(shell);
      break;
    case menu_save_as:
      command_save_as(shell);
      break;
    case menu_exit:
      if (window_index(shell, window) == 1) shell_destroy(shell);
      break;
    case menu_pause:
      shell.paused ^= 1;
      platform_menu_check(menu_pause, shell.paused != 0);
      break;
    case menu_timed:
      shell.timed ^= 1;
      platform_menu_check(menu_timed, shell.timed != 0);
      break;
    case menu_previous_ape:
      // Acts as Control with the down key pressed in view 0, whichever window the command came
      // from.
      shell.refresh_flags |=
          key_command(shell.sim.w, shell.sim.engine.view, 0, key_down + key_control);
      break;
    case menu_next_ape:
      shell.refresh_flags |=
          key_command(shell.sim.w, shell.sim.engine.view, 0, key_up + key_control);
      break;
    case menu_hide_brain:
    case menu_hide_terrain:
    case menu_hide_map:
      view_show_hide(shell, id);
      break;
    case menu_no_weather:
      shell.weather_shown ^= 1;
      // The item is worded as a negative, so it is checked when weather_shown is 0.
      platform_menu_check(menu_no_weather, shell.weather_shown == 0);
      break;
    case menu_about:
      about_toggle(shell.sim.engine.view, view_buffer_at(shell.sim, view_brain),
                   about_platform_name, about_interface_name);
      break;
    default:
      break;  // Close, Hide Meters and the Edit items do nothing
  }
}

void view_show_hide(shell_state& shell, std::uint32_t id) {
  if (id < menu_hide_brain || id > menu_hide_map) return;
  // The range test leaves v between 1 and 3, so the control window can't be hidden this way.
  std::uint32_t v = id - menu_hide_meters;
  char text[menu_text_capacity] = {};
  platform_menu_text(id, text, sizeof text);
  // The item's text decides the direction, so it must stay in step with visible_views. Hiding the
  // Brain takes the mask from 15 to 13 and showing it restores 15. Both words have four
  // characters, so the swap leaves the rest of the text in place.
  bool hide = std::strstr(text, "Hide") != nullptr;
  if (std::strlen(text) >= 4) std::memcpy(text, hide ? "Show" : "Hide", 4);
  if (hide) {
    shell.visible_views &= static_cast<std::uint8_t>(15u ^ (1u << v));
    platform_window_show(shell.windows[v], false);
  } else {
    shell.visible_views |= static_cast<std::uint8_t>(1u << v);
    shell.refresh_flags = refresh_all;
    platform_window_show(shell.windows[v], true);
  }
  platform_menu_text_set(id, text);
}
