// What the desktop must look like and do whatever platform stands under it, written down as
// tables: windows, menus, keys, messages, dialogs, colours, titles, name completion, the frame,
// the erase bits and the close boxes. Each table is checked against the shell over the fake.
#include <filesystem>
#include <fstream>

#include "desktop_table.h"
#include "display/palette.h"
#include "shell/file_commands.h"
#include "shell/key_map.h"
#include "shell_fixture.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;
using DesktopTable = shell_fixture;

// --- Windows: title, frame position, content size, image depth; in creation order. -------

TEST_F(DesktopTable, WindowsAreCreatedShownAndFirstInvalidatedInTheirOrders) {
  ASSERT_EQ(fake.windows.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const window_row& r = window_rows[i];
    const fake_window& w = fake.windows[i];
    EXPECT_EQ(&w, &fake_window_of(shell.windows[r.view])) << r.title;
    EXPECT_STREQ(w.layout.title, r.title);
    EXPECT_EQ(w.title, r.title);
    EXPECT_EQ(w.layout.left, r.left) << r.title;
    EXPECT_EQ(w.layout.top, r.top) << r.title;
    EXPECT_EQ(w.layout.content_width, r.width) << r.title;
    EXPECT_EQ(w.layout.content_height, r.height) << r.title;
    EXPECT_EQ(w.layout.bits_per_pixel, r.depth) << r.title;
    EXPECT_TRUE(w.shown) << r.title;
  }
  // Shown Map, Terrain, Brain, control; then all four invalidated control, Brain, Terrain, Map.
  const std::uint32_t show_order[4] = {3, 2, 1, 0};
  ASSERT_EQ(fake.show_log.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(fake.show_log[i].first, shell.windows[show_order[i]]) << i;
    EXPECT_TRUE(fake.show_log[i].second) << i;
  }
  ASSERT_EQ(fake.invalidations, 1);
  const platform_window invalidated[4] = {control(), brain(), terrain(), map()};
  EXPECT_TRUE(std::equal(fake.last_invalidated.begin(), fake.last_invalidated.end(), invalidated));
  EXPECT_STREQ(application_name, "Veldmoor");
}

// --- Menus: every popup, item and separator in menu order, with the start states. ---------

TEST_F(DesktopTable, MenusHoldEveryEntryInOrderWithItsStartState) {
  ASSERT_EQ(std::size(menu_rows), menu_entry_count);
  std::vector<std::string> popups;
  for (std::size_t i = 0; i < menu_entry_count; ++i) {
    const menu_row& r = menu_rows[i];
    const menu_entry& e = menu_table[i];
    EXPECT_EQ(e.kind, r.kind) << i;
    EXPECT_EQ(e.id, r.id) << i;
    if (r.text == nullptr) {
      EXPECT_EQ(e.text, nullptr) << i;
      continue;
    }
    ASSERT_NE(e.text, nullptr) << i;
    EXPECT_STREQ(e.text, r.text) << i;
    if (r.kind == P) {
      popups.push_back(r.text);
      continue;
    }
    const fake_menu_item& it = item(r.id);
    EXPECT_EQ(it.text, r.text);
    EXPECT_EQ(it.enabled, r.enabled) << r.text;
    EXPECT_EQ(it.checkable, r.kind == C) << r.text;
    EXPECT_FALSE(it.checked) << r.text;
  }
  EXPECT_EQ(fake.menu_bar, popups);
  // The Hide item of view v is 40021 + v.
  for (std::uint32_t v = 0; v < 4; ++v) {
    EXPECT_EQ(item(40021 + v).text.rfind("Hide", 0), 0u) << v;
  }
}

// --- Keys: the platform's keys and the engine codes, control held or not. -----------------

