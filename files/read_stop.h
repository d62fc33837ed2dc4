// Where and why reading a saved text stopped, as the tagged reader and the world loader saw
// it, so that a program can point its user at the place. Reading fills it only when asked
// (a null stop costs nothing) and it never changes what reading does or reports.
//   - offsets count bytes of the stripped text (see text_strip_place in files/text_reader.h
//     for the line and column they had before stripping);
//   - found holds up to 8 bytes of the stripped text at `at`, exactly as they were there.
#pragma once

#include <cstdint>

enum class read_stop_kind : std::uint8_t {
  section_read = 0,          // a section was read to its "};" (the reader's ordinary stop)
  text_end = 1,              // the text ended; section tells whether inside a section
  zero_byte = 2,             // a zero byte at `at` ended the text before its last byte
  unknown_tag = 3,           // found: the tag (fewer than 4 bytes when the text ended inside it)
  start_expected = 4,        // a value tag before any section start
  wrong_section = 5,         // a tag of another section (value: that section) inside one
  number_missing = 6,        // found: the byte where a value of `row` should begin
  byte_too_big = 7,          // value: the number read, over 255
  two_bytes_too_big = 8,     // value: the number read, over 65535
  number_ends_badly = 9,     // found: the byte after the number; value: the number;
                             // extra: 1 when "," was due, 0 when ";" was
  type_unknown = 10,         // a table row whose values are of no known width
  section_not_started = 11,  // "};" with no section open
  // The world loader's own stops.
  first_not_simulation = 12,  // the first section read is another one (section)
  simulation_missing = 13,    // the text ended before its simulation section was complete
  signature_unknown = 14,     // value: the signature, extra: the version
  second_simulation = 15,     // section_at: its start tag
  too_many_beings = 16,       // value: the being sections read, extra: the most a world holds
};

struct read_stop {
  read_stop_kind kind;
  std::uint8_t section;  // the section open when reading stopped, 0 for none
  std::uint8_t found_length;
  char found[8];
  std::int32_t row;          // the table row of the field being read, -1 for none
  std::uint32_t at;          // offset of what was found
  std::uint32_t section_at;  // offset of the open (or last read) section's start tag
  std::uint32_t value;
  std::uint32_t extra;
};
