// A program's place in reading the engine's error list (core/error_report.h): each entry is
// passed on once, and the overflow once, without changing the list the engine and its views
// see.
#pragma once

#include <cstdint>
#include <string>

#include "core/error_report.h"

struct error_reader {
  std::int32_t seen = 0;     // entries of the list already passed on
  bool marker_seen = false;  // the list overflowed and that was passed on
};

// Whether the list is full and its last slot holds the marker: errors were lost.
bool error_list_overflowed(const error_list& errors);

// Starts reading over once an open has emptied the list; a marker left from before the open
// would otherwise read as a new overflow, so its slot is cleared (nothing shows it until the
// list is full again).
void error_reader_restart(error_reader& reader, error_list& errors);

// Whether there are entries, or an overflow, not yet passed on.
bool error_reader_has_new(const error_reader& reader, const error_list& errors);

// The new entries joined by "; ", then the overflow in words; empty when none. They count as
// passed on.
std::string error_reader_take(error_reader& reader, const error_list& errors);