TEST_F(DesktopTable, KeysSendTheirEngineCodesAndControlAddsItsBitWhileDown) {
  struct row {
    shell_key key;
    bool control;
    std::int32_t code;
  };
  const row rows[] = {
      {shell_key::left, false, 28},   {shell_key::up, false, 30},    {shell_key::right, false, 29},
      {shell_key::down, false, 31},   {shell_key::left, true, 2076}, {shell_key::up, true, 2078},
      {shell_key::right, true, 2077}, {shell_key::down, true, 2079}, {shell_key::control, false, 0},
      {shell_key::control, true, 0},  {shell_key::other, false, 0},  {shell_key::other, true, 0},
  };
  for (const row& r : rows) {
    EXPECT_EQ(key_code_of(r.key, r.control), r.code) << int(r.key) << r.control;
  }
  // Control sets control_held on its way down and clears it on its way up; other keys'
  // releases leave it.
  shell_key_down(shell, map(), shell_key::control);
  EXPECT_EQ(shell.control_held, 1);
  shell_key_up(shell, shell_key::left);
  EXPECT_EQ(shell.control_held, 1);
  // Control + up in the Map selects the next being (2078), not a move north.
  std::int16_t next =
      static_cast<std::int16_t>((shell.sim.w.selected_being + 1) % shell.sim.w.number_beings);
  shell_key_down(shell, map(), shell_key::up);
  EXPECT_EQ(shell.sim.w.selected_being, next);
  shell_key_up(shell, shell_key::control);
  EXPECT_EQ(shell.control_held, 0);
  std::uint16_t y = selected().location_y;
  shell_key_down(shell, map(), shell_key::up);
  EXPECT_EQ(selected().location_y, static_cast<std::uint16_t>(y >= 100 ? y - 100 : 16383));
}

// --- Messages and dialogs. ----------------------------------------------------------------

TEST(DesktopTexts, MessageTextsAndCaptionAreTheFixedOnes) {
  EXPECT_STREQ(file_error_caption, "Veldmoor File Error");
  EXPECT_STREQ(text_invalid_handle, "Invalid file handle");
  EXPECT_STREQ(text_no_size, "Unable to get file size");
  EXPECT_STREQ(text_no_seek, "Unable to set file pointer");
  EXPECT_STREQ(text_no_read, "Unable to read from file");
  EXPECT_STREQ(text_processing_failed, "File processing failed");
  EXPECT_STREQ(text_no_write, "Unable to write to file");
  EXPECT_STREQ(text_no_eof, "Unable to set EOF");
  EXPECT_STREQ(text_no_save, "Unable to save file");
}

struct DesktopDisk : shell_fixture {
  temp_directory folder;
};

