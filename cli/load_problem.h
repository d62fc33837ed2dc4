// A saved world's refusal or warning in plain words, with the line and column where the
// reader stopped, e.g. `line 12, column 3: unknown tag "sdp="`. The words come from the stop
// the reader and the loader filled in (files/read_stop.h); the place is looked up in the
// text as it was before stripping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/read_stop.h"

// Why the file was refused, starting with its place ("line 4: a second simulation section").
std::string load_refusal_text(const read_stop& stop, const std::vector<std::uint8_t>& original);

// After a successful load: what was left unread, e.g. "ends inside a being section (line 40);
// that being was not read"; empty when the whole text was read.
std::string load_warning_text(const read_stop& stop, const std::vector<std::uint8_t>& original);
