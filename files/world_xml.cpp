/*
 * Builds an XML document in a growing text buffer, one part at a time. world_xml creates the
 * buffer and calls xml_write_part for the prolog, the start tag, the landscape, each live being in
 * slot order and the end tag. Each call wraps the buffer in a new xml_line, through which small
 * helpers append tags, attributes and numbers. A failed append silences the rest of that part and
 * comes back as -1, on which world_xml stops and frees the buffer.
 */
#include "files/world_xml.h"

#include "beings/being.h"
#include "files/world_file.h"
#include "land/landscape.h"
#include "land/world_clock.h"

namespace {

// The lines of a part are appended through an xml_line. After the first failed append nothing
// more is tried: the document is lost anyway, and the buffer has reported the fault once.
struct xml_line {
  diagnostics& report;
  text_buffer& buffer;
  bool failed;
};

void xml_text(xml_line& line, const char* text) {
  if (!line.failed && text_buffer_write(line.report, line.buffer, text, 0) != 0) line.failed = true;
}

// The value is written as value * multiplier / divisor; callers that leave both at 0 write plain
// whole numbers such as ids and dates.
void xml_number(xml_line& line, std::int32_t value, std::int32_t multiplier = 0,
                std::uint32_t divisor = 0) {
  if (!line.failed && text_buffer_number(line.report, line.buffer, value, multiplier, divisor) != 0)
    line.failed = true;
}

void xml_indent(xml_line& line, std::uint32_t tabs) {
  for (std::uint32_t i = 0; i < tabs; ++i) xml_text(line, "\t");
}

void xml_line_end(xml_line& line) {
  if (!line.failed && text_buffer_write(line.report, line.buffer, "", write_line_end) != 0)
    line.failed = true;
}

// name="value" with the space before it
void xml_attribute(xml_line& line, const char* name, std::int32_t value,
                   std::int32_t multiplier = 0, std::uint32_t divisor = 0) {
  xml_text(line, " ");
  xml_text(line, name);
  xml_text(line, "=\"");
  xml_number(line, value, multiplier, divisor);
  xml_text(line, "\"");
}

// <name, on its own line; its attributes follow, then xml_empty_end closes it with />
void xml_empty_start(xml_line& line, std::uint32_t tabs, const char* name) {
  xml_indent(line, tabs);
  xml_text(line, "<");
  xml_text(line, name);
}

void xml_empty_end(xml_line& line) {
  xml_text(line, "/>");
  xml_line_end(line);
}

// Leaves the line unended, so that the value and the closing tag follow on it; xml_close therefore
// writes no indent of its own.
void xml_open(xml_line& line, std::uint32_t tabs, const char* name) {
  xml_indent(line, tabs);
  xml_text(line, "<");
  xml_text(line, name);
  xml_text(line, ">");
}

void xml_close(xml_line& line, const char* name) {
  xml_text(line, "</");
  xml_text(line, name);
  xml_text(line, ">");
  xml_line_end(line);
}

// <name>word</name> on its own line
void xml_word_element(xml_line& line, std::uint32_t tabs, const char* name, const char* word) {
  xml_open(line, tabs, name);
  xml_text(line, word);
  xml_close(line, name);
}

// <name>number</name> on its own line
void xml_number_element(xml_line& line, std::uint32_t tabs, const char* name, std::int32_t value,
                        std::int32_t multiplier, std::uint32_t divisor) {
  xml_open(line, tabs, name);
  xml_number(line, value, multiplier, divisor);
  xml_close(line, name);
}

// Indexed by bit number in a being's state, so the order must follow the bits: bit 0 is awake, bit
// 6 reproducing.
const char* const state_names[7] = {"awake",  "hungry",   "swimming",   "eating",
                                    "moving", "speaking", "reproducing"};

void being_part(xml_line& line, const being& b, const landscape* land) {
  xml_indent(line, 1);
  // Spelled out piece by piece because the tag carries an attribute and has children: xml_open
  // would close it before the id, and xml_empty_end would end the element.
  xml_text(line, "<being");
  xml_attribute(line, "id", b.id_number);
  xml_text(line, ">");
  xml_line_end(line);

  // 64 location units a map cell shown as 50.00
  xml_empty_start(line, 2, "location");
  xml_attribute(line, "x", b.location_x, 25, 32);
  xml_attribute(line, "y", b.location_y, 25, 32);
  xml_empty_end(line);

  xml_empty_start(line, 2, "velocity");
  // A full turn is 256 steps, so a facing of 64 is written as 64 * 360 / 256 = 90 degrees.
  xml_attribute(line, "facing", b.facing, 360, 256);
  xml_attribute(line, "speed", b.speed, 375, 8);
  xml_empty_end(line);

  xml_word_element(line, 2, "sex", being_is_female(b) ? "female" : "male");
  // Energy as a percentage of 3840: 1920 gives 1920 * 100 / 3840 = 50.
  xml_number_element(line, 2, "energy", b.energy, 100, 3840);

  // Without a land there is no date to count to, so day 0 stands in and the pointer is not
  // followed.
  const std::uint16_t today = land != nullptr ? land->date : 0;
  const std::int32_t age_days = clock_days_since(today, b.date_of_birth);
  // Dividing by days_per_year turns the days into years.
  xml_number_element(line, 2, "age", age_days, 1, days_per_year);

  // State is a set of bits, so a being can get several state elements: 5 (bits 0 and 2) gives
  // awake and swimming. With no bit set the loop would write nothing, hence the separate word for
  // 0.
  if (b.state == 0) xml_word_element(line, 2, "state", "asleep");
  for (std::uint32_t bit = 0; bit < 7; ++bit)
    if ((b.state & (1u << bit)) != 0) xml_word_element(line, 2, "state", state_names[bit]);

  xml_indent(line, 1);
  xml_text(line, "</being>");
  xml_line_end(line);
  // The second line end leaves an empty line after the element.
  xml_line_end(line);
}

void landscape_part(xml_line& line, const landscape& land) {
  xml_indent(line, 1);
  xml_text(line, "<landscape>");
  xml_line_end(line);

  xml_empty_start(line, 2, "time");
  xml_attribute(line, "minute", land.time);
  xml_attribute(line, "day", land.date);
  xml_attribute(line, "century", land.century);
  xml_empty_end(line);

  xml_empty_start(line, 2, "generator");
  xml_attribute(line, "x", land.generator.w[0]);
  xml_attribute(line, "y", land.generator.w[1]);
  xml_empty_end(line);

  xml_indent(line, 1);
  xml_text(line, "</landscape>");
  xml_line_end(line);
  xml_line_end(line);
}

}  // namespace