TEST_F(DesktopDisk, EveryDiskFailureShowsItsTextInTheFileErrorBoxAndDialogsCarryTheirSpecs) {
  fs::path bad_world = folder.path / "bad.vld";
  std::ofstream(bad_world) << "not a world";
  fs::create_directory(folder.path / "a folder");
  fs::create_directory(folder.path / "folder.vld");
  struct row {
    std::uint32_t command;
    dialog_outcome outcome;
    fs::path chosen;
    const char* text;  // none: no message
  };
  const row rows[] = {
      {menu_open, dialog_outcome::chosen, folder.path / "missing.vld", "Invalid file handle"},
      {menu_open, dialog_outcome::chosen, folder.path / "a folder", "Unable to read from file"},
      {menu_open, dialog_outcome::chosen, bad_world, "File processing failed"},
      {menu_open, dialog_outcome::cancelled, "", nullptr},
      {menu_open, dialog_outcome::failed, "", nullptr},
      {menu_open_script, dialog_outcome::chosen, folder.path / "missing.txt",
       "Invalid file handle"},
      {menu_open_script, dialog_outcome::cancelled, "", nullptr},
      {menu_save_as, dialog_outcome::chosen, folder.path / "no folder" / "w.vld",
       "Invalid file handle"},
      {menu_save_as, dialog_outcome::chosen, folder.path / "folder.vld", "Invalid file handle"},
      {menu_save_as, dialog_outcome::failed, "", "Unable to save file"},
      {menu_save_as, dialog_outcome::cancelled, "", nullptr},
  };
  for (const row& r : rows) {
    fake.messages.clear();
    fake.dialogs.clear();
    fake.answers.push_back({r.outcome, r.chosen.string()});
    command(r.command);
    ASSERT_EQ(fake.dialogs.size(), 1u) << r.chosen;
    const file_dialog_request& d = fake.dialogs[0];
    if (r.command == menu_save_as) {
      EXPECT_EQ(d.kind, dialog_kind::save);
      EXPECT_STREQ(d.title, "Veldmoor File Save...");
      EXPECT_STREQ(d.filter_description, "Veldmoor Files (*.vld)");
      EXPECT_STREQ(d.filter_pattern, "*.VLD");
      EXPECT_FALSE(d.file_must_exist);
      EXPECT_TRUE(d.confirm_replace);
      EXPECT_NE(d.complete_name, nullptr) << "replacement is asked for the completed name";
    } else {
      EXPECT_EQ(d.kind, dialog_kind::open);
      EXPECT_STREQ(d.title, "Veldmoor File Open...");
      EXPECT_STREQ(d.filter_description, "All Files (*.*)");
      EXPECT_STREQ(d.filter_pattern, "*.*");
      EXPECT_TRUE(d.file_must_exist);
      EXPECT_FALSE(d.confirm_replace);
    }
    if (r.text == nullptr) {
      EXPECT_TRUE(fake.messages.empty()) << r.chosen << " " << int(r.outcome);
      continue;
    }
    ASSERT_EQ(fake.messages.size(), 1u) << r.chosen;
    EXPECT_EQ(fake.messages[0].text, r.text) << r.chosen;
    EXPECT_EQ(fake.messages[0].caption, "Veldmoor File Error");
    EXPECT_EQ(fake.messages[0].icon, message_icon::none);
    EXPECT_FALSE(item(menu_save).enabled) << "no world file was ever written: " << r.chosen;
    EXPECT_EQ(shell.dialog_busy, 0);
  }
  EXPECT_EQ(shell.current_path[0], '\0');
}

// --- Colours: the island's palette, 253 as interpolated, 254 dark red, 255 red. -----------

TEST(DesktopColours, TheShellsPaletteIsTheIslandsWithTheTwoReds) {
  std::uint32_t colours[256];
  shell_colour_table(colours);
  palette keys;
  palette_build(keys, palette_keys);
  for (std::uint32_t i = 0; i < 253; ++i) {
    const palette_entry& e = keys.entries[i];
    std::uint32_t rgb = 0xFF000000u | (std::uint32_t(e.red >> 8) << 16) |
                        (std::uint32_t(e.green >> 8) << 8) | std::uint32_t(e.blue >> 8);
    EXPECT_EQ(colours[i], rgb) << i;
  }
  EXPECT_EQ(colours[253], 0xFFFDFEFDu);  // (253, 254, 253), nearly white like its neighbours
  EXPECT_EQ(colours[254], 0xFF990000u);  // (153, 0, 0)
  EXPECT_EQ(colours[255], 0xFFEE0000u);  // (238, 0, 0)
}

// --- Titles and the ".vld" completion. ----------------------------------------------------

TEST_F(DesktopTable, TitleIsNamePlusSuffixCutToFit) {
  struct row {
    std::size_t name_length;
    std::size_t kept;
  };
  for (const row& r :
       {row{0, 0}, row{8, 8}, row{249, 249}, row{250, 250}, row{251, 250}, row{400, 250}}) {
    std::string name(r.name_length, 'n');
    title_set(shell, name.c_str());
    EXPECT_EQ(title(), std::string(r.kept, 'n') + " : Meters") << r.name_length;
    EXPECT_LE(title().size(), 259u);
  }
}

