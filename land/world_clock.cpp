#include "land/world_clock.h"

void land_clock_tick(diagnostics& report, landscape* land) {
  if (land == nullptr) {
    report_error(report, "Land Unset");
    return;
  }
  // A clock read from a file may stand past its range; it wraps on the next tick rather than
  // counting on through values no day or century has.
  land->time = static_cast<std::uint16_t>(land->time + 1);
  if (land->time >= minutes_per_day) {
    land->time = 0;
    land->date = static_cast<std::uint16_t>(land->date + 1);
  }
  if (land->date >= days_per_century) {
    land->date = 0;
    land->century = static_cast<std::uint16_t>(land->century + 1);
  }
}
