// The tagged text of saved worlds: sections of four-character tags with decimal values, e.g.
//   lnd{ tim=600; dat=12,0; gen=513,1027; };
// One table drives reading and writing, so no field is named in code.
//   - a file_tag row is 8 bytes; the table ends with an all-zero row.
//   - a row of type 0 starts its section (its tag ends with "{") and carries no values; a row
//     of type 1 or 2 holds count values of 1 or 2 bytes at offset, offset + width, ... inside
//     the section's record. Two-byte values sit in the machine's byte order in the record.
//   - in the text a value is one or more decimal digits, no sign; values are separated by ","
//     and a field ends with ";"; a section ends with "};".
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/error_report.h"
#include "files/read_stop.h"
#include "files/text_buffer.h"
#include "files/text_reader.h"

enum file_section : std::uint8_t {
  section_header = 0,  // the leading comment, written only
  section_simulation = 1,
  section_land = 2,
  section_being = 3,
};

enum file_value_type : std::uint8_t {
  value_section_start = 0,
  value_byte = 1,
  value_two_bytes = 2,
};

struct file_tag {
  char tag[4];  // all zero in the terminating row
  std::uint8_t section;
  std::uint8_t type;
  std::uint8_t count;
  std::uint8_t offset;
};
static_assert(sizeof(file_tag) == 8);
static_assert(offsetof(file_tag, section) == 4);
static_assert(offsetof(file_tag, offset) == 7);

// The saved world's table: sim{ sig= ver=, lnd{ tim= dat= gen=, bng{ loc= fac= spd= nrg= idn=
// dob= spk= rnd= brn=, then the terminating row.
constexpr std::size_t file_tag_rows = 18;
extern const file_tag file_tags[file_tag_rows];

// Results of tagged_read_tag and tagged_read_record besides row indexes and sections.
constexpr std::int32_t tag_text_end = 256;          // the text has ended (or holds a zero byte)
constexpr std::int32_t tag_section_end = 257;       // "};"
constexpr std::int32_t section_none_ended = 65535;  // "};" before any start tag

// Flag of tagged_read_number: more values of this field follow, so the separator is ",".
constexpr std::uint8_t number_more_follow = 128;

// The row index of the next tag, tag_text_end at the end of the text, tag_section_end for
// "};", -1 for a tag not in the table (no message).
std::int32_t tagged_read_tag(text_reader& reader, const file_tag* table);

// Reads one value of type (flags & 7) into destination, then its separator. 0, or -1 after
// reporting the fault (and, given a stop, saying there which fault and where).
std::int32_t tagged_read_number(diagnostics& report, text_reader& reader, std::uint8_t flags,
                                std::uint8_t* destination, read_stop* stop = nullptr);

// Reads one section into the record: its section number once "};" closes it, tag_text_end
// when the text ends first (values read so far stay), section_none_ended for "};" before any
// start tag, -1 on a fault (reported, except an unknown tag). Given a stop, it also tells
// where and why reading stopped, whatever the result.
std::int32_t tagged_read_record(diagnostics& report, text_reader& reader, std::uint8_t* record,
                                const file_tag* table, read_stop* stop = nullptr);

// Section 0: the leading comment from five texts (product, version, three parts of the
// credit line). Sections 1..3: that section of the table with the record's values. 0 or -1.
std::int32_t tagged_write_record(diagnostics& report, text_buffer& buffer,
                                 const std::uint8_t* record, const file_tag* table,
                                 const char* const* texts, std::uint8_t section);

// The value in decimal, then the separator with the write flags. 0 or -1.
std::int32_t tagged_write_number(diagnostics& report, text_buffer& buffer, std::uint16_t value,
                                 char separator, std::uint8_t flags);