TEST_F(DesktopDisk, SaveAsCompletesTheNameWritesItAndTitlesWithIt) {
  struct row {
    const char* chosen;
    const char* written;
  };
  for (const row& r : {row{"world", "world.vld"}, row{"world.txt", "world.txt"},
                       row{"ab", "ab.vld"}, row{"a.b", "a.b.vld"}, row{"abc.", "abc..vld"},
                       row{"w.VLD", "w.VLD"}, row{".abc", ".abc"}}) {
    fake.answers.push_back({dialog_outcome::chosen, (folder.path / r.chosen).string()});
    command(menu_save_as);
    EXPECT_TRUE(fs::is_regular_file(folder.path / r.written)) << r.chosen;
    EXPECT_EQ(title(), std::string(r.written) + " : Meters");
    EXPECT_EQ(std::string(shell.current_path), (folder.path / r.written).string());
    EXPECT_TRUE(item(menu_save).enabled);
    EXPECT_TRUE(fake.messages.empty()) << r.chosen;
  }
}

// --- The frame: pointer command, world_frame (stopped while paused or busy), views_paint,
// pending bits cleared, all four windows invalidated control, Brain, Terrain, Map. ----------

TEST_F(DesktopTable, OneFrameRunsItsStepsInOrder) {
  frame();
  command(menu_pause);
  std::uint16_t paused_time = shell.sim.w.land->time;
  shell_pointer_move(shell, 200, 128);  // Terrain, right triangle: 13 and facing + 1
  shell_button_down(shell, terrain());
  std::uint8_t facing = selected().facing;
  fake.loads.clear();
  frame();
  EXPECT_EQ(selected().facing, static_cast<std::uint8_t>(facing + 1));
  EXPECT_EQ(fake.loads, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  EXPECT_EQ(shell.refresh_flags, 0);
  const platform_window order[4] = {control(), brain(), terrain(), map()};
  EXPECT_TRUE(std::equal(fake.last_invalidated.begin(), fake.last_invalidated.end(), order));
  shell_button_up(shell);
  fake.loads.clear();
  frame();  // paused, nothing pending: only the Brain
  EXPECT_EQ(fake.loads, (std::vector<std::uint32_t>{1}));
  EXPECT_EQ(shell.sim.w.land->time, paused_time);

  // A file command stops the world for the frames its dialog lets through.
  command(menu_pause);
  fake.during_dialog = [&]() {
    std::vector<std::uint8_t> start = world_state();
    frame();
    frame();
    EXPECT_EQ(world_state(), start);
    EXPECT_EQ(shell.dialog_busy, 1);
  };
  for (std::uint32_t id : {menu_open, menu_open_script, menu_save_as}) command(id);
  fake.during_dialog = nullptr;
  std::uint16_t time = shell.sim.w.land->time;
  frame();
  EXPECT_EQ(shell.sim.w.land->time, (time + 1) % 1440);
}

// --- Erase bits and close boxes. ----------------------------------------------------------

TEST_F(DesktopTable, ErasingAddsTheWindowsBitAndAnswersOne) {
  frame();
  struct row {
    std::uint32_t view;
    std::uint8_t bit;
  };
  for (const row& r : {row{0, 1}, row{1, 2}, row{2, 4}, row{3, 8}}) {
    shell.refresh_flags = 0;
    EXPECT_EQ(shell_background_erased(shell, shell.windows[r.view]), 1);
    EXPECT_EQ(shell.refresh_flags, r.bit) << r.view;
  }
  shell.refresh_flags = 0;
  int other = 0;
  EXPECT_EQ(shell_background_erased(shell, &other), 1);
  EXPECT_EQ(shell.refresh_flags, 0);
}

TEST_F(DesktopTable, AViewsCloseBoxHidesItAsItsHideItemAndTheControlsEndsTheProgram) {
  struct row {
    std::uint32_t view;
    std::uint32_t id;
    const char* hidden_text;
    const char* shown_text;
  };
  for (const row& r :
       {row{1, 40022, "Show Brain", "Hide Brain"}, row{2, 40023, "Show Terrain", "Hide Terrain"},
        row{3, 40024, "Show Map", "Hide Map"}}) {
    std::uint8_t bit = static_cast<std::uint8_t>(1u << r.view);
    shell_close_request(shell, shell.windows[r.view]);
    EXPECT_FALSE(fake_window_of(shell.windows[r.view]).shown) << r.hidden_text;
    EXPECT_EQ(item(r.id).text, r.hidden_text);
    EXPECT_EQ(shell.visible_views & bit, 0);
    EXPECT_FALSE(fake.quit);
    fake.loads.clear();
    frame();
    EXPECT_EQ(std::count(fake.loads.begin(), fake.loads.end(), r.view), 0) << r.hidden_text;
    command(r.id);
    EXPECT_TRUE(fake_window_of(shell.windows[r.view]).shown) << r.shown_text;
    EXPECT_EQ(item(r.id).text, r.shown_text);
    EXPECT_EQ(shell.visible_views, 15);
    EXPECT_EQ(shell.refresh_flags, 255);
  }
  shell_close_request(shell, control());
  EXPECT_TRUE(fake.quit);
  EXPECT_EQ(fake.quit_status, 0);
  EXPECT_EQ(shell.world_block, nullptr);
}

}  // namespace

