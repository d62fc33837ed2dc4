/*
 * Refuses every script by returning -1, so file_open reports failed processing.
 */
#include "shell/engine_pending.h"

std::int32_t script_load(simulation&, std::uint8_t*, std::uint32_t) {
  return -1;
}
