// The XML summary of the world: one element per line, lines ending with carriage return and
// line feed, children indented by a tab a level. Every value is a number or a fixed word, so
// nothing needs escaping.
#pragma once

#include <cstdint>

#include "beings/world_record.h"
#include "files/text_buffer.h"
#include "files/world_file.h"

enum xml_part : std::uint8_t {
  xml_prolog = 0,     // the declaration and an empty line
  xml_start = 1,      // <simulation signature version> and an empty line
  xml_landscape = 2,  // record: a landscape
  xml_being = 3,      // record: a being; its age is counted to the world's landscape date
  xml_end = 4,        // </simulation>
};

// Appends one part; other part numbers, and parts 2 and 3 without a record, write nothing.
// 0, or -1 once an append failed (reported through w.report; the part stops there).
std::int32_t xml_write_part(const world& w, text_buffer& buffer, const void* record,
                            std::uint8_t part);

// The XML summary of the world, or none (the failure reported through w.report).
text_output world_xml(const world& w);
