/*
 * Puts one prefixed line on standard error after wiping the progress bar.
 */
#include "cli/messages.h"

#include <cstdio>

#include "cli/progress_bar.h"

void message_print(const std::string& text) {
  progress_bar_wipe();
  std::fprintf(stderr, "veldmoor-cli: %s\n", text.c_str());
}