namespace {

// With the button held the window keeps the pointer, so positions past its left or top edge
// arrive as negative numbers; they are pointer positions off that edge, not far right.
TEST_F(DesktopTable, AHeldPointerDraggedPastTheLeftOrTopEdgeActsThere) {
  command(menu_pause);
  shell_key_down(shell, map(), shell_key::control);
  shell_button_down(shell, map());
  shell_pointer_move(shell, -5, -70);
  frame();
  EXPECT_EQ(selected().location_x, 0);
  EXPECT_EQ(selected().location_y, 0);
  shell_pointer_move(shell, 300, 40);
  frame();
  EXPECT_EQ(selected().location_x, 16383);
  EXPECT_EQ(selected().location_y, 40 * 64);
  shell_button_up(shell);
  shell_key_up(shell, shell_key::control);
  // Off the Terrain's left edge at mid height is its left triangle: facing - 1.
  std::uint8_t facing = selected().facing;
  shell_button_down(shell, terrain());
  shell_pointer_move(shell, -20, 128);
  frame();
  EXPECT_EQ(selected().facing, static_cast<std::uint8_t>(facing - 1));
}

}  // namespace

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// A named pipe chosen in the open dialog would block the program in the open until some other
// program writes to it. It is refused at once; should it ever block again, the helper thread
// lets the test end (and fail) after a few seconds.
TEST_F(DesktopDisk, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
  fs::path pipe = folder.path / "pipe.vld";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::thread release([&]() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
      int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
  auto start = std::chrono::steady_clock::now();
  for (std::uint32_t id : {menu_open, menu_open_script}) {
    fake.answers.push_back({dialog_outcome::chosen, pipe.string()});
    command(id);
  }
  auto waited = std::chrono::steady_clock::now() - start;
  release.join();
  EXPECT_LT(waited, std::chrono::seconds(2));
  ASSERT_EQ(fake.messages.size(), 2u);
  for (const fake_message& m : fake.messages) {
    EXPECT_EQ(m.text, "Invalid file handle");
    EXPECT_NE(m.detail.find("pipe.vld"), std::string::npos);
  }
  EXPECT_EQ(title(), "Veldmoor");
}

}  // namespace

#include <signal.h>

namespace {

// Saving onto a named pipe would wait in the open for a reader; it is refused at once, like
// any name that is no file. The helper thread keeps opening the pipe for reading, so that a
// save that did wait would end (and fail the test) instead of hanging it.
TEST_F(DesktopDisk, SaveAsOntoANamedPipeIsRefusedWithoutWaitingForAReader) {
  signal(SIGPIPE, SIG_IGN);
  fs::path pipe = folder.path / "pipe.vld";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::thread release([&]() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
      int fd = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (fd >= 0) close(fd);
    }
  });
  fake.answers.push_back({dialog_outcome::chosen, pipe.string()});
  command(menu_save_as);
  release.join();
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].text, "Invalid file handle");
  EXPECT_NE(fake.messages[0].detail.find("pipe.vld"), std::string::npos);
  EXPECT_FALSE(item(menu_save).enabled);
  EXPECT_EQ(title(), "Veldmoor");
}

}  // namespace
