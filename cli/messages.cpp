#include "cli/messages.h"

#include <cstdio>

#include "cli/progress_bar.h"

void message_print(const std::string& text) {
  progress_bar_wipe();
  std::fprintf(stderr, "veldmoor-cli: %s\n", text.c_str());
}

std::string message_quote(const std::string& path) {
  // Control characters would break the one-line message or steer the terminal.
  std::string quoted = "'";
  for (unsigned char c : path) {
    if (c < 32 || c == 127) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "'";
}
