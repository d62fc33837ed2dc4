/*
 * Hands out error list entries incrementally, remembering between calls only the seen index and
 * the marker flag. Asking and taking use the same two tests, so after a take nothing is new until
 * the list grows or overflows.
 */
#include "io/error_reader.h"

#include <cstring>

bool error_list_overflowed(const error_list& errors) {
  return errors.error_count == error_count_limit &&
         std::strcmp(errors.slots[error_count_limit], error_marker_text) == 0;
}

void error_reader_restart(error_reader& reader, error_list& errors) {
  reader = error_reader{};
  errors.slots[error_count_limit][0] = '\0';
}

bool error_reader_has_new(const error_reader& reader, const error_list& errors) {
  return reader.seen < errors.error_count || (!reader.marker_seen && error_list_overflowed(errors));
}

std::string error_reader_take(error_reader& reader, const error_list& errors) {
  std::string joined;
  // With seen at 2 and error_count at 5, slots 2, 3 and 4 are joined and seen ends at 5.
  for (; reader.seen < errors.error_count; ++reader.seen) {
    if (!joined.empty()) joined += "; ";
    joined += errors.slots[reader.seen];
  }
  if (!reader.marker_seen && error_list_overflowed(errors)) {
    reader.marker_seen = true;
    if (!joined.empty()) joined += "; ";
    joined += "more errors were reported than the list keeps";
  }
  return joined;
}
