// The high-pressure stipple held to a slow drawing written from the description of the Map's
// weather: every weather cell (x, y) read through weather_pressure_at, one pixel (2x + 1,
// 2y + 1) above 32768 and (2x, 2y) as well above 98304, each in the ink's index. Both kernels,
// the pen's path and the direct one, for fields that sit on the thresholds, at the ends of the
// int range, in checkers and stripes, with the forcing terms set to tempt a kernel that reads
// the wrong half of a pair; and for every cut into bands, each band touching only its rows.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/error_report.h"
#include "core/random.h"
#include "display/map_view.h"
#include "land/weather.h"
#include "land/weather_grid.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// The slow stipple over `map`, for the weather rows first .. end - 1 only.
void slow_stipple(const weather_grid& weather, std::uint8_t ink, std::int32_t first,
                  std::int32_t end, bytes& map) {
  diagnostics report{};
  for (std::int32_t y = 0; y < 128; ++y) {
    if (y < first || y >= end) continue;
    for (std::int32_t x = 0; x < 128; ++x) {
      const std::int32_t p = weather_pressure_at(report, &weather, x, y);
      if (p > 32768) map[static_cast<std::size_t>((2 * x + 1) + 256 * (2 * y + 1))] = ink;
      if (p > 98304) map[static_cast<std::size_t>(2 * x + 256 * (2 * y))] = ink;
    }
  }
  EXPECT_EQ(report.errors.error_count, 0);
}

std::string first_difference(const bytes& engine, const bytes& model) {
  for (std::size_t k = 0; k < engine.size(); ++k)
    if (engine[k] != model[k])
      return "pixel (" + std::to_string(k % 256) + ", " + std::to_string(k / 256) + ") engine " +
             std::to_string(engine[k]) + " model " + std::to_string(model[k]);
  return "";
}

std::uint16_t next(random_seed& seed) {
  return random_next(seed);
}

// A background that already holds the ink here and there and every other value.
bytes map_background(std::uint32_t salt) {
  bytes map(65536);
  random_seed seed = {{static_cast<std::uint16_t>(salt * 7 + 1), 0x3c3c}};
  for (std::uint8_t& b : map) b = static_cast<std::uint8_t>(next(seed));
  return map;
}

constexpr std::int32_t near_thresholds[] = {INT32_MIN, INT32_MIN + 1, -1,       0,     1,     32767,
                                            32768,     32769,         65536,    98303, 98304, 98305,
                                            98306,     INT32_MAX - 1, INT32_MAX};

struct field {
  const char* what;
  // The pressure and the forcing of cell (x, y).
  std::int32_t (*pressure)(std::int32_t x, std::int32_t y, random_seed& seed);
  std::int32_t (*forcing)(std::int32_t x, std::int32_t y, random_seed& seed);
};

std::int32_t pick(random_seed& seed) {
  return near_thresholds[next(seed) % std::size(near_thresholds)];
}

