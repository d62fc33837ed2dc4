/*
 * Stands in for the real windowing calls by keeping records in one global object, fake. Calls from
 * the shell append to its fields or change them, and tests read those fields back. Control also
 * runs the other way: a test sets the clock, queues dialog answers or installs a dialog callback
 * before it sends a command. A window handle is the address of a record in fake.windows, so it is
 * good only until the next reset.
 */
#include "fake_platform.h"

#include <cstring>

#include "shell/menu_table.h"

fake_platform fake;

void fake_platform_reset() {
  fake = fake_platform{};
}

fake_window& fake_window_of(platform_window window) {
  return *static_cast<fake_window*>(const_cast<void*>(window));
}

platform_window platform_window_create(shell_state&, const window_layout& layout) {
  // A deque leaves its elements in place when it grows at the end, so the handles returned earlier
  // stay valid.
  fake.windows.push_back(fake_window{layout, layout.title, false, {}, 0});
  return &fake.windows.back();
}

void platform_menu_bar_create(platform_window, const menu_entry* entries, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const menu_entry& e = entries[i];
    if (e.kind == menu_entry_kind::popup) fake.menu_bar.push_back(e.text);
    if (e.kind == menu_entry_kind::item || e.kind == menu_entry_kind::check_item) {
      fake.items[e.id] = fake_menu_item{e.text, true, false, e.kind == menu_entry_kind::check_item};
      fake.item_order.push_back(e.id);
    }
  }
}

void platform_images_create(const std::uint32_t colour_table[256]) {
  fake.colour_table.assign(colour_table, colour_table + 256);
}

void platform_image_load(platform_window window, std::uint32_t view, const std::uint8_t* buffer) {
  // The sizes follow from the window layouts: 256 x 50 pixels at one bit make 1600 bytes, 256 x
  // 256 at one bit 8192, and at eight bits 65536. The buffer must hold at least that many.
  std::size_t bytes = view == 0 ? 1600 : view == 1 ? 8192 : 65536;
  fake_window& w = fake_window_of(window);
  w.image.assign(buffer, buffer + bytes);
  ++w.image_loads;
  fake.loads.push_back(view);
}

void platform_window_show(platform_window window, bool shown) {
  fake_window_of(window).shown = shown;
  fake.show_log.emplace_back(window, shown);
}

void platform_window_title_set(platform_window window, const char* title) {
  fake_window_of(window).title = title;
}

void platform_windows_invalidate(const platform_window windows[4]) {
  ++fake.invalidations;
  fake.last_invalidated.assign(windows, windows + 4);
}

void platform_menu_enable(std::uint32_t id, bool enabled) {
  fake.items.at(id).enabled = enabled;
}

void platform_menu_check(std::uint32_t id, bool checked) {
  fake.items.at(id).checked = checked;
}

void platform_menu_text(std::uint32_t id, char* text, std::size_t capacity) {
  const std::string& t = fake.items.at(id).text;
  // Long text is cut to leave room for the terminator: with a capacity of 5, "Hide Map" becomes
  // "Hide". The capacity must be at least 1.
  std::size_t n = t.size() < capacity - 1 ? t.size() : capacity - 1;
  std::memcpy(text, t.data(), n);
  text[n] = '\0';
}

void platform_menu_text_set(std::uint32_t id, const char* text) {
  fake.items.at(id).text = text;
}

dialog_outcome platform_file_dialog(const file_dialog_request& request, char* path,
                                    std::size_t capacity) {
  fake.dialogs.push_back(request);
  // The callback runs before an answer is taken, so the shell is still inside its dialog call and
  // the callback may itself queue the answer.
  if (fake.during_dialog) fake.during_dialog();
  if (fake.answers.empty()) return dialog_outcome::cancelled;
  fake_dialog_answer answer = fake.answers.front();
  fake.answers.pop_front();
  if (answer.outcome != dialog_outcome::chosen) return answer.outcome;
  // The terminator needs a place too: 259 characters need a capacity of 260. On failure the
  // caller's buffer is left untouched.
  if (answer.path.size() + 1 > capacity) return dialog_outcome::failed;
  std::memcpy(path, answer.path.c_str(), answer.path.size() + 1);
  return dialog_outcome::chosen;
}

void platform_message_box(const char* text, const char* caption, const char* detail,
                          message_icon icon) {
  fake.messages.push_back(fake_message{text, caption, detail == nullptr ? "" : detail, icon});
}

std::uint32_t platform_clock_ms() {
  return fake.clock_ms;
}

void platform_quit(std::int32_t status) {
  fake.quit = true;
  fake.quit_status = status;
}
