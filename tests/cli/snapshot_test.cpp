// The runner's pictures: read back with libpng and held against the views the engine composes
// for the same world, through the desktop palette.
#ifdef VELDMOOR_CLI_PATH

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_process.h"
#include "display/palette.h"
#include "display/views.h"
#include "png_read.h"
#include "temp_directory.h"
#include "world/simulation.h"
#include "world/world_cycle.h"
#include "world/world_frame.h"
#include "world/world_open.h"

namespace {

namespace fs = std::filesystem;

// The world the runner makes for --seed 42 --cycles 90, composed as a snapshot composes it.
struct composed_world {
  simulation sim;
  // Starts zeroed so that `map` stays null when the world cannot be opened; the test checks for
  // that before it reads any buffer.
  view_buffers views = {};

  // The order matters: open, step, take the buffers, then compose, so the views show the world
  // after its last cycle. Seed 42 and the 90 steps must stay equal to the options the test gives
  // the runner, or the pictures show different worlds.
  composed_world() {
    if (world_open(sim, open_mode::start, 42) == nullptr) return;
    for (int i = 0; i < 90; ++i) world_step(sim);
    views = world_view_buffers(sim);
    brain_view_state view = {0, 118, 0};
    views_compose(sim.w, views, view, compose_clock{0, sim.engine.being_steps_last}, 15, 1);
  }
  // Runs on the early return too, so a world that failed to open is also passed to
  // `world_release`.
  ~composed_world() { world_release(sim); }
};

// A row is 32 bytes, 256 pixels at 8 a byte, with the leftmost pixel in the highest bit; a clear
// bit is ink. For x = 10, y = 2 the byte is 64 + 1 = 65 and the bit is 7 - 2 = 5.
bool mono_ink(const std::uint8_t* buffer, int x, int y) {
  return ((buffer[32 * y + x / 8] >> (7 - x % 8)) & 1) == 0;
}

TEST(Snapshot, PicturesMatchTheComposedViews) {
  temp_directory dir;
  const cli_result result =
      cli_run(dir.path, {"run", "--seed", "42", "--cycles", "90", "--quiet", "--snapshot", "pics"});
  ASSERT_EQ(result.status, 0) << result.err;
  composed_world expected;
  // Stops here if the world did not open, since the comparisons below read through these pointers.
  ASSERT_NE(expected.views.map, nullptr);
  ASSERT_NE(expected.sim.w.selected_being, -1);

  palette desktop;
  palette_build_desktop(desktop);
  struct indexed_file {
    const char* name;
    const std::uint8_t* buffer;
  };
  for (indexed_file f : {indexed_file{"map.png", expected.views.map},
                         indexed_file{"terrain.png", expected.views.terrain}}) {
    const png_read_result png = png_read_file((dir.path / "pics" / f.name).string());
    ASSERT_TRUE(png.ok) << f.name;
    EXPECT_EQ(png.width, 256u);
    EXPECT_EQ(png.height, 256u);
    EXPECT_EQ(png.bit_depth, 8);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
    // Must hold before the loop, which indexes all 256 entries.
    ASSERT_EQ(png.palette.size(), 256u) << f.name;
    for (int i = 0; i < 256; ++i) {
      // The engine's palette has wider channels than the 8 bits of a PNG entry, so the low byte is
      // dropped before comparing.
      EXPECT_EQ(png.palette[i].red, desktop.entries[i].red >> 8) << f.name << " " << i;
      EXPECT_EQ(png.palette[i].green, desktop.entries[i].green >> 8) << f.name << " " << i;
      EXPECT_EQ(png.palette[i].blue, desktop.entries[i].blue >> 8) << f.name << " " << i;
    }
    for (int y = 0; y < 256; ++y)
      ASSERT_TRUE(std::equal(png.rows[y].begin(), png.rows[y].end(), f.buffer + 256 * y))
          << f.name << " row " << y;
  }
  // The desktop colours: 253 nearly white, 254 dark red, 255 red.
  const png_read_result map = png_read_file((dir.path / "pics" / "map.png").string());
  // The loop above only shows that the file agrees with `palette_build_desktop`. These fixed
  // numbers hold the palette itself in place, so a change to both sides at once is noticed.
  EXPECT_EQ(map.palette[253].red, 253);
  EXPECT_EQ(map.palette[254].red, 153);
  EXPECT_EQ(map.palette[255].red, 238);
  EXPECT_EQ(map.palette[255].green, 0);

  struct mono_file {
    const char* name;
    const std::uint8_t* buffer;
    std::uint32_t rows;
  };
  // Both buffers have 32 bytes a row and differ only in height: 50 rows for the meters, 256 for
  // the brain.
  for (mono_file f : {mono_file{"meters.png", expected.views.meters, 50},
                      mono_file{"brain.png", expected.views.brain, 256}}) {
    const png_read_result png = png_read_file((dir.path / "pics" / f.name).string());
    ASSERT_TRUE(png.ok) << f.name;
    EXPECT_EQ(png.width, 256u);
    EXPECT_EQ(png.height, f.rows);
    EXPECT_EQ(png.bit_depth, 1);
    EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_GRAY);
    // Grey 0 is black ink, 1 white background: the buffer's own bits.
    for (std::uint32_t y = 0; y < f.rows; ++y)
      ASSERT_TRUE(std::equal(png.rows[y].begin(), png.rows[y].end(), f.buffer + 32 * y))
          << f.name << " row " << y;
    // Equal rows would also pass if both sides were blank, so the ink is counted as well.
    std::size_t ink = 0;
    for (std::uint32_t y = 0; y < f.rows; ++y)
      for (int x = 0; x < 256; ++x) ink += mono_ink(f.buffer, x, y);
    EXPECT_GT(ink, 50u) << f.name;  // the views hold a picture, not a blank
  }

