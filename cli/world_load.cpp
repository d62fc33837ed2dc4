#include "cli/world_load.h"

#include <vector>

#include "cli/engine_errors.h"
#include "cli/file_read.h"
#include "cli/load_problem.h"
#include "cli/messages.h"
#include "files/world_file.h"
#include "io/path_quote.h"
#include "world/world_open.h"

namespace {

// A saved world holds a few hundred bytes a being; anything near this size is something else.
constexpr std::size_t world_file_limit = 64u << 20;

}  // namespace

std::int32_t world_load_file(simulation& sim, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (file_read_or_say(path, world_file_limit, bytes) != 0) return -1;
  // The loader strips the text in place; the places it reports are found in this copy.
  const std::vector<std::uint8_t> original = bytes;
  // An empty vector may have no storage; the loader tells "no bytes" from "no length".
  std::uint8_t none = 0;
  std::uint8_t* start = bytes.empty() ? &none : bytes.data();
  read_stop stop = {};
  if (world_load_text(sim.w, start, static_cast<std::uint32_t>(bytes.size()), &stop) != 0) {
    // The loader's own words, exactly as it reported them, go beside the place.
    std::string reasons = engine_errors_take(sim.w.report);
    std::string why = bytes.empty() ? "is empty" : load_refusal_text(stop, original);
    message_print(path_quote(path) + " " + why + "; the world file was refused" +
                  (reasons.empty() ? std::string() : " (the loader said: " + reasons + ")"));
    return -1;
  }
  std::string warning = load_warning_text(stop, original);
  if (!warning.empty()) message_print(path_quote(path) + " " + warning);
  // The loader filled the clock and the beings; regrow the island and settle the weather.
  world_open(sim, open_mode::saved, 0);
  engine_errors_restart(sim.w.report);
  return 0;
}
