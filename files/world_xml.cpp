#include "files/world_xml.h"

#include "beings/being.h"
#include "core/world.h"
#include "files/world_file.h"
#include "land/landscape.h"

namespace {

constexpr std::uint32_t text_first_capacity = 2048;

// Appends the lines of a part. After the first failed append nothing more is tried: the
// document is lost anyway, and the buffer has reported the fault once.
struct xml_line {
  text_buffer& buffer;
  bool failed;

  void text(const char* t) {
    if (!failed && text_buffer_write(buffer, t, 0) != 0) failed = true;
  }
  void number(std::int32_t value, std::int32_t multiplier = 0, std::uint32_t divisor = 0) {
    if (!failed && text_buffer_number(buffer, value, multiplier, divisor) != 0) failed = true;
  }
  void indent(std::uint32_t tabs) {
    for (std::uint32_t i = 0; i < tabs; ++i) text("\t");
  }
  void end() {
    if (!failed && text_buffer_write(buffer, "", write_line_end) != 0) failed = true;
  }
  // <name a="value"/> on its own line
  void attribute(const char* name, std::int32_t value, std::int32_t multiplier = 0,
                 std::uint32_t divisor = 0) {
    text(" ");
    text(name);
    text("=\"");
    number(value, multiplier, divisor);
    text("\"");
  }
  void word_element(std::uint32_t tabs, const char* name, const char* word) {
    indent(tabs);
    text("<");
    text(name);
    text(">");
    text(word);
    text("</");
    text(name);
    text(">");
    end();
  }
  void number_element(std::uint32_t tabs, const char* name, std::int32_t value,
                      std::int32_t multiplier, std::uint32_t divisor) {
    indent(tabs);
    text("<");
    text(name);
    text(">");
    number(value, multiplier, divisor);
    text("</");
    text(name);
    text(">");
    end();
  }
};

const char* const state_names[7] = {"awake",  "hungry",   "swimming",   "eating",
                                    "moving", "speaking", "reproducing"};

void being_part(xml_line& line, const being& b) {
  line.indent(1);
  line.text("<being");
  line.attribute("id", b.id_number);
  line.text(">");
  line.end();

  // 64 location units a map cell shown as 50.00
  line.indent(2);
  line.text("<location");
  line.attribute("x", b.location_x, 25, 32);
  line.attribute("y", b.location_y, 25, 32);
  line.text("/>");
  line.end();

  line.indent(2);
  line.text("<velocity");
  line.attribute("facing", b.facing, 360, 256);
  line.attribute("speed", b.speed, 375, 8);
  line.text("/>");
  line.end();

  line.word_element(2, "sex", being_is_female(b) ? "female" : "male");
  line.number_element(2, "energy", b.energy, 100, 3840);

  // the day counter wraps into the century, so a birth before the wrap is a larger date
  const std::int32_t today = the_world.land != nullptr ? the_world.land->date : 0;
  std::int32_t age_days = today - static_cast<std::int32_t>(b.date_of_birth);
  if (age_days < 0) age_days += static_cast<std::int32_t>(days_per_century);
  line.number_element(2, "age", age_days, 1, days_per_year);

  if (b.state == 0) line.word_element(2, "state", "asleep");
  for (std::uint32_t bit = 0; bit < 7; ++bit)
    if ((b.state & (1u << bit)) != 0) line.word_element(2, "state", state_names[bit]);

  line.indent(1);
  line.text("</being>");
  line.end();
  line.end();
}

void landscape_part(xml_line& line, const landscape& land) {
  line.indent(1);
  line.text("<landscape>");
  line.end();

  line.indent(2);
  line.text("<time");
  line.attribute("minute", land.time);
  line.attribute("day", land.date);
  line.attribute("century", land.century);
  line.text("/>");
  line.end();

  line.indent(2);
  line.text("<generator");
  line.attribute("x", land.generator.w[0]);
  line.attribute("y", land.generator.w[1]);
  line.text("/>");
  line.end();

  line.indent(1);
  line.text("</landscape>");
  line.end();
  line.end();
}

}  // namespace

std::int32_t xml_write_part(text_buffer& buffer, const void* record, std::uint8_t part) {
  xml_line line = {buffer, false};
  switch (part) {
    case xml_prolog:
      line.text("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
      line.end();
      line.end();
      break;
    case xml_start:
      line.text("<simulation");
      line.attribute("signature", 22084);
      line.attribute("version", 0);
      line.text(">");
      line.end();
      line.end();
      break;
    case xml_landscape:
      if (record != nullptr) landscape_part(line, *static_cast<const landscape*>(record));
      break;
    case xml_being:
      if (record != nullptr) being_part(line, *static_cast<const being*>(record));
      break;
    case xml_end:
      line.text("</simulation>");
      line.end();
      break;
    default:
      break;
  }
  return line.failed ? -1 : 0;
}

text_output world_xml() {
  const world& w = the_world;
  text_buffer buffer;
  if (text_buffer_create(buffer, text_first_capacity, 0) != 0) return {};
  bool written = xml_write_part(buffer, nullptr, xml_prolog) == 0 &&
                 xml_write_part(buffer, nullptr, xml_start) == 0 &&
                 xml_write_part(buffer, w.land, xml_landscape) == 0;
  for (std::uint32_t i = 0; written && i < w.number_beings; ++i)
    written = xml_write_part(buffer, &w.beings[i], xml_being) == 0;
  written = written && xml_write_part(buffer, nullptr, xml_end) == 0;
  if (!written) {
    // a document with lines missing is not a summary of the world
    text_buffer_free(buffer);
    return {};
  }
  return {buffer.bytes, buffer.length};
}
