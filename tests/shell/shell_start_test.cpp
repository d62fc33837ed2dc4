/*
 * Checks what shell_start leaves behind: windows, menus, switches, colours and the first world, as
 * recorded by the fake platform. The fixture starts a shell with a fixed seed before each of its
 * tests. Tests that need a failing allocator, another seed or a changed environment build their
 * own shell_state, set those conditions before calling shell_start, and release the world
 * themselves when the start succeeded. Environment variables and the allocator are shared by the
 * whole process, so they are put back afterwards.
 */
#include <cstdlib>
#include <string>

#include "limited_allocator.h"
#include "shell_fixture.h"
#include "beings/brain_workers.h"
#include "files/world_file.h"
#include "world/world_block.h"
#include "world/world_cycle.h"

namespace {

using ShellStart = shell_fixture;

TEST_F(ShellStart, WindowsAreCreatedWithTheirTitlesPositionsAndSizes) {
  ASSERT_EQ(fake.windows.size(), 4u);
  // Created control, Map, Brain, Terrain; kept in view order.
  EXPECT_EQ(&fake.windows[0], control());
  EXPECT_EQ(&fake.windows[1], map());
  EXPECT_EQ(&fake.windows[2], brain());
  EXPECT_EQ(&fake.windows[3], terrain());
  struct expected {
    platform_window window;
    const char* title;
    int left, top, width, height, bits;
  };
  for (const expected& e : {expected{control(), "Veldmoor", 10, 10, 256, 50, 1},
                            expected{map(), "Map", 10, 125, 256, 256, 8},
                            expected{brain(), "Brain", 10, 417, 256, 256, 1},
                            expected{terrain(), "Terrain", 286, 125, 256, 256, 8}}) {
    const fake_window& w = fake_window_of(e.window);
    // The fake stores the title as a std::string, so this compares characters and not pointers.
    EXPECT_EQ(w.title, e.title);
    EXPECT_EQ(w.layout.left, e.left) << e.title;
    EXPECT_EQ(w.layout.top, e.top) << e.title;
    EXPECT_EQ(w.layout.content_width, e.width) << e.title;
    EXPECT_EQ(w.layout.content_height, e.height) << e.title;
    EXPECT_EQ(w.layout.bits_per_pixel, e.bits) << e.title;
    EXPECT_TRUE(w.shown) << e.title;
  }
  // The index counts from 1 in view order, although the Map was created second. That leaves 0 free
  // to mean no window of the shell.
  EXPECT_EQ(window_index(shell, control()), 1);
  EXPECT_EQ(window_index(shell, brain()), 2);
  EXPECT_EQ(window_index(shell, terrain()), 3);
  EXPECT_EQ(window_index(shell, map()), 4);
  // The shell's own address is a valid pointer that belongs to none of the four windows, so it
  // must give 0 just as null does.
  EXPECT_EQ(window_index(shell, &shell), 0);
  EXPECT_EQ(window_index(shell, nullptr), 0);
}

TEST_F(ShellStart, MenusHoldTheirItemsInOrderWithTheStartStates) {
  EXPECT_EQ(fake.menu_bar, (std::vector<std::string>{"&File", "&Edit", "&Control", "&Help"}));
  std::vector<std::uint32_t> order = {40101, 40102, 40103, 40104, 40105, 40106, 40107, 40256,
                                      40257, 40258, 40259, 40260, 40017, 40018, 40019, 40020,
                                      40021, 40022, 40023, 40024, 40025, 40255};
  EXPECT_EQ(fake.item_order, order);
  // Three items start grey: Save has no file yet, and Close and the hiding of the meters are not
  // offered.
  for (std::uint32_t id : order) {
    bool grey = id == menu_save || id == menu_close || id == menu_hide_meters;
    EXPECT_EQ(item(id).enabled, !grey) << id;
    EXPECT_FALSE(item(id).checked) << id;
  }
  // All four windows start shown, so their items offer to hide them. The text changes to "Show "
  // when a window is hidden.
  for (std::uint32_t id : {40021u, 40022u, 40023u, 40024u}) {
    EXPECT_EQ(item(id).text.rfind("Hide ", 0), 0u) << item(id).text;
  }
  EXPECT_TRUE(item(menu_pause).checkable);
  EXPECT_TRUE(item(menu_timed).checkable);
  EXPECT_TRUE(item(menu_no_weather).checkable);
  EXPECT_EQ(item(menu_save_as).text, "Save &As...");
  EXPECT_EQ(item(menu_exit).text, "E&xit");
  EXPECT_EQ(item(menu_previous_ape).text, "P&revious Ape");
  EXPECT_EQ(item(menu_about).text, "&About Veldmoor...");
  // Where the separators stand: popups as [title], separators as -, items by id.
  std::string layout;
  // The fake keeps no separators, so their places are read from the table itself.
  for (const menu_entry& e : menu_table) {
    if (e.kind == menu_entry_kind::popup) layout += std::string(" [") + e.text + "]";
    if (e.kind == menu_entry_kind::separator) layout += " -";
    if (e.kind == menu_entry_kind::item || e.kind == menu_entry_kind::check_item) {
      layout += " " + std::to_string(e.id);
    }
  }
  EXPECT_EQ(layout,
            " [&File] 40101 - 40102 40103 - 40104 - 40105 40106 - 40107"
            " [&Edit] 40256 - 40257 40258 40259 40260"
            " [&Control] 40017 40018 - 40019 40020 - 40021 40022 40023 40024 - 40025"
            " [&Help] 40255");
}

TEST_F(ShellStart, StateStartsAsTheSwitchesSayAndTheFirstRepaintIsAsked) {
  EXPECT_EQ(shell.refresh_flags, 255);
  EXPECT_EQ(shell.paused, 0);
  EXPECT_EQ(shell.timed, 0);
  // One bit for each view: 1 + 2 + 4 + 8 = 15 means that all four are visible.
  EXPECT_EQ(shell.visible_views, 15);
  EXPECT_EQ(shell.weather_shown, 1);
  EXPECT_EQ(shell.dialog_busy, 0);
  EXPECT_EQ(shell.current_path[0], '\0');
  // The start asks for one repaint and paints nothing itself; the frame that answers it does the
  // loading.
  EXPECT_EQ(fake.invalidations, 1);
  EXPECT_EQ(fake.last_invalidated,
            (std::vector<platform_window>{control(), brain(), terrain(), map()}));
  EXPECT_EQ(title(), "Veldmoor");
}

TEST_F(ShellStart, ColourTableIsTheIslandPaletteWithTheTwoReds) {
  ASSERT_EQ(fake.colour_table.size(), 256u);
  // Entries are laid out as alpha, red, green, blue: 0xFF990000 is opaque with a red of 0x99 and
  // no green or blue.
  EXPECT_EQ(fake.colour_table[254], 0xFF990000u);
  EXPECT_EQ(fake.colour_table[255], 0xFFEE0000u);
  EXPECT_EQ(fake.colour_table[253], 0xFFFDFEFDu);  // nearly white, like its neighbours
  EXPECT_EQ(fake.colour_table[0], 0xFF000000u);
}

TEST_F(ShellStart, TheFirstFrameLoadsAllFourViewsInViewOrder) {
  frame();
  EXPECT_EQ(fake.loads, (std::vector<std::uint32_t>{0, 1, 2, 3}));
  for (std::uint32_t v = 0; v < 4; ++v) {
    const fake_window& w = fake_window_of(shell.windows[v]);
    ASSERT_FALSE(w.image.empty());
    // The window must hold the bytes of the engine's own buffer for that view. The length compared
    // is what the fake copied, from 1600 bytes for view 0 to 65536 for views 2 and 3.
    EXPECT_EQ(std::memcmp(w.image.data(), view_buffer_at(shell.sim, static_cast<view_number>(v)),
                          w.image.size()),
              0)
        << v;
  }
  // The frame has used up the 255 set at the start. The second invalidation is its request for the
  // next frame.
  EXPECT_EQ(shell.refresh_flags, 0);
  EXPECT_EQ(fake.invalidations, 2);
}

// The fixture cannot serve here, because its SetUp requires the start to succeed.
TEST(ShellStartFailure, NoMemoryForTheFirstWorldShowsAMessageAndShowsNoWindow) {
  fake_platform_reset();
  limited_allocation::reset();
  limited_allocation::refuse_above = 0;
  block_allocator_set(limited_allocator);
  shell_state shell;
  std::uint32_t seed = 7;
  EXPECT_EQ(shell_start(shell, &seed), -1);
  // The allocator is global, so it is put back before the ASSERT below, which could leave the
  // function early.
  block_allocator_set(nullptr);
  limited_allocation::reset();
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0].caption, "Veldmoor");
  EXPECT_EQ(fake.messages[0].icon, message_icon::error);
  // Windows may already have been created when the world fails, but none of them may have been
  // shown.
  for (const fake_window& w : fake.windows) EXPECT_FALSE(w.shown);
  EXPECT_EQ(fake.invalidations, 0);
  EXPECT_EQ(shell.world_block, nullptr);
}

