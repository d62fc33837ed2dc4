/*
 * Turns records into tagged text and back, with one table of tags, value types and offsets driving
 * both directions. Reading loops over tags: each is looked up in the table, its values are parsed
 * straight into the record at the row's offsets, and "};" ends the call, so a text of several
 * sections takes one call per section on the same reader. The reader takes consecutive bytes, so
 * white space and comments have to be stripped beforehand. Writing walks the rows of one section
 * and appends to a text buffer. The first fault ends either direction, and what was stored or
 * appended before it stays.
 */
#include "files/tagged_text.h"

#include <cstring>

#include "core/error_report.h"

// Rows of one section must stay together with the start row first, because the writer emits the
// first row it finds and then the rows directly after it. Offsets follow from widths and counts:
// brn holds 6 values of 2 bytes from offset 18, so a being's record takes 30 bytes.
const file_tag file_tags[file_tag_rows] = {
    {{'s', 'i', 'm', '{'}, section_simulation, value_section_start, 0, 0},
    {{'s', 'i', 'g', '='}, section_simulation, value_two_bytes, 1, 0},
    {{'v', 'e', 'r', '='}, section_simulation, value_two_bytes, 1, 2},
    {{'l', 'n', 'd', '{'}, section_land, value_section_start, 0, 0},
    {{'t', 'i', 'm', '='}, section_land, value_two_bytes, 1, 0},
    {{'d', 'a', 't', '='}, section_land, value_two_bytes, 2, 2},
    {{'g', 'e', 'n', '='}, section_land, value_two_bytes, 2, 6},
    {{'b', 'n', 'g', '{'}, section_being, value_section_start, 0, 0},
    {{'l', 'o', 'c', '='}, section_being, value_two_bytes, 2, 0},
    {{'f', 'a', 'c', '='}, section_being, value_byte, 1, 4},
    {{'s', 'p', 'd', '='}, section_being, value_byte, 1, 5},
    {{'n', 'r', 'g', '='}, section_being, value_two_bytes, 1, 6},
    {{'i', 'd', 'n', '='}, section_being, value_two_bytes, 1, 8},
    {{'d', 'o', 'b', '='}, section_being, value_two_bytes, 1, 10},
    {{'s', 'p', 'k', '='}, section_being, value_two_bytes, 1, 12},
    {{'r', 'n', 'd', '='}, section_being, value_two_bytes, 2, 14},
    {{'b', 'r', 'n', '='}, section_being, value_two_bytes, 6, 18},
    {{0, 0, 0, 0}, 0, 0, 0, 0},
};

namespace {

// Only the tag is tested. Each walk over a table relies on this row to stop, as no length is
// passed along.
bool row_is_end(const file_tag& row) {
  return row.tag[0] == 0 && row.tag[1] == 0 && row.tag[2] == 0 && row.tag[3] == 0;
}

bool byte_is_digit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

// Start rows also get 2 here, which has no effect because their count is 0.
std::uint32_t value_width(std::uint8_t type) {
  return type == value_byte ? 1 : 2;
}

// Notes where reading stopped, what was there (up to `length` bytes, fewer at the text's end)
// and why; the open section, its start and the field stay as the reader last set them.
void stop_at(read_stop* stop, read_stop_kind kind, const text_reader& reader, std::uint32_t at,
             std::uint32_t length, std::uint32_t value = 0, std::uint32_t extra = 0) {
  if (stop == nullptr) return;
  stop->kind = kind;
  stop->at = at;
  stop->value = value;
  stop->extra = extra;
  std::uint32_t shown = 0;
  // Three limits apply: the length asked for, the 8 bytes of found, and the end of the text. No
  // terminating zero is added, so found_length alone tells how much is valid.
  while (shown < length && shown < sizeof stop->found && at + shown < reader.size) {
    stop->found[shown] = static_cast<char>(reader.bytes[at + shown]);
    ++shown;
  }
  stop->found_length = static_cast<std::uint8_t>(shown);
}

}  // namespace

