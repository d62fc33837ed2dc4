// Saving and opening worlds. A saved world holds the land's clock and generator words and the
// saved part of every live being; the island, the weather and the brains are rebuilt when it
// is opened (world_open with open_mode::saved).
//
// Opening is all or nothing: the whole text is read into scratch records first, and the
// world is changed only once the text has been read to its end without a fault. A file that
// fails halfway therefore leaves the running world exactly as it was.
#include "files/world_file.h"

#include <cstring>

#include "beings/being.h"
#include "core/block_memory.h"
#include "core/error_report.h"
#include "core/world_format.h"
#include "files/tagged_text.h"
#include "land/landscape.h"

namespace {

constexpr std::uint32_t scratch_record_bytes = 32;

// The header comment's texts; the reader skips the comment whole.
const char* const header_texts[5] = {
    program_title_text,  // the two lines the About text shows too
    world_format_text,  "Veldmoor: artificial life ",
    "on an island, ",   "by the Veldmoor developers",
};

struct simulation_header {
  std::uint16_t signature;
  std::uint16_t version;
};
static_assert(sizeof(simulation_header) == 4);

// A world read from text but not yet put in place.
struct staged_world {
  bool land_read;
  std::uint8_t land[landscape_saved_bytes];
  std::uint32_t being_count;
  std::uint8_t beings[being_slots_most][being_saved_bytes];
};

// The loader's own reason to stop; where (the section's start) stays as the reader left it.
void stop_set(read_stop& stop, read_stop_kind kind, std::uint32_t value = 0,
              std::uint32_t extra = 0) {
  stop.kind = kind;
  stop.value = value;
  stop.extra = extra;
}

}  // namespace

void text_output_free(text_output& output) {
  block_free(output.bytes);
  output = {};
}

text_output world_save_text(const world& w) {
  diagnostics& report = w.report;
  if (w.land == nullptr || w.beings == nullptr) {
    report_error(report, "Land Unset");
    return {};
  }
  text_buffer buffer;
  if (text_buffer_create(buffer, text_first_capacity, 0) != 0) return {};

  const simulation_header header = {world_file_signature, world_file_version};
  bool written =
      tagged_write_record(report, buffer, nullptr, file_tags, header_texts, section_header) == 0 &&
      tagged_write_record(report, buffer, reinterpret_cast<const std::uint8_t*>(&header), file_tags,
                          nullptr, section_simulation) == 0 &&
      tagged_write_record(report, buffer, reinterpret_cast<const std::uint8_t*>(w.land), file_tags,
                          nullptr, section_land) == 0;
  for (std::uint32_t i = 0; written && i < w.number_beings; ++i)
    written =
        tagged_write_record(report, buffer, reinterpret_cast<const std::uint8_t*>(&w.beings[i]),
                            file_tags, nullptr, section_being) == 0;
  if (!written) {
    // a partial text must never stand in for a whole world
    text_buffer_free(buffer);
    return {};
  }
  return {buffer.bytes, buffer.length};
}

std::int32_t world_load_text(world& w, std::uint8_t* bytes, std::uint32_t length, read_stop* stop) {
  diagnostics& report = w.report;
  if (bytes == nullptr) return report_error(report, "No file allocated");
  if (length == 0) return report_error(report, "No file presented");
  if (w.land == nullptr || w.beings == nullptr) return report_error(report, "Land Unset");

  text_reader reader = {length, 0, bytes};
  text_strip(reader);

  // Sections are read into one scratch record that is not cleared between them, so a field
  // left out of a section keeps the value the section before left in its place.
  std::uint8_t scratch[scratch_record_bytes] = {};
  const std::int32_t first = tagged_read_record(report, reader, scratch, file_tags, stop);
  if (first != section_simulation) {
    if (stop != nullptr && (first == section_land || first == section_being))
      stop_set(*stop, read_stop_kind::first_not_simulation);
    if (stop != nullptr && first == tag_text_end && stop->kind == read_stop_kind::text_end)
      stop_set(*stop, read_stop_kind::simulation_missing);
    return -1;
  }
  simulation_header header;
  std::memcpy(&header, scratch, sizeof header);
  if (header.signature != world_file_signature || header.version != world_file_version) {
    if (stop != nullptr)
      stop_set(*stop, read_stop_kind::signature_unknown, header.signature, header.version);
    return -1;
  }

  staged_world staged;
  staged.land_read = false;
  staged.being_count = 0;
  for (;;) {
    const std::int32_t result = tagged_read_record(report, reader, scratch, file_tags, stop);
    if (result == section_land) {
      std::memcpy(staged.land, scratch, landscape_saved_bytes);
      staged.land_read = true;
    } else if (result == section_being) {
      if (staged.being_count >= being_slots_most) {
        if (stop != nullptr)
          stop_set(*stop, read_stop_kind::too_many_beings, staged.being_count + 1,
                   w.max_beings - 1);
        return report_error(report, "Too many apes for memory");
      }
      std::memcpy(staged.beings[staged.being_count], scratch, being_saved_bytes);
      staged.being_count += 1;
      // births never fill the last slot, so a full table is no world this program made
      if (staged.being_count == w.max_beings) {
        if (stop != nullptr)
          stop_set(*stop, read_stop_kind::too_many_beings, staged.being_count, w.max_beings - 1);
        return report_error(report, "Too many apes for memory");
      }
    } else if (result == tag_text_end) {
      break;
    } else if (result > tag_text_end) {
      return report_error(report, "Process file failed");
    } else {
      if (stop != nullptr && result == section_simulation)
        stop_set(*stop, read_stop_kind::second_simulation);
      return -1;
    }
  }

  // The text is whole: put it in place. Bytes 30..39 of each slot (its brain reference and
  // state) are left alone.
  if (staged.land_read) bytes_copy(staged.land, w.land, landscape_saved_bytes);
  for (std::uint32_t i = 0; i < staged.being_count; ++i)
    bytes_copy(staged.beings[i], &w.beings[i], being_saved_bytes);
  w.number_beings = staged.being_count;
  return 0;
}
