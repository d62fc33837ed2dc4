/*
 * Copies parts of a world into new NumPy arrays, which stay valid and unchanged when the world
 * runs on or is closed. Beings go through packed rows described to NumPy by a table of offsets;
 * the land and brain cells are copied as blocks, and the weather cell by cell because its storage
 * order differs. The functions take no lock, so the caller must hold both the world and the GIL.
 */
#include "python/world_arrays.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "beings/being.h"
#include "beings/being_cycle.h"
#include "beings/being_name.h"
#include "beings/brain_cells.h"
#include "land/landscape.h"
#include "land/weather_grid.h"
#include "land/world_clock.h"

namespace py = pybind11;

namespace {

// NumPy pads its fixed-width strings with zeros and needs no terminator, so "female" may fill all
// six letters.
constexpr std::uint32_t sex_letters = 6;    // "female"
constexpr std::uint32_t name_letters = 11;  // six characters and five spaces

// One row of the beings array; NumPy strings are UCS-4, so the texts are 32-bit letters.
struct being_row {
  // The order of the members keeps each on its natural alignment without gaps: age lies at byte
  // 20, sex at 24, name at 48 and brain_state at 96, 108 bytes in all.
  std::uint32_t slot;
  std::uint16_t x;
  std::uint16_t y;
  std::uint8_t facing;
  std::uint8_t speed;
  std::uint8_t awake;
  std::uint8_t state;
  std::uint16_t energy;
  std::uint16_t genome;
  std::uint16_t date_of_birth;
  std::uint16_t speak;
  std::uint32_t age;
  std::uint32_t sex[sex_letters];
  std::uint32_t name[name_letters];
  std::uint16_t random[2];
  std::uint16_t brain_state[6];
};

// The table's order is the column order seen in Python; the offset finds the member, so the two
// orders may differ.
struct row_field {
  const char* name;
  const char* format;
  std::size_t offset;
};

// clang-format off
const row_field row_fields[] = {
    {"slot",          "<u4",      offsetof(being_row, slot)},
    {"x",             "<u2",      offsetof(being_row, x)},
    {"y",             "<u2",      offsetof(being_row, y)},
    {"facing",        "u1",       offsetof(being_row, facing)},
    {"speed",         "u1",       offsetof(being_row, speed)},
    {"energy",        "<u2",      offsetof(being_row, energy)},
    {"sex",           "<U6",      offsetof(being_row, sex)},
    {"awake",         "u1",       offsetof(being_row, awake)},
    {"state",         "u1",       offsetof(being_row, state)},
    {"age",           "<u4",      offsetof(being_row, age)},
    {"date_of_birth", "<u2",      offsetof(being_row, date_of_birth)},
    {"genome",        "<u2",      offsetof(being_row, genome)},
    {"speak",         "<u2",      offsetof(being_row, speak)},
    {"name",          "<U11",     offsetof(being_row, name)},
    {"random",        "(2,)<u2",  offsetof(being_row, random)},
    {"brain_state",   "(6,)<u2",  offsetof(being_row, brain_state)},
};
// clang-format on

py::dtype being_row_dtype() {
  py::list names;
  py::list formats;
  py::list offsets;
  for (const row_field& field : row_fields) {
    names.append(field.name);
    formats.append(field.format);
    offsets.append(field.offset);
  }
  py::dict layout;
  layout["names"] = names;
  layout["formats"] = formats;
  layout["offsets"] = offsets;
  // The item size must equal the C++ row size, or the block copy in beings_array would shift every
  // row after the first.
  layout["itemsize"] = sizeof(being_row);
  return py::dtype::from_args(layout);
}

void letters_set(std::uint32_t* letters, std::uint32_t count, const char* text) {
  for (std::uint32_t i = 0; i < count; ++i) {
    // At the end of the text the pointer stays on the terminator, so the remaining letters become
    // 0; a longer text is cut at count. The cast keeps bytes above 127 from turning into huge
    // letters.
    letters[i] = static_cast<unsigned char>(*text);
    if (*text != '\0') ++text;
  }
}

}  // namespace

py::array beings_array(const world& w) {
  std::vector<being_row> rows(w.number_beings);
  for (std::uint32_t i = 0; i < w.number_beings; ++i) {
    const being& b = w.beings[i];
    being_row& row = rows[i];
    std::memset(&row, 0, sizeof row);
    row.slot = i;
    row.x = b.location_x;
    row.y = b.location_y;
    row.facing = b.facing;
    row.speed = b.speed;
    row.awake = static_cast<std::uint8_t>(being_awake(w, i));
    row.state = b.state;
    row.energy = b.energy;
    row.genome = b.id_number;
    row.date_of_birth = b.date_of_birth;
    row.speak = b.speak;
    // The day counter wraps: on day 10, a being born on day 36390 is 10 - 36390 + 36400 = 20 days
    // old.
    row.age = static_cast<std::uint32_t>(clock_days_since(w.land->date, b.date_of_birth));
    letters_set(row.sex, sex_letters, being_is_female(b) ? "female" : "male");
    // Eleven letters and the terminator.
    char name[12];
    being_name_text(w, &b, name);
    letters_set(row.name, name_letters, name);
    row.random[0] = b.seed.w[0];
    row.random[1] = b.seed.w[1];
    for (int k = 0; k < 6; ++k) row.brain_state[k] = b.brain_state[k];
  }
  py::array result(being_row_dtype(),
                   std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows.size())});
  // An empty vector may have a null data pointer, which memcpy must not be given even for 0 bytes.
  if (!rows.empty())
    std::memcpy(result.mutable_data(), rows.data(), rows.size() * sizeof(being_row));
  return result;
}

py::array land_array(const world& w) {
  py::array_t<std::uint8_t> result(
      {static_cast<py::ssize_t>(map_side), static_cast<py::ssize_t>(map_side)});
  // cell (x, y) at x + 256 * y: row-major by y already
  std::memcpy(result.mutable_data(), landscape_topography(*w.land), map_cells);
  return result;
}

py::array weather_array(const world& w) {
  py::array_t<std::int32_t> result(
      {static_cast<py::ssize_t>(weather_side), static_cast<py::ssize_t>(weather_side)});
  auto cells = result.mutable_unchecked<2>();
  for (std::uint32_t y = 0; y < weather_side; ++y) {
    for (std::uint32_t x = 0; x < weather_side; ++x) {
      // The grid keeps the cells of one x together with a forcing after each pressure, so no block
      // copy fits. Cell (3, 5) is read from index 256 * 3 + 2 * 5 = 778 and lands at [5, 3].
      cells(y, x) = w.weather->values[weather_pressure_index(static_cast<std::int32_t>(x),
                                                             static_cast<std::int32_t>(y))];
    }
  }
  return result;
}

py::array brain_array(const world& w, std::uint32_t slot, bool previous) {
  std::vector<std::uint8_t> grid(brain_grid_bytes);
  brain_grid_copy_out(w, slot, grid.data());
  py::array_t<std::uint8_t> result({32, 32, 32});
  // The present cells come first in the copy and the previous ones follow brain_cell_count bytes
  // later.
  std::memcpy(result.mutable_data(), grid.data() + (previous ? brain_cell_count : 0),
              brain_cell_count);
  return result;
}
