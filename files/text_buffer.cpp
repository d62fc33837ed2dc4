#include "files/text_buffer.h"

#include "core/block_memory.h"
#include "core/error_report.h"

std::int32_t text_buffer_create(text_buffer& buffer, std::uint32_t capacity, std::uint32_t length) {
  buffer = {};
  if (capacity < 2 || length >= capacity) return -1;
  buffer.bytes = static_cast<std::uint8_t*>(block_alloc(capacity));
  if (buffer.bytes == nullptr) return -1;
  buffer.capacity = capacity;
  buffer.length = length;
  return 0;
}

void text_buffer_free(text_buffer& buffer) {
  block_free(buffer.bytes);
  buffer = {};
}

std::int32_t text_buffer_push(diagnostics& report, text_buffer& buffer, std::uint8_t byte) {
  if (buffer.length + 1 == buffer.capacity &&
      block_grow(buffer.bytes, buffer.capacity, buffer.length) != 0)
    return report_error(report, "Attempted file overwrite");
  buffer.bytes[buffer.length] = byte;
  buffer.length += 1;
  return 0;
}

std::int32_t text_buffer_write(diagnostics& report, text_buffer& buffer, const char* text,
                               std::uint8_t flags) {
  for (const char* c = text; *c != '\0'; ++c)
    if (text_buffer_push(report, buffer, static_cast<std::uint8_t>(*c)) != 0) return -1;
  if ((flags & write_line_end) != 0) {
    if (text_buffer_push(report, buffer, 13) != 0 || text_buffer_push(report, buffer, 10) != 0)
      return -1;
  }
  if ((flags & write_tab) != 0) return text_buffer_push(report, buffer, 9);
  return 0;
}

std::int32_t text_buffer_number(diagnostics& report, text_buffer& buffer, std::int32_t value,
                                std::int32_t multiplier, std::uint32_t divisor) {
  const bool negative = value < 0;
  // the magnitude in unsigned arithmetic, so that the most negative value has one too
  const std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);

  // sign, ten digits, point, two decimals and the terminating zero
  char text[16];
  char* end = text + sizeof text;
  char* first = end;
  *--first = '\0';

  std::uint32_t whole = magnitude;
  if (divisor != 0) {
    const std::uint32_t scaled = magnitude * static_cast<std::uint32_t>(multiplier) * 100u;
    // A product that wrapped to at least the magnitude would print a wrong number, so the
    // exact product is checked too; a multiplier of 0 (or below) fails every non-zero value.
    const std::uint64_t exact =
        static_cast<std::uint64_t>(magnitude) * static_cast<std::uint32_t>(multiplier) * 100u;
    if (scaled < magnitude || exact > UINT32_MAX) return -1;
    const std::uint32_t hundredths = scaled / divisor;
    *--first = static_cast<char>('0' + hundredths % 10);
    *--first = static_cast<char>('0' + hundredths / 10 % 10);
    *--first = '.';
    whole = hundredths / 100;
  }
  do {
    *--first = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (negative) *--first = '-';
  return text_buffer_write(report, buffer, first, 0);
}
