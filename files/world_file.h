// Saved worlds as tagged text, and the XML summary. Writers return text that the caller owns
// and frees with text_output_free; loaders borrow the caller's bytes for one call.
#pragma once

#include <cstdint>

#include "beings/world_record.h"
#include "core/world_format.h"
#include "files/read_stop.h"

// world_file_signature and world_file_version (core/world_format.h) are written into the saved
// world and the XML summary; a saved world must carry both to be read.

// The capacity the writers start their text with; it grows as needed.
constexpr std::uint32_t text_first_capacity = 2048;

struct text_output {
  std::uint8_t* bytes;  // none on failure
  std::uint32_t length;
};

// Frees a writer's text (none is ignored) and empties the record.
void text_output_free(text_output& output);

// The world as tagged text, or none (the failure reported through w.report).
text_output world_save_text(const world& w);

// Reads a saved world (the bytes are stripped in place). 0 on success, after which the caller
// regrows the island with world_open(sim, open_mode::saved, 0); -1 with the world unchanged. A
// fault in a field is reported; a text that is no saved world of this signature and version, a
// second simulation section or an unknown tag is refused without a message. Given a stop, it
// also tells where and why reading ended: on a refusal the fault, on success the end of the
// text (inside a section when the text was cut off in one, whose values were then not taken).
std::int32_t world_load_text(world& w, std::uint8_t* bytes, std::uint32_t length,
                             read_stop* stop = nullptr);
