// A desktop started over the recording fake with a fixed seed, and small helpers to drive it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "beings/being.h"
#include "fake_platform.h"
#include "land/landscape.h"
#include "shell/menu_table.h"
#include "shell/shell_start.h"
#include "shell/shell_state.h"
#include "shell/window_procedure.h"
#include "world/simulation.h"
#include "world/world_cycle.h"

struct shell_fixture : ::testing::Test {
  shell_state shell;
  std::uint32_t seed = 42;

  void SetUp() override {
    fake_platform_reset();
    fake.clock_ms = 1000;
    ASSERT_EQ(shell_start(shell, &seed), 0);
  }
  void TearDown() override {
    if (shell.world_block != nullptr) shell_world_release(shell);
  }

  platform_window control() const { return shell.windows[0]; }
  platform_window brain() const { return shell.windows[1]; }
  platform_window terrain() const { return shell.windows[2]; }
  platform_window map() const { return shell.windows[3]; }

  const fake_menu_item& item(std::uint32_t id) const { return fake.items.at(id); }
  std::string title() const { return fake_window_of(control()).title; }
  void command(std::uint32_t id) { shell_menu_command(shell, control(), id); }

  // One frame, with the clock moved on as a real repaint would find it.
  void frame() {
    fake.clock_ms += 17;
    shell_repaint(shell);
  }

  being& selected() { return shell.sim.w.beings[shell.sim.w.selected_being]; }

  // Everything a cycle changes: the clock and the being table.
  std::vector<std::uint8_t> world_state() const {
    std::vector<std::uint8_t> state(sizeof(landscape) + shell.sim.w.number_beings * sizeof(being));
    std::memcpy(state.data(), shell.sim.w.land, sizeof(landscape));
    std::memcpy(state.data() + sizeof(landscape), shell.sim.w.beings,
                shell.sim.w.number_beings * sizeof(being));
    return state;
  }
};