TEST(ShellStartSeed, TheEnvironmentSeedIsAWholeNumberOrNothing) {
  struct row {
    const char* text;
    std::uint8_t taken;
    std::uint32_t seed;
  };
  // 4294967295 is the largest 32-bit value and is taken, while one more is refused instead of
  // wrapping to 0. A sign, a leading space or trailing letters also refuse the whole text.
  for (const row& r : {row{"42", 1, 42}, row{"0", 1, 0}, row{"4294967295", 1, 4294967295u},
                       row{"4294967296", 0, 0}, row{"-1", 0, 0}, row{"12x", 0, 0}, row{"", 0, 0},
                       row{" 5", 0, 0}}) {
    setenv("VELDMOOR_SEED", r.text, 1);
    std::uint32_t seed = 0;
    EXPECT_EQ(start_seed_from_environment(seed), r.taken) << r.text;
    EXPECT_EQ(seed, r.seed) << r.text;
  }
  unsetenv("VELDMOOR_SEED");
  // Starting from 9 shows that an unset variable leaves the caller's seed alone, which the rows
  // above, starting from 0, could not show.
  std::uint32_t seed = 9;
  EXPECT_EQ(start_seed_from_environment(seed), 0);
  EXPECT_EQ(seed, 9u);
}

TEST(ShellStartSeed, DifferentClockSeedsGrowDifferentIslands) {
  std::vector<std::uint8_t> islands[2];
  for (int i = 0; i < 2; ++i) {
    fake_platform_reset();
    fake.clock_ms = i == 0 ? 120 : 121;
    shell_state shell;
    // With no seed passed in, the clock supplies it, and a single millisecond between 120 and 121
    // must be enough to change the land.
    ASSERT_EQ(shell_start(shell, nullptr), 0);
    std::uint8_t* heights = landscape_topography(*shell.sim.w.land);
    // The heights lie inside the world block, so they are copied out before the release.
    islands[i].assign(heights, heights + map_cells);
    shell_world_release(shell);
  }
  EXPECT_NE(islands[0], islands[1]);
}