std::int32_t tagged_read_tag(text_reader& reader, const file_tag* table) {
  char tag[4];
  tag[0] = static_cast<char>(reader_next_byte(reader));
  // reader_next_byte gives 0 at the end without moving, whereas a real zero byte moves the
  // position by one; tagged_read_record tells the two apart by that.
  if (tag[0] == 0) return tag_text_end;
  tag[1] = static_cast<char>(reader_next_byte(reader));
  // The closer is two bytes long, so it has to be recognised before two more are taken; otherwise
  // the start of the next section's tag would be swallowed.
  if (tag[0] == '}' && tag[1] == ';') return tag_section_end;
  tag[2] = static_cast<char>(reader_next_byte(reader));
  tag[3] = static_cast<char>(reader_next_byte(reader));
  for (std::int32_t row = 0; !row_is_end(table[row]); ++row)
    if (std::memcmp(table[row].tag, tag, 4) == 0) return row;
  return -1;
}

std::int32_t tagged_read_number(diagnostics& report, text_reader& reader, std::uint8_t flags,
                                std::uint8_t* destination, read_stop* stop) {
  // The low three bits carry the type and bit 128 the separator choice, so 130 means a two-byte
  // value with "," due after it.
  const std::uint8_t type = flags & 7;
  if (type != value_byte && type != value_two_bytes) {
    stop_at(stop, read_stop_kind::type_unknown, reader, reader.position, 0);
    return report_error(report, "Type not found");
  }
  const std::uint32_t start = reader.position;
  std::uint8_t c = reader_next_byte(reader);
  if (!byte_is_digit(c)) {
    stop_at(stop, read_stop_kind::number_missing, reader, start, 1);
    return report_error(report, "Expected number not found");
  }
  std::uint32_t value = 0;
  // taking digits stops once value passes 65534, so it stays below 655350; a digit left
  // over then fails the separator test
  do {
    // For "655360" the loop stops at 65536, which is then too big; for "655350" it stops at 65535
    // and the left-over "0" is refused as a separator.
    value = value * 10 + (c - '0');
    c = reader_next_byte(reader);
  } while (byte_is_digit(c) && value < 65535);
  if (type == value_byte) {
    if (value > 255) {
      stop_at(stop, read_stop_kind::byte_too_big, reader, start, 0, value);
      return report_error(report, "Expected byte too big");
    }
    destination[0] = static_cast<std::uint8_t>(value);
  } else {
    if (value > 65535) {
      stop_at(stop, read_stop_kind::two_bytes_too_big, reader, start, 0, value);
      return report_error(report, "Expected two byte too big");
    }
    const std::uint16_t two = static_cast<std::uint16_t>(value);
    // Copied bytewise, so the destination needs no alignment. The value is stored before its
    // separator is checked, so a bad separator still leaves it in the record.
    std::memcpy(destination, &two, 2);
  }
  const bool more = (flags & number_more_follow) != 0;
  const std::uint8_t separator = more ? ',' : ';';
  if (c != separator) {
    // the byte that ended the number, or the end of the text
    const std::uint32_t ended = c == 0 && reader.position == reader.size && reader.size > 0 &&
                                        reader.bytes[reader.size - 1] != 0
                                    ? reader.position
                                    : reader.position - 1;
    stop_at(stop, read_stop_kind::number_ends_badly, reader, ended, 1, value, more ? 1 : 0);
    return report_error(report, "Number ends incorrectly");
  }
  return 0;
}

std::int32_t tagged_read_record(diagnostics& report, text_reader& reader, std::uint8_t* record,
                                const file_tag* table, read_stop* stop) {
  std::int32_t current = -1;  // no section started
  if (stop != nullptr) {
    // Only these two are reset here; each way out goes through stop_at, which fills in the kind,
    // place and found bytes.
    stop->section = 0;
    stop->row = -1;
  }
  for (;;) {
    // Taken before the tag is read, since reading moves the position past it.
    const std::uint32_t tag_at = reader.position;
    const std::int32_t found = tagged_read_tag(reader, table);
    if (found == -1) {
      stop_at(stop, read_stop_kind::unknown_tag, reader, tag_at, 4);
      return -1;
    }
    if (found == tag_text_end) {
      // the text's own end reads nothing; a zero byte inside it is taken
      stop_at(stop,
              reader.position == tag_at ? read_stop_kind::text_end : read_stop_kind::zero_byte,
              reader, tag_at, 1);
      return found;
    }
    if (found == tag_section_end) {
      stop_at(stop,
              current == -1 ? read_stop_kind::section_not_started : read_stop_kind::section_read,
              reader, tag_at, 2);
      return current == -1 ? section_none_ended : current;
    }
    // Fields may come in any order; a repeated one overwrites the earlier values, and an absent
    // one leaves its bytes of the record as they were.
    const file_tag& row = table[found];
    if (current == -1) {
      if (row.tag[3] != '{') {
        stop_at(stop, read_stop_kind::start_expected, reader, tag_at, 4);
        return report_error(report, "{ expected in the file");
      }
      current = row.section;
      if (stop != nullptr) {
        stop->section = row.section;
        stop->section_at = tag_at;
      }
    } else if (row.section != current) {
      stop_at(stop, read_stop_kind::wrong_section, reader, tag_at, 4, row.section);
      if (stop != nullptr) stop->row = found;
      return report_error(report, "Wrong start in file");
    }
    if (stop != nullptr) stop->row = found;
    const std::uint32_t width = value_width(row.type);
    for (std::uint32_t k = 0; k < row.count; ++k) {
      // For dat, with 2 values, the first is read with "," due and the second with ";" due.
      const std::uint8_t more = k + 1 < row.count ? number_more_follow : 0;
      if (tagged_read_number(report, reader, row.type | more, record + row.offset + k * width,
                             stop) != 0)
        return -1;
    }
  }
}

