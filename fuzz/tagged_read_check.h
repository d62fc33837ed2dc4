// What the tagged reader must satisfy on any bytes. The reader fuzzer aborts on any outcome
// but the first; the regression test runs the kept inputs through the same checks.
//   - stripping never lengthens the text and leaves no white space behind;
//   - reading sections from the stripped text gives only the documented results, never reads
//     past the text (the stripped text is moved into a buffer of its exact size, so the
//     address sanitizer catches a read of the stale bytes behind it) and ends: each complete
//     section consumes bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/error_report.h"
#include "files/tagged_text.h"
#include "files/text_reader.h"

enum tagged_read_outcome : std::uint8_t {
  read_well = 0,
  read_strip_grew,         // the stripped size is larger than the text
  read_white_space_left,   // a white-space byte survived stripping
  read_unknown_result,     // tagged_read_record gave a result outside its contract
  read_position_past_end,  // the reader's position passed its size
  read_no_progress,        // a complete section was read without consuming a byte
};

inline const char* tagged_read_outcome_name(tagged_read_outcome outcome) {
  static const char* const names[] = {
      "read well",
      "stripping lengthened the text",
      "white space survived stripping",
      "a section read gave an unknown result",
      "the reader passed the end of the text",
      "a section was read without consuming the text",
  };
  return names[outcome];
}

inline tagged_read_outcome tagged_read_check(const std::uint8_t* data, std::size_t size) {
  if (size > UINT32_MAX) size = UINT32_MAX;
  std::vector<std::uint8_t> text(data, data + size);
  text_reader strip = {static_cast<std::uint32_t>(size), 0, text.data()};
  text_strip(strip);
  if (strip.size > size) return read_strip_grew;
  for (std::uint32_t i = 0; i < strip.size; ++i) {
    const std::uint8_t c = text[i];
    if (c == 32 || (c >= 9 && c <= 13)) return read_white_space_left;
  }

  // a fresh buffer ends where the stripped text ends, so an over-read is caught; a record of
  // the loader's scratch size catches a value stored beyond it
  std::vector<std::uint8_t> stripped(text.begin(), text.begin() + strip.size);
  text_reader reader = {strip.size, 0, stripped.data()};
  std::vector<std::uint8_t> record(32, 0);
  diagnostics report = {};
  for (;;) {
    const std::uint32_t before = reader.position;
    const std::int32_t result = tagged_read_record(report, reader, record.data(), file_tags);
    if (reader.position > reader.size) return read_position_past_end;
    if (result == -1 || result == tag_text_end || result == section_none_ended) return read_well;
    if (result != section_simulation && result != section_land && result != section_being)
      return read_unknown_result;
    if (reader.position == before) return read_no_progress;
  }
}