const field fields[] = {
    {"exactly 32768 everywhere, forcing far above", [](auto, auto, auto&) { return 32768; },
     [](auto, auto, auto&) { return INT32_MAX; }},
    {"32769 everywhere", [](auto, auto, auto&) { return 32769; },
     [](auto, auto, auto&) { return INT32_MIN; }},
    {"exactly 98304 everywhere", [](auto, auto, auto&) { return 98304; },
     [](auto, auto, auto&) { return 200000; }},
    {"98305 everywhere, forcing low", [](auto, auto, auto&) { return 98305; },
     [](auto, auto, auto&) { return 0; }},
    {"INT32_MAX everywhere", [](auto, auto, auto&) { return INT32_MAX; },
     [](auto, auto, auto&) { return INT32_MIN; }},
    {"INT32_MIN everywhere, forcing INT32_MAX", [](auto, auto, auto&) { return INT32_MIN; },
     [](auto, auto, auto&) { return INT32_MAX; }},
    {"checkers of the extremes",
     [](std::int32_t x, std::int32_t y, auto&) { return ((x + y) & 1) ? INT32_MAX : INT32_MIN; },
     [](std::int32_t x, std::int32_t y, auto&) { return ((x + y) & 1) ? INT32_MIN : INT32_MAX; }},
    {"checkers across the thresholds",
     [](std::int32_t x, std::int32_t y, auto&) {
       return ((x ^ y) & 1) ? 98305 : (((x + y) & 2) ? 32769 : 32768);
     },
     [](auto, auto, auto&) { return 98305; }},
    {"columns striped by 3", [](std::int32_t x, auto, auto&) { return x % 3 == 0 ? 98305 : 0; },
     [](auto, auto, auto&) { return 0; }},
    {"rows striped by 5", [](auto, std::int32_t y, auto&) { return y % 5 == 0 ? 40000 : 99999; },
     [](auto, auto, auto&) { return -5; }},
    {"only the last column", [](std::int32_t x, auto, auto&) { return x == 127 ? INT32_MAX : 7; },
     [](std::int32_t x, auto, auto&) { return x == 126 ? INT32_MAX : 0; }},
    {"only the last row", [](auto, std::int32_t y, auto&) { return y == 127 ? 98305 : 32768; },
     [](auto, std::int32_t y, auto&) { return y == 126 ? INT32_MAX : 0; }},
    {"only the last cell",
     [](std::int32_t x, std::int32_t y, auto&) { return x == 127 && y == 127 ? 98305 : 0; },
     [](auto, auto, auto&) { return 99999; }},
    {"only the first cell",
     [](std::int32_t x, std::int32_t y, auto&) { return x == 0 && y == 0 ? 32769 : 0; },
     [](auto, auto, auto&) { return 99999; }},
    {"block edges (rows 15, 16, 31, 32, ...)",
     [](auto, std::int32_t y, auto&) { return (y % 16 == 15 || y % 16 == 0) ? 98305 : 32768; },
     [](auto, auto, auto&) { return 98305; }},
    {"diagonal", [](std::int32_t x, std::int32_t y, auto&) { return x == y ? INT32_MAX : -1; },
     [](auto, auto, auto&) { return INT32_MAX; }},
    {"random values at the thresholds", [](auto, auto, random_seed& s) { return pick(s); },
     [](auto, auto, random_seed& s) { return pick(s); }},
    {"random 32-bit values",
     [](auto, auto, random_seed& s) {
       return static_cast<std::int32_t>(std::uint32_t{next(s)} << 16 | next(s));
     },
     [](auto, auto, random_seed& s) { return static_cast<std::int32_t>(next(s) * 65537u); }},
};

std::unique_ptr<weather_grid> field_make(const field& f, std::uint32_t salt) {
  auto weather = std::make_unique<weather_grid>();
  random_seed seed = {{static_cast<std::uint16_t>(salt + 11), 0x1234}};
  for (std::int32_t x = 0; x < 128; ++x)
    for (std::int32_t y = 0; y < 128; ++y) {
      const std::uint32_t at =
          256u * static_cast<std::uint32_t>(x) + 2u * static_cast<std::uint32_t>(y);
      weather->values[at] = f.pressure(x, y, seed);
      weather->values[at + 1] = f.forcing(x, y, seed);
    }
  weather->change_total = INT32_MAX;
  return weather;
}

std::vector<weather_kernel> kernels() {
  std::vector<weather_kernel> out = {weather_kernel::portable};
  if (weather_kernel_runs(weather_kernel::avx2)) out.push_back(weather_kernel::avx2);
  return out;
}

const char* kernel_name(weather_kernel k) {
  return k == weather_kernel::avx2 ? "avx2" : "portable";
}

TEST(StippleModel, EveryFieldOnEveryKernelAndPenIsTheSlowStipple) {
  std::uint32_t salt = 0;
  for (const field& f : fields) {
    ++salt;
    const auto weather = field_make(f, salt);
    for (std::uint8_t ink :
         {std::uint8_t{220}, std::uint8_t{0}, std::uint8_t{128}, std::uint8_t{255}}) {
      const bytes start = map_background(salt + ink);
      bytes model = start;
      slow_stipple(*weather, ink, 0, 128, model);
      for (weather_kernel k : kernels()) {
        bytes engine = start;
        map_draw_weather_rows_with(k, *weather, {engine.data(), ink}, 0, 128);
        EXPECT_EQ(first_difference(engine, model), "")
            << f.what << ", ink " << int{ink} << ", " << kernel_name(k);
      }
      bytes direct = start;
      map_draw_weather_indexed(*weather, {direct.data(), ink});
      EXPECT_EQ(first_difference(direct, model), "") << f.what << ", indexed";
      bytes penned = start;
      indexed_ink pen_ink = {penned.data(), ink};
      map_draw_weather(*weather, pixel_pen_indexed(pen_ink));
      EXPECT_EQ(first_difference(penned, model), "") << f.what << ", through the pen";
    }
  }
  // The pixels the 1-bit-style generic pen is asked for, in the order of the description.
  const auto weather = field_make(fields[std::size(fields) - 2], 5);
  struct recorder {
    std::vector<std::pair<std::int32_t, std::int32_t>> points;
  } got, want;
  pixel_pen pen = {[](std::int32_t x, std::int32_t y, void* c) {
                     static_cast<recorder*>(c)->points.emplace_back(x, y);
                     return 0;
                   },
                   &got};
  map_draw_weather(*weather, pen);
  for (std::int32_t y = 0; y < 128; ++y)
    for (std::int32_t x = 0; x < 128; ++x) {
      const std::int32_t p = weather->values[256 * x + 2 * y];
      if (p > 32768) want.points.emplace_back(2 * x + 1, 2 * y + 1);
      if (p > 98304) want.points.emplace_back(2 * x, 2 * y);
    }
  EXPECT_EQ(got.points, want.points);
}