std::int32_t tagged_write_number(diagnostics& report, text_buffer& buffer, std::uint16_t value,
                                 char separator, std::uint8_t flags) {
  // Divisor 0 selects the plain integer. A 16-bit unsigned value never prints a sign, which the
  // reader would refuse.
  if (text_buffer_number(report, buffer, value, 0, 0) != 0) return -1;
  const char text[2] = {separator, '\0'};
  return text_buffer_write(report, buffer, text, flags);
}

std::int32_t tagged_write_record(diagnostics& report, text_buffer& buffer,
                                 const std::uint8_t* record, const file_tag* table,
                                 const char* const* texts, std::uint8_t section) {
  const std::uint8_t line_and_tab = write_line_end | write_tab;
  // The header uses neither the record nor the table. Being a comment, it vanishes when the text
  // is stripped for reading.
  if (section == section_header) {
    if (text_buffer_write(report, buffer, "/*", line_and_tab) != 0 ||
        text_buffer_write(report, buffer, texts[0], 0) != 0 ||
        text_buffer_write(report, buffer, texts[1], line_and_tab) != 0 ||
        text_buffer_write(report, buffer, texts[2], 0) != 0 ||
        text_buffer_write(report, buffer, texts[3], 0) != 0 ||
        text_buffer_write(report, buffer, texts[4], write_line_end) != 0 ||
        text_buffer_write(report, buffer, "*/", write_line_end) != 0 ||
        text_buffer_write(report, buffer, "", write_line_end) != 0)
      return -1;
    return 0;
  }

  std::size_t row = 0;
  while (!row_is_end(table[row]) && table[row].section != section) ++row;
  if (row_is_end(table[row])) return report_error(report, "File command not found");

  // The fifth byte stays zero and terminates the tag for text_buffer_write.
  char tag[5] = {};
  std::memcpy(tag, table[row].tag, 4);
  if (text_buffer_write(report, buffer, tag, line_and_tab) != 0) return -1;
  for (++row; !row_is_end(table[row]) && table[row].section == section; ++row) {
    const file_tag& field = table[row];
    std::memcpy(tag, field.tag, 4);
    if (text_buffer_write(report, buffer, tag, 0) != 0) return -1;
    // Looking one row ahead is in bounds because the current row is not the terminating one. The
    // last field gets no tab, so "};" starts at the left margin.
    const bool last_row = row_is_end(table[row + 1]) || table[row + 1].section != section;
    const std::uint32_t width = value_width(field.type);
    for (std::uint32_t k = 0; k < field.count; ++k) {
      const std::uint8_t* at = record + field.offset + k * width;
      std::uint16_t value = at[0];
      if (width == 2) std::memcpy(&value, at, 2);
      const bool last_value = k + 1 == field.count;
      const std::int32_t written =
          last_value ? tagged_write_number(report, buffer, value, ';',
                                           last_row ? write_line_end : line_and_tab)
                     : tagged_write_number(report, buffer, value, ',', 0);
      if (written != 0) return -1;
    }
  }
  if (text_buffer_write(report, buffer, "};", write_line_end) != 0 ||
      text_buffer_write(report, buffer, "", write_line_end) != 0)
    return -1;
  return 0;
}
