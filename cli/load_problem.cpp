/*
 * Turns the read_stop left by a load into one line of text. The places in a stop count bytes of
 * the stripped text, so place_of maps them back to the original before a line or column is named.
 * load_refusal_text picks the wording by the kind of stop, and load_warning_text describes what a
 * successful load left unread; both build on the small helpers for places, quoted bytes, tags and
 * section names.
 */
#include "cli/load_problem.h"

#include <cstdio>

#include "files/tagged_text.h"
#include "files/text_reader.h"
#include "files/world_file.h"

namespace {

text_place place_of(const std::vector<std::uint8_t>& original, std::uint32_t stripped) {
  return text_strip_place(original.data(), static_cast<std::uint32_t>(original.size()), stripped);
}

std::string line_text(const std::vector<std::uint8_t>& original, std::uint32_t stripped) {
  return "line " + std::to_string(place_of(original, stripped).line);
}

std::string line_column_text(const std::vector<std::uint8_t>& original, std::uint32_t stripped) {
  text_place place = place_of(original, stripped);
  return "line " + std::to_string(place.line) + ", column " + std::to_string(place.column);
}

// Bytes of the file in double quotes, anything unprintable as \xNN.
std::string quoted(const char* bytes, std::size_t length) {
  std::string text = "\"";
  for (std::size_t i = 0; i < length; ++i) {
    // Taken as unsigned, since a negative char would be widened by the format and no longer fit
    // two hexadecimal digits.
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 32 || c >= 127 || c == '"' || c == '\\') {
      // Room for a backslash, an x, two digits and the ending zero: a newline becomes \x0a.
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      text += escape;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text + "\"";
}

std::string found_text(const read_stop& stop) {
  return quoted(stop.found, stop.found_length);
}

std::string tag_text(std::int32_t row) {
  // The sign is tested before the cast, which would turn -1 into a huge number; a row outside the
  // table gets a general wording instead of a read past its end.
  if (row < 0 || static_cast<std::size_t>(row) >= file_tag_rows) return "a field";
  // The length is given, so the tag needs no ending zero.
  return quoted(file_tags[row].tag, 4);
}

const char* section_name(std::uint32_t section) {
  switch (section) {
    case section_simulation:
      return "simulation";
    case section_land:
      return "land";
    case section_being:
      return "being";
    default:
      return "unknown";
  }
}

// "bng{" for the being section, and so on.
std::string start_tag_text(std::uint32_t section) {
  // The search stops before the table's last row.
  for (std::size_t row = 0; row + 1 < file_tag_rows; ++row) {
    if (file_tags[row].section == section && file_tags[row].type == value_section_start)
      return std::string(file_tags[row].tag, 4);
  }
  return "?";
}

// What came instead of the expected byte: the byte, or the end of the file.
std::string instead_text(const read_stop& stop) {
  return stop.found_length == 0 ? "but the file ends there" : "not " + found_text(stop);
}

}  // namespace

// The meaning of stop.value and stop.extra depends on the kind: a section, a number read, a
// signature and version, or a count and its limit. Cases about one spot begin with `here`, those
// about a whole section with the line of stop.section_at.
std::string load_refusal_text(const read_stop& stop, const std::vector<std::uint8_t>& original) {
  const std::string here = line_column_text(original, stop.at);
  switch (stop.kind) {
    case read_stop_kind::unknown_tag:
      // A tag has four bytes, so fewer mean that the text ran out, as with "sd" at the very end.
      if (stop.found_length < 4)
        return here + ": the file ends inside a tag (" + found_text(stop) + ")";
      return here + ": unknown tag " + found_text(stop);
    case read_stop_kind::start_expected:
      return here + ": " + found_text(stop) +
             " comes before any section; a section starts with sim{, lnd{ or bng{";
    case read_stop_kind::wrong_section: {
      const std::string open = std::string(section_name(stop.section)) + " section begun on " +
                               line_text(original, stop.section_at);
      // A fourth byte of { marks a tag that opens a section. With bng{ inside a land section, the
      // likely cause is that the land section was not closed, so the message asks about that.
      if (stop.found_length == 4 && stop.found[3] == '{')
        return here + ": " + found_text(stop) + " starts a " + section_name(stop.value) +
               " section inside the " + open + " (is its \"};\" missing?)";
      return here + ": " + found_text(stop) + " belongs in a " + section_name(stop.value) +
             " section, not in the " + open;
    }
    case read_stop_kind::number_missing:
      return here + ": " + tag_text(stop.row) + " needs a number here, " + instead_text(stop);
    case read_stop_kind::byte_too_big:
      return here + ": the value " + std::to_string(stop.value) +
             " does not fit in one byte (0 to 255)";
    case read_stop_kind::two_bytes_too_big:
      return here + ": the value " + std::to_string(stop.value) +
             " does not fit in two bytes (0 to 65535)";
    case read_stop_kind::number_ends_badly:
      // Tested first, because a further digit would otherwise be reported as a missing "," or ";".
      // The digit is appended to the value read so far: 12345 stopped by 6 reads "the value
      // 123456... is too long".
      if (stop.found_length == 1 && stop.found[0] >= '0' && stop.found[0] <= '9')
        return here + ": the value " + std::to_string(stop.value) + stop.found[0] +
               "... is too long (0 to 65535)";
      // A nonzero extra means the tag still expects another value, so a comma is due here rather
      // than the closing semicolon.
      if (stop.extra != 0)
        return here + ": " + tag_text(stop.row) + " needs \",\" and another value after " +
               std::to_string(stop.value) + ", " + instead_text(stop);
      return here + ": " + tag_text(stop.row) + " needs \";\" after its value " +
             std::to_string(stop.value) + ", " + instead_text(stop);
    case read_stop_kind::type_unknown:
      return here + ": " + tag_text(stop.row) + " has values of no known width";
    case read_stop_kind::section_not_started:
      return here + ": \"};\" closes a section that was never started";
    case read_stop_kind::first_not_simulation:
      return line_text(original, stop.section_at) +
             ": a saved world starts with its simulation section (sim{), not \"" +
             start_tag_text(stop.section) + "\"";
    case read_stop_kind::simulation_missing:
      // Section 0 means that no section was begun, so there is no line to name.
      if (stop.section == 0) return "holds nothing but blanks and comments";
      return "ends inside its simulation section (" + line_text(original, stop.section_at) + ")";
    case read_stop_kind::signature_unknown:
      return line_text(original, stop.section_at) + ": the simulation section gives signature " +
             std::to_string(stop.value) + " and version " + std::to_string(stop.extra) +
             "; this program reads signature " + std::to_string(world_file_signature) +
             ", version " + std::to_string(world_file_version);
    case read_stop_kind::second_simulation:
      return line_text(original, stop.section_at) + ": a second simulation section";
    case read_stop_kind::too_many_beings:
      return line_text(original, stop.section_at) + ": being section " +
             std::to_string(stop.value) + " is one too many; a world holds at most " +
             std::to_string(stop.extra) + " beings";
    case read_stop_kind::zero_byte:
      return here + ": a zero byte ends the text before its simulation section is complete";
    // These kinds have no wording of their own and share the general sentence below. Without a
    // default label, a compiler can point out a new kind that is not handled here.
    case read_stop_kind::text_end:
    case read_stop_kind::section_read:
      break;
  }
  return "is not a saved world this program reads";
}

std::string load_warning_text(const read_stop& stop, const std::vector<std::uint8_t>& original) {
  std::string text;
  if (stop.kind == read_stop_kind::zero_byte)
    text = line_column_text(original, stop.at) +
           ": a zero byte ends the text; what follows was not read";
  if (stop.section != 0) {
    if (!text.empty()) text += "; it ";
    text += std::string("ends inside a ") + section_name(stop.section) + " section (" +
            line_text(original, stop.section_at) + "); that " +
            (stop.section == section_being ? "being" : "section") + " was not read";
  }
  return text;
}