// The desktop's brain pass takes its threads from VELDMOOR_THREADS, as the runner does; the
// world is the same on any number of them.
TEST(ShellStartThreads, VeldmoorThreadsSetsTheBrainPassThreads) {
  std::string saved[2];
  for (int i = 0; i < 2; ++i) {
    // The variable is set before shell_start because the worker threads are set up there.
    setenv("VELDMOOR_THREADS", i == 0 ? "1" : "3", 1);
    fake_platform_reset();
    fake.clock_ms = 500;
    shell_state shell;
    // Seed and clock are the same in both rounds, which leaves the thread count as the one
    // difference between the two worlds.
    std::uint32_t seed = 77;
    ASSERT_EQ(shell_start(shell, &seed), 0);
    EXPECT_EQ(brain_workers_threads(shell.sim.engine.workers), i == 0 ? 1u : 3u);
    for (int c = 0; c < 30; ++c) world_step(shell.sim);
    text_output text = world_save_text(shell.sim.w);
    // A failed save gives null bytes. Without this stop, two failures could compare as equal
    // texts.
    ASSERT_NE(text.bytes, nullptr);
    saved[i].assign(reinterpret_cast<const char*>(text.bytes), text.length);
    text_output_free(text);
    shell_world_release(shell);
    // Releasing the world also ends its workers and clears the pointer, so the next round starts
    // its own.
    EXPECT_EQ(shell.sim.engine.workers, nullptr);
  }
  unsetenv("VELDMOOR_THREADS");
  EXPECT_EQ(saved[0], saved[1]);
}

}  // namespace