  // The sheet: each view where the desktop places its window, 40 rows up.
  const png_read_result sheet = png_read_file((dir.path / "pics" / "sheet.png").string());
  ASSERT_TRUE(sheet.ok);
  EXPECT_EQ(sheet.width, 552u);
  EXPECT_EQ(sheet.height, 654u);
  EXPECT_EQ(sheet.colour_type, PNG_COLOR_TYPE_RGB);
  for (std::uint32_t v = 0; v < 4; ++v) {
    view_placement place;
    // Fills `place` with the view's position, size, kind and buffer; the pixel checks below rely
    // on all of them, so a failure ends the test.
    ASSERT_EQ(view_geometry(expected.views, v, place), 0);
    // A sample of the pixels is enough here. The step of 5 shares no factor with 8, so eight
    // samples along a row meet every bit position of a packed byte.
    for (int y = 0; y < place.height; y += 7) {
      for (int x = 0; x < place.width; x += 5) {
        // A view whose top is 40 on the desktop begins in row 0 of the sheet. Each pixel is three
        // bytes, so column `left + x` starts at three times that number.
        const std::uint8_t* pixel = &sheet.rows[place.top - 40 + y][3 * (place.left + x)];
        std::uint8_t r, g, b;
        if (place.kind == image_kind::indexed) {
          // The buffer's rows are 256 bytes apart whatever the width of the placed view, so
          // `place.width` must not be used as the stride.
          const palette_entry& e = desktop.entries[place.buffer[x + 256 * y]];
          r = static_cast<std::uint8_t>(e.red >> 8);
          g = static_cast<std::uint8_t>(e.green >> 8);
          b = static_cast<std::uint8_t>(e.blue >> 8);
        } else {
          r = g = b = mono_ink(place.buffer, x, y) ? 0 : 255;
        }
        // An assertion rather than an expectation: one misplaced view would otherwise report
        // thousands of pixels.
        ASSERT_EQ(pixel[0], r) << v << " at " << x << "," << y;
        ASSERT_EQ(pixel[1], g) << v << " at " << x << "," << y;
        ASSERT_EQ(pixel[2], b) << v << " at " << x << "," << y;
      }
    }
  }
}

// Runs the same seed and length with and without pictures. Equal saves show that composing the
// views along the way does not change the world.
TEST(Snapshot, FlipBookSheetsSortAndLeaveTheRunAlone) {
  temp_directory dir;
  const cli_result plain =
      cli_run(dir.path, {"run", "--seed", "7", "--cycles", "120", "--quiet", "--save", "a.vld"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const cli_result pictured =
      cli_run(dir.path, {"run", "--seed", "7", "--cycles", "120", "--quiet", "--save", "b.vld",
                         "--snapshot", "book", "--snapshot-every", "25"});
  ASSERT_EQ(pictured.status, 0) << pictured.err;
  EXPECT_EQ(cli_file_text(dir.path / "a.vld"), cli_file_text(dir.path / "b.vld"));
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir.path / "book"))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // With 120 cycles and a picture every 25, sheets are kept for 25, 50, 75 and 100; there is none
  // for cycle 0, and the end is `sheet.png`. The padding to three digits makes the order of names
  // the order of cycles: unpadded, "100" would sort before "25".
  EXPECT_EQ(names, (std::vector<std::string>{"brain.png", "map.png", "meters.png", "sheet-025.png",
                                             "sheet-050.png", "sheet-075.png", "sheet-100.png",
                                             "sheet.png", "terrain.png"}));
  const png_read_result sheet = png_read_file((dir.path / "book" / "sheet-050.png").string());
  ASSERT_TRUE(sheet.ok);
  EXPECT_EQ(sheet.width, 552u);
}

TEST(Snapshot, RefusalsNameTheProblem) {
  temp_directory dir;
  cli_result r = cli_run(dir.path, {"run", "--cycles", "1", "--snapshot-every", "5"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--snapshot-every needs --snapshot"), std::string::npos) << r.err;
  // An interval of 0 is refused as a faulty command line even though a folder is given.
  r = cli_run(dir.path, {"run", "--cycles", "1", "--snapshot", "p", "--snapshot-every", "0"});
  EXPECT_EQ(r.status, 2);
  // A file where the folder should be: the run ends with status 5 naming it.
  { std::ofstream(dir.path / "taken") << "x"; }
  // The command line itself is valid here, so the trouble shows only when the folder is needed:
  // hence status 5 and not 2.
  r = cli_run(dir.path, {"run", "--seed", "1", "--cycles", "2", "--quiet", "--snapshot", "taken"});
  EXPECT_EQ(r.status, 5);
  EXPECT_NE(r.err.find("taken"), std::string::npos) << r.err;
}

}  // namespace

#endif
