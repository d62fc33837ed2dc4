// The keys the shell reacts to, as the platform reports them, and their engine key codes.
// The control key only sets control_held; while it is held an arrow's code gets key_control
// added. Every other key is ignored.
#pragma once

#include <cstdint>

enum class shell_key : std::uint8_t {
  other = 0,
  control = 1,
  left = 2,
  up = 3,
  right = 4,
  down = 5,
};

// The engine key code of an arrow (key_left .. key_down, plus key_control when control is
// held); 0 for the control key and every other key.
std::int32_t key_code_of(shell_key key, bool control_held);
