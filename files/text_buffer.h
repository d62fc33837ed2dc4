// A growable byte array that writers build their text in, then hand over whole.
//   - length < capacity after every append: one byte is always spare, and the buffer grows
//     (four times its capacity) just before that spare byte would be needed.
//   - the content is not zero-terminated.
//   - the creator owns bytes until it hands them on; whoever receives them frees them with
//     block_free (core/block_memory.h), which is where they came from.
#pragma once

#include <cstdint>

#include "core/error_report.h"

struct text_buffer {
  std::uint32_t capacity;  // bytes allocated, at least 2
  std::uint32_t length;    // bytes in use
  std::uint8_t* bytes;
};

// Obtains capacity (at least 2) bytes and starts at length (below capacity). 0, or -1 with
// the buffer emptied when the sizes are out of range or the memory is refused (no message: the
// caller decides).
std::int32_t text_buffer_create(text_buffer& buffer, std::uint32_t capacity, std::uint32_t length);

// Frees the bytes (none is ignored) and empties the buffer.
void text_buffer_free(text_buffer& buffer);

// Appends one byte. -1 after reporting "Attempted file overwrite" when the buffer could not
// grow; the byte is then not stored and the content is intact.
std::int32_t text_buffer_push(diagnostics& report, text_buffer& buffer, std::uint8_t byte);

// Flags of text_buffer_write.
constexpr std::uint8_t write_line_end = 1;  // carriage return and line feed after the text
constexpr std::uint8_t write_tab = 2;       // a tab after that

// Appends the zero-terminated text, then the line end and tab asked for. -1 at the first
// byte that could not be appended; the bytes before it stay.
std::int32_t text_buffer_write(diagnostics& report, text_buffer& buffer, const char* text,
                               std::uint8_t flags);

// Appends value in decimal ("-" first when negative). With divisor 0 the plain integer;
// otherwise |value| x multiplier / divisor with exactly two decimals, truncated. -1, silently
// and with nothing written, when |value| x multiplier x 100 does not fit 32 unsigned bits, and
// for any non-zero value with a multiplier of 0.
std::int32_t text_buffer_number(diagnostics& report, text_buffer& buffer, std::int32_t value,
                                std::int32_t multiplier, std::uint32_t divisor);
