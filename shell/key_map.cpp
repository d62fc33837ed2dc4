/*
 * Maps arrow keys to engine codes, adding key_control while control is held; other keys leave
 * early, so that offset is never added to their 0.
 */
#include "shell/key_map.h"

#include "beings/control.h"

std::int32_t key_code_of(shell_key key, bool control_held) {
  std::int32_t code = 0;
  switch (key) {
    case shell_key::left:
      code = key_left;
      break;
    case shell_key::up:
      code = key_up;
      break;
    case shell_key::right:
      code = key_right;
      break;
    case shell_key::down:
      code = key_down;
      break;
    case shell_key::control:
    case shell_key::other:
      return 0;
  }
  return control_held ? code + key_control : code;
}