std::int32_t xml_write_part(const world& w, text_buffer& buffer, const void* record,
                            std::uint8_t part) {
  // The failed flag starts afresh with each part, so a caller must stop at the first -1; a later
  // part would otherwise be appended after the gap.
  xml_line line = {w.report, buffer, false};
  switch (part) {
    case xml_prolog:
      xml_text(line, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
      xml_line_end(line);
      xml_line_end(line);
      break;
    case xml_start:
      xml_text(line, "<simulation");
      xml_attribute(line, "signature", world_file_signature);
      xml_attribute(line, "version", world_file_version);
      xml_text(line, ">");
      xml_line_end(line);
      xml_line_end(line);
      break;
    case xml_landscape:
      // The record comes untyped, and the part number alone decides how it is read, so the two
      // must match.
      if (record != nullptr) landscape_part(line, *static_cast<const landscape*>(record));
      break;
    case xml_being:
      if (record != nullptr) being_part(line, *static_cast<const being*>(record), w.land);
      break;
    case xml_end:
      xml_text(line, "</simulation>");
      xml_line_end(line);
      break;
    default:
      break;
  }
  // On -1 the text appended before the failure is still in the buffer; discarding it is left to
  // the caller.
  return line.failed ? -1 : 0;
}

text_output world_xml(const world& w) {
  text_buffer buffer;
  if (text_buffer_create(buffer, text_first_capacity, 0) != 0) return {};
  // A world without land passes a null record here, which writes nothing and still counts as
  // success, so the document then has no landscape element.
  bool written = xml_write_part(w, buffer, nullptr, xml_prolog) == 0 &&
                 xml_write_part(w, buffer, nullptr, xml_start) == 0 &&
                 xml_write_part(w, buffer, w.land, xml_landscape) == 0;
  for (std::uint32_t i = 0; written && i < w.number_beings; ++i)
    written = xml_write_part(w, buffer, &w.beings[i], xml_being) == 0;
  written = written && xml_write_part(w, buffer, nullptr, xml_end) == 0;
  if (!written) {
    // a document with lines missing is not a summary of the world
    text_buffer_free(buffer);
    return {};
  }
  // The buffer's bytes pass to the caller here, so they are not freed on this path.
  return {buffer.bytes, buffer.length};
}