// The stipple found on one thread and drawn on another: every field, found and drawn by every
// pair of kernels, is the slow stipple, and the kernels find the same cells.
TEST(StippleModel, AStippleFoundAndDrawnApartIsTheSlowStipple) {
  std::uint32_t salt = 100;
  for (const field& f : fields) {
    ++salt;
    const auto weather = field_make(f, salt);
    const bytes start = map_background(salt);
    bytes model = start;
    slow_stipple(*weather, 220, 0, 128, model);
    weather_stipple first{};
    map_weather_stipple_find_with(weather_kernel::portable, *weather, first);
    for (weather_kernel finder : kernels()) {
      // Filled with ones first: a word the finder leaves unwritten shows.
      weather_stipple found;
      std::memset(&found, 0xFF, sizeof found);
      map_weather_stipple_find_with(finder, *weather, found);
      EXPECT_EQ(std::memcmp(&found, &first, sizeof found), 0)
          << f.what << ", " << kernel_name(finder);
      for (weather_kernel drawer : kernels()) {
        bytes engine = start;
        map_weather_stipple_draw_with(drawer, found, {engine.data(), 220});
        EXPECT_EQ(first_difference(engine, model), "")
            << f.what << ", found by " << kernel_name(finder) << ", drawn by "
            << kernel_name(drawer);
      }
    }
  }
}

// Any cut of the weather rows into a band: only the band's map rows change, and those as the
// slow stipple of the band's rows; the band's rows clipped to 0..127 whatever the numbers.
TEST(StippleModel, EveryBandCutTouchesOnlyItsRows) {
  const auto weather = field_make(fields[std::size(fields) - 2], 99);
  const auto dense = field_make(fields[4], 3);  // every cell marks both pixels
  const bytes start = map_background(77);
  std::vector<std::int32_t> firsts;
  for (std::int32_t f = -3; f <= 131; ++f) firsts.push_back(f);
  firsts.insert(firsts.end(), {INT32_MIN, INT32_MIN + 1, -1000, 1000, INT32_MAX - 1, INT32_MAX});
  const std::int32_t counts[] = {INT32_MIN, -1, 0,  1,   2,   3,   4,    5,
                                 7,         8,  9,  15,  16,  17,  31,   32,
                                 33,        63, 64, 127, 128, 129, 1000, INT32_MAX - 1,
                                 INT32_MAX};
  for (const weather_grid* grid : {weather.get(), dense.get()}) {
    for (std::int32_t first : firsts) {
      for (std::int32_t rows : counts) {
        const std::int64_t end64 = std::int64_t{first} + rows;
        const std::int32_t lo = first < 0 ? 0 : (first > 128 ? 128 : first);
        const std::int32_t hi =
            static_cast<std::int32_t>(end64 < 0 ? 0 : (end64 > 128 ? 128 : end64));
        bytes model = start;
        slow_stipple(*grid, 220, lo, hi, model);
        for (weather_kernel k : kernels()) {
          bytes engine = start;
          map_draw_weather_rows_with(k, *grid, {engine.data(), 220}, first, rows);
          ASSERT_EQ(first_difference(engine, model), "")
              << kernel_name(k) << ", band from " << first << ", " << rows << " rows";
        }
      }
    }
  }
  // Bands that cut the rows at every place, drawn one after another, make the whole stipple.
  bytes whole = start;
  slow_stipple(*weather, 220, 0, 128, whole);
  for (weather_kernel k : kernels()) {
    for (std::int32_t size = 1; size <= 129; ++size) {
      bytes engine = start;
      for (std::int32_t first = 0; first < 128; first += size)
        map_draw_weather_rows_with(k, *weather, {engine.data(), 220}, first, size);
      ASSERT_EQ(first_difference(engine, whole), "") << kernel_name(k) << ", bands of " << size;
    }
  }
}

}  // namespace
