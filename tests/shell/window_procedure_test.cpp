/*
 * Sends the shell the events a desktop would send, such as repaints, keys, pointer moves, button
 * presses, close requests and menu commands, and checks what each one changes. Events mostly set
 * state: pointer position, pressed window, Control key and refresh flags. A frame then acts on
 * that state, advances the world unless it is paused, loads the views asked for and requests the
 * next repaint. Several tests therefore pause the world first, so that a change in a being or an
 * image can be put down to the event, or run one frame first to use up the flags left by the
 * start.
 */
#include <cstring>
#include <map>

#include "beings/control.h"
#include "shell/key_map.h"
#include "shell/views_paint.h"
#include "shell_fixture.h"
#include "world/world_block.h"

namespace {

using ShellFrame = shell_fixture;
using ShellCommand = shell_fixture;

TEST_F(ShellFrame, EveryFrameAdvancesTheWorldOneMinuteAndAsksForTheNextRepaint) {
  frame();
  std::uint16_t time = shell.sim.w.land->time;
  int invalidations = fake.invalidations;
  frame();
  // The time of day counts minutes and wraps at 1440, so 1439 is followed by 0.
  EXPECT_EQ(shell.sim.w.land->time, (time + 1) % 1440);
  EXPECT_EQ(fake.invalidations, invalidations + 1);
  // Milliseconds become sixtieths of a second, rounded down: after two frames the clock is at
  // 1034, and 1034 * 60 / 1000 gives 62.
  EXPECT_EQ(shell.sim.engine.frame_time, fake.clock_ms * 60 / 1000);
}

TEST_F(ShellFrame, PauseKeepsFramesAndPaintingWhileTheWorldStaysStill) {
  frame();
  command(menu_pause);
  EXPECT_TRUE(item(menu_pause).checked);
  std::vector<std::uint8_t> before = world_state();
  fake.loads.clear();
  for (int i = 0; i < 5; ++i) frame();
  // The Brain image is kept halfway through the ten frames, so the comparison below sees it change
  // while the world does not.
  std::vector<std::uint8_t> brain_before = fake_window_of(brain()).image;
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(world_state(), before);
  // The Brain view is recomposed and loaded on every frame even so, and keeps turning.
  EXPECT_GE(std::count(fake.loads.begin(), fake.loads.end(), 1u), 10);
  EXPECT_NE(fake_window_of(brain()).image, brain_before);
  // Keys still act on the selected being while paused.
  std::uint8_t facing = selected().facing;
  shell_key_down(shell, terrain(), shell_key::right);
  // Facing is a single byte, so the sum is cut back to a byte as well: 255 + 1 is 0.
  EXPECT_EQ(selected().facing, static_cast<std::uint8_t>(facing + 1));
  command(menu_pause);
  EXPECT_FALSE(item(menu_pause).checked);
  std::uint16_t time = shell.sim.w.land->time;
  frame();
  EXPECT_NE(shell.sim.w.land->time, time);
}

TEST_F(ShellFrame, AHeldButtonRepeatsItsCommandEveryFrameUntilReleased) {
  command(menu_pause);  // only the pointer turns the being
  frame();
  // The press carries no coordinates of its own; it uses the position stored by the last move, so
  // the move has to come first.
  shell_pointer_move(shell, 200, 128);  // Terrain's right triangle: facing + 1 per frame
  shell_button_down(shell, terrain());
  // The pressed window is kept as its index counted from 1, so Terrain is 3 and 0 means that no
  // button is held.
  EXPECT_EQ(shell.pressed_window, 3);
  // Read after the press, so the three steps counted below come from the three frames alone.
  std::uint8_t facing = selected().facing;
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(selected().facing, static_cast<std::uint8_t>(facing + 3));
  shell_button_up(shell);
  EXPECT_EQ(shell.pressed_window, 0);
  frame();
  EXPECT_EQ(selected().facing, static_cast<std::uint8_t>(facing + 3));
}

TEST_F(ShellFrame, PointerPositionKeepsTheLowSixteenBits) {
  // -1 has all its low sixteen bits set and becomes 65535; 70000 loses 65536 and becomes 4464.
  shell_pointer_move(shell, -1, 70000);
  EXPECT_EQ(shell.pointer_x, 65535);
  EXPECT_EQ(shell.pointer_y, 70000 - 65536);
}

TEST(ShellKeys, ArrowsMapToEngineCodesAndControlAddsItsBit) {
  struct row {
    shell_key key;
    bool control;
    std::int32_t code;
  };
  // The arrows take codes 28 to 31 and Control adds 2048, so left becomes 2076 and down 2079.
  // Control by itself and keys without a meaning stay 0 even with Control held, or they would
  // reach the engine as a bare 2048.
  for (const row& r : {row{shell_key::left, false, 28}, row{shell_key::right, false, 29},
                       row{shell_key::up, false, 30}, row{shell_key::down, false, 31},
                       row{shell_key::left, true, 2076}, row{shell_key::down, true, 2079},
                       row{shell_key::control, true, 0}, row{shell_key::other, false, 0},
                       row{shell_key::other, true, 0}}) {
    EXPECT_EQ(key_code_of(r.key, r.control), r.code);
  }
}

TEST_F(ShellFrame, ControlAndLeftTurnsInTheMapWhereTheLeftArrowAloneMovesWest) {
  command(menu_pause);
  being& b = selected();
  b.location_x = 8000;
  b.location_y = 8000;
  b.facing = 10;
  shell_key_down(shell, map(), shell_key::left);  // 28: 100 units west
  EXPECT_EQ(b.location_x, 7900);
  EXPECT_EQ(b.facing, 10);
  // Control arrives as a key event of its own. The shell remembers it until the key goes up and
  // combines it with the arrows pressed in between.
  shell_key_down(shell, map(), shell_key::control);
  EXPECT_EQ(shell.control_held, 1);
  shell_key_down(shell, map(), shell_key::left);  // 2076: a turn
  EXPECT_EQ(b.location_x, 7900);
  EXPECT_EQ(b.facing, 9);
  EXPECT_EQ(shell.refresh_flags & refresh_moving, refresh_moving);
  shell_key_up(shell, shell_key::control);
  EXPECT_EQ(shell.control_held, 0);
  // With Control released, the same arrow moves the being again, from 7900 to 7800.
  shell_key_down(shell, map(), shell_key::left);
  EXPECT_EQ(b.location_x, 7800);
}

TEST_F(ShellFrame, ExposedWindowsJoinTheNextFrame) {
  // This frame clears the flags of the start, so the value below comes from the two exposed
  // windows: 1 for control plus 8 for the Map.
  frame();
  EXPECT_EQ(shell_background_erased(shell, map()), 1);
  EXPECT_EQ(shell_background_erased(shell, control()), 1);
  EXPECT_EQ(shell.refresh_flags, 9);
  // A window that is not the shell's still gets the answer 1 but sets no flag.
  EXPECT_EQ(shell_background_erased(shell, &shell), 1);
  EXPECT_EQ(shell.refresh_flags, 9);
}

TEST_F(ShellCommand, TheMapsCloseBoxHidesItAndItsItemShowsItAgain) {
  shell_close_request(shell, map());
  EXPECT_FALSE(fake_window_of(map()).shown);
  EXPECT_EQ(item(menu_hide_map).text, "Show Map");
  // The Map's bit is 8, so 15 becomes 7. Closing any window but the control window hides it and
  // does not quit.
  EXPECT_EQ(shell.visible_views, 7);
  EXPECT_FALSE(fake.quit);
  // The start has asked for all the views, so one frame runs first and its loads are dropped
  // before the Map's absence is checked.
  frame();
  fake.loads.clear();
  frame();
  EXPECT_EQ(std::count(fake.loads.begin(), fake.loads.end(), 3u), 0);

  command(menu_hide_map);
  EXPECT_TRUE(fake_window_of(map()).shown);
  EXPECT_EQ(item(menu_hide_map).text, "Hide Map");
  EXPECT_EQ(shell.visible_views, 15);
  EXPECT_EQ(shell.refresh_flags, 255);
  fake.loads.clear();
  // Showing the window asks for a full refresh, so the next frame loads all four views and not
  // just the Map.
  frame();
  EXPECT_EQ(fake.loads, (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

TEST_F(ShellCommand, HideItemsOfBrainAndTerrainFlipTheirTextAndViewBit) {
  command(menu_hide_brain);
  command(menu_hide_terrain);
  EXPECT_EQ(item(menu_hide_brain).text, "Show Brain");
  EXPECT_EQ(item(menu_hide_terrain).text, "Show Terrain");
  // Brain's bit is 2 and Terrain's is 4, so 15 - 6 leaves 9, the bits of control and Map.
  EXPECT_EQ(shell.visible_views, 9);
  EXPECT_FALSE(fake_window_of(brain()).shown);
  fake.loads.clear();
  frame();
  for (std::uint32_t v : fake.loads) EXPECT_TRUE(v == 0 || v == 3) << v;
  command(menu_hide_meters);  // greyed for good: the meters always show
  EXPECT_EQ(shell.visible_views, 9);
  EXPECT_TRUE(fake_window_of(control()).shown);
}

TEST_F(ShellCommand, NoWeatherTwiceRestoresTheWeatherAndClearsItsMark) {
  command(menu_no_weather);
  EXPECT_EQ(shell.weather_shown, 0);
  EXPECT_TRUE(item(menu_no_weather).checked);
  command(menu_no_weather);
  EXPECT_EQ(shell.weather_shown, 1);
  EXPECT_FALSE(item(menu_no_weather).checked);
}

TEST_F(ShellCommand, NoWeatherTakesTheStippleOffTheMapAndASecondTimePutsItBack) {
  command(menu_pause);  // the world stands still, so only the switch changes the Map
  // The lambda returns a copy of the image, so a later frame cannot change an image taken earlier.
  auto map_image = [&]() {
    shell_background_erased(shell, map());  // asks for the Map again
    frame();
    return fake_window_of(map()).image;
  };
  std::vector<std::uint8_t> with_weather = map_image();
  command(menu_no_weather);
  std::vector<std::uint8_t> without = map_image();
  EXPECT_NE(without, with_weather);
  command(menu_no_weather);
  // The image must return byte for byte, which holds only because the paused world gives the same
  // weather both times.
  EXPECT_EQ(map_image(), with_weather);
}

TEST_F(ShellCommand, TimedOnlyTogglesItsMark) {
  std::vector<std::uint8_t> before = world_state();
  command(menu_timed);
  EXPECT_EQ(shell.timed, 1);
  EXPECT_TRUE(item(menu_timed).checked);
  command(menu_timed);
  EXPECT_FALSE(item(menu_timed).checked);
  EXPECT_EQ(world_state(), before);
}

TEST_F(ShellCommand, NextAndPreviousApeWrapAroundTheTable) {
  ASSERT_GT(shell.sim.w.number_beings, 1u);
  std::int32_t last = static_cast<std::int32_t>(shell.sim.w.number_beings) - 1;
  // Starting at the last being tests both wraps: next goes from the last to 0, and previous goes
  // from 0 back to the last.
  shell.sim.w.selected_being = last;
  // Cleared so that the exact comparison below shows which flag the command sets, with nothing
  // left over from the start.
  shell.refresh_flags = 0;
  command(menu_next_ape);
  EXPECT_EQ(shell.sim.w.selected_being, 0);
  EXPECT_EQ(shell.refresh_flags, refresh_moving);
  command(menu_previous_ape);
  EXPECT_EQ(shell.sim.w.selected_being, last);
}

TEST_F(ShellCommand, NewOpensAFreshWorldGreysSaveAndNamesTheProgram) {
  std::vector<std::uint8_t> before = world_state();
  fake.clock_ms = 5555;
  command(menu_new);
  EXPECT_NE(world_state(), before);
  EXPECT_FALSE(item(menu_save).enabled);
  EXPECT_EQ(title(), "Veldmoor : Meters");
  EXPECT_EQ(shell.refresh_flags, 255);
}

TEST_F(ShellCommand, TheControlWindowsCloseEndsTheProgram) {
  shell_close_request(shell, control());
  EXPECT_TRUE(fake.quit);
  EXPECT_EQ(fake.quit_status, 0);
  // The world is released during the close. TearDown looks for this null and does not release it a
  // second time.
  EXPECT_EQ(shell.world_block, nullptr);
  int invalidations = fake.invalidations;
  shell_repaint(shell);  // a repaint still queued finds no world and does nothing
  EXPECT_EQ(fake.invalidations, invalidations);
}

TEST_F(ShellCommand, ExitEndsTheProgram) {
  command(menu_exit);
  EXPECT_TRUE(fake.quit);
  EXPECT_EQ(shell.world_block, nullptr);
}

// Commands still queued behind Exit find the world released: every item does nothing, not
// even opening a dialog, and the program's switches and menus stay as they were.
TEST_F(ShellCommand, CommandsAfterTheWorldIsReleasedDoNothing) {
  command(menu_exit);
  ASSERT_EQ(shell.world_block, nullptr);
  // Copies, not references, since the loop below could change the records they are compared with.
  const std::map<std::uint32_t, fake_menu_item> items = fake.items;
  const std::size_t shows = fake.show_log.size();
  const std::uint8_t switches[4] = {shell.paused, shell.timed, shell.visible_views,
                                    shell.weather_shown};
  for (const menu_entry& e : menu_table) {
    if (e.kind != menu_entry_kind::item && e.kind != menu_entry_kind::check_item) continue;
    // With an answer waiting, a dialog opened by mistake would return a chosen path and let the
    // command run on, not end quietly as cancelled. The queue is emptied after each item.
    fake.answers.push_back({dialog_outcome::chosen, "world.vld"});
    command(e.id);
    fake.answers.clear();
    EXPECT_TRUE(fake.dialogs.empty()) << e.id;
    EXPECT_TRUE(fake.messages.empty()) << e.id;
    EXPECT_EQ(fake.show_log.size(), shows) << e.id;
    // A null block after each command shows that none of them, New and Open included, built a
    // world again.
    EXPECT_EQ(shell.sim.engine.block, nullptr) << e.id;
  }
  for (const auto& [id, before] : items) {
    const fake_menu_item& after = fake.items.at(id);
    EXPECT_EQ(after.text, before.text) << id;
    EXPECT_EQ(after.enabled, before.enabled) << id;
    EXPECT_EQ(after.checked, before.checked) << id;
  }
  const std::uint8_t after[4] = {shell.paused, shell.timed, shell.visible_views,
                                 shell.weather_shown};
  EXPECT_EQ(std::memcmp(after, switches, sizeof switches), 0);
  EXPECT_EQ(shell.sim.engine.view.about_shown, 0);
}

TEST_F(ShellCommand, EditItemsCloseAndUnknownIdsDoNothing) {
  std::vector<std::uint8_t> before = world_state();
  // 40104 is Close, 40256 to 40260 are the Edit items, and 12345 appears nowhere in the menu
  // table.
  for (std::uint32_t id : {40104u, 40256u, 40257u, 40258u, 40259u, 40260u, 12345u}) {
    command(id);
  }
  EXPECT_EQ(world_state(), before);
  // No frame has run, so this is still the 255 of the start.
  EXPECT_EQ(shell.refresh_flags, 255);
  EXPECT_FALSE(fake.quit);
  EXPECT_TRUE(fake.messages.empty());
}

TEST_F(ShellCommand, AboutShowsTheTextInTheBrainViewAndAClickThereDismissesIt) {
  command(menu_about);
  EXPECT_EQ(shell.sim.engine.view.about_shown, 1);
  // The pointer is placed before the press because the press uses the stored position.
  shell_pointer_move(shell, 10, 10);
  shell_button_down(shell, brain());
  shell.refresh_flags = 0;
  // A held button is acted on when a frame runs, so the dismissal is checked after one.
  frame();
  EXPECT_EQ(shell.sim.engine.view.about_shown, 0);
}

TEST_F(ShellCommand, TitleIsCutSoThatItFitsWithItsSuffix) {
  std::string name(400, 'n');
  title_set(shell, name.c_str());
  // The suffix " : Meters" has 9 characters, so 250 of the 400 are kept to make 259.
  EXPECT_EQ(title().size(), 259u);
  EXPECT_EQ(title().substr(250), " : Meters");
  // A cut never splits a two-byte character.
  std::string wide = std::string(249, 'a') + "\xC3\xA9" + "tail";
  title_set(shell, wide.c_str());
  EXPECT_EQ(title(), std::string(249, 'a') + " : Meters");
}

}  // namespace

namespace {

using ShellPaint = shell_fixture;

TEST_F(ShellPaint, OnlyTheLowFourBitsChooseTheViewsInViewOrder) {
  struct row {
    std::uint8_t flags;
    std::vector<std::uint32_t> loads;
  };
  // Bit v asks for view v: 9 is 1 + 8 and loads views 0 and 3, while 6 is 2 + 4 and loads 1 and 2.
  // The high four bits choose nothing, so 0xF0 loads no view and 0xFF the same four as 0x0F.
  for (const row& r :
       {row{0, {}}, row{9, {0, 3}}, row{6, {1, 2}}, row{0xF0, {}}, row{0xFF, {0, 1, 2, 3}}}) {
    fake.loads.clear();
    views_paint(shell, r.flags);
    EXPECT_EQ(fake.loads, r.loads) << int(r.flags);
  }
}

TEST_F(ShellPaint, AnErasedBufferLoadsAsItIs) {
  std::uint8_t* map = view_buffer_at(shell.sim, view_map);
  // The buffer is filled by hand and views_paint called directly, with no frame between them that
  // could compose the Map again over these bytes.
  std::memset(map, 255, 65536);
  views_paint(shell, refresh_map);
  // The local pointer map hides the fixture's method of that name, hence the explicit this.
  const fake_window& w = fake_window_of(this->map());
  ASSERT_EQ(w.image.size(), 65536u);
  // All 65536 bytes arrive as 255, so painting copies the indices as they are and leaves the
  // colour to the table.
  EXPECT_EQ(std::count(w.image.begin(), w.image.end(), 255), 65536);
  EXPECT_EQ(fake.colour_table[255], 0xFFEE0000u);  // red
}

}  // namespace
