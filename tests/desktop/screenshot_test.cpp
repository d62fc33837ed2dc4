// The real desktop program on a virtual X server: a screenshot of the whole screen shows its
// four windows where they belong, the 8-bit views in the shell's palette and the 1-bit views
// in black ink on white.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display/palette.h"
#include "file_contents.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

bool tool_present(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts a shell command in the background inside `folder`; its process id.
pid_t background_start(const std::string& command, const fs::path& folder) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void background_stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

struct screen_image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
    return (static_cast<std::uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
  }
};

// A binary PPM (P6, maxval 255) as import writes it.
bool ppm_read(const fs::path& path, screen_image& image) {
  std::string bytes = file_text(path);
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  in >> magic >> image.width >> image.height >> maxval;
  if (magic != "P6" || maxval != 255) return false;
  in.get();
  std::size_t size = 3u * image.width * image.height;
  std::size_t start = static_cast<std::size_t>(in.tellg());
  if (bytes.size() < start + size) return false;
  image.rgb.assign(bytes.begin() + start, bytes.begin() + start + size);
  return true;
}

struct region {
  const char* name;
  int left, top, width, height;
};

TEST(DesktopScreenshot, TheFourWindowsShowTheirViewsOnAnXServer) {
  if (!tool_present("Xvfb") || !tool_present("import")) {
    GTEST_SKIP() << "Xvfb and import (scripts/bootstrap installs them) are needed";
  }
  temp_directory folder;
  fs::path display_file = folder.path / "display";
  pid_t server = background_start("Xvfb -displayfd 3 -screen 0 800x760x24 -nolisten tcp 3>'" +
                                      display_file.string() + "' 2>/dev/null",
                                  folder.path);
  std::string display;
  for (int i = 0; i < 100 && display.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string text = file_text(display_file);
    if (text.find('\n') != std::string::npos) display = ":" + text.substr(0, text.find('\n'));
  }
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";

  pid_t program = background_start(
      "env DISPLAY=" + display + " VELDMOOR_SEED=42 '" VELDMOOR_DESKTOP_PATH "' 2>/dev/null",
      folder.path);
  fs::path shot = folder.path / "screen.ppm";
  screen_image image;
  // Wait until the Map shows its island (the screen starts black).
  bool drawn = false;
  for (int i = 0; i < 60 && !drawn; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    std::string command = "import -display " + display +
                          " -window root -depth 8 'ppm:" + shot.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0 || !ppm_read(shot, image)) continue;
    drawn = image.at(138, 250) != 0;
  }
  if (drawn) {
    // Let the other windows catch up, then take the picture that is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    std::string command = "import -display " + display +
                          " -window root -depth 8 'ppm:" + shot.string() + "' 2>/dev/null";
    drawn = std::system(command.c_str()) == 0 && ppm_read(shot, image);
  }
  int still_running = waitpid(program, nullptr, WNOHANG);
  background_stop(program);
  background_stop(server);
  ASSERT_TRUE(drawn) << "the Map never appeared";
  EXPECT_EQ(still_running, 0) << "the program ended by itself";

  palette desktop;
  palette_build_desktop(desktop);
  std::set<std::uint32_t> palette_colours;
  for (const palette_entry& e : desktop.entries) {
    palette_colours.insert((static_cast<std::uint32_t>(e.red >> 8) << 16) | ((e.green >> 8) << 8) |
                           (e.blue >> 8));
  }
  // The 8-bit views: palette colours only, and many of them (an island, sea and beings).
  for (const region& r :
       {region{"Map", 10, 125, 256, 256}, region{"Terrain", 286, 125, 256, 256}}) {
    std::set<std::uint32_t> seen;
    for (int y = r.top; y < r.top + r.height; ++y) {
      for (int x = r.left; x < r.left + r.width; ++x) {
        std::uint32_t colour = image.at(x, y);
        ASSERT_TRUE(palette_colours.count(colour)) << r.name << " at " << x << "," << y;
        seen.insert(colour);
      }
    }
    EXPECT_GT(seen.size(), 20u) << r.name;
  }
  // The 1-bit views: black and white only, with some ink. The meters lie below the menu
  // bar, 50 rows from y = 10 + its height; rows 55..78 are meters for any bar of 19 to 25.
  for (const region& r : {region{"Brain", 10, 417, 256, 256}, region{"meters", 10, 55, 256, 24}}) {
    int ink = 0;
    for (int y = r.top; y < r.top + r.height; ++y) {
      for (int x = r.left; x < r.left + r.width; ++x) {
        std::uint32_t colour = image.at(x, y);
        ASSERT_TRUE(colour == 0 || colour == 0xFFFFFF) << r.name << " at " << x << "," << y;
        ink += colour == 0;
      }
    }
    EXPECT_GT(ink, 50) << r.name;
    EXPECT_LT(ink, r.width * r.height / 2) << r.name;
  }
  // Outside the windows the screen stays black.
  EXPECT_EQ(image.at(700, 700), 0u);
}

}  // namespace
