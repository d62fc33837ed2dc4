/*
 * Builds the closing line of a run from the world's clock and population, the births and deaths
 * since the start and the list of written paths.
 */
#include "cli/run_summary.h"

#include <cstdio>

#include "beings/population.h"
#include "cli/messages.h"
#include "io/path_quote.h"
#include "land/landscape.h"

namespace {

std::string count_text(std::uint64_t count, const char* one, const char* many) {
  // Only a count of 1 takes the singular, so 0 reads "0 births".
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string run_summary_text(const simulation& sim, std::uint64_t cycles, const run_stats& stats,
                             const std::vector<std::string>& written) {
  const world& w = sim.w;
  const std::uint32_t females = beings_female_count(w);
  char clock[48];
  // The time is split as minutes of the day: 605 gives 605 / 60 = 10 and 605 % 60 = 5, shown as
  // 10:05.
  std::snprintf(clock, sizeof clock, "now day %u at %02u:%02u", static_cast<unsigned>(w.land->date),
                static_cast<unsigned>(w.land->time / 60), static_cast<unsigned>(w.land->time % 60));
  // Males are not counted but are what the females leave: 21 beings with 10 females give 11.
  std::string text = count_text(cycles, "cycle", "cycles") + " run, " + clock + "; " +
                     count_text(w.number_beings, "being", "beings") + " (" +
                     count_text(females, "female", "females") + ", " +
                     count_text(w.number_beings - females, "male", "males") + "); " +
                     count_text(run_stats_births(stats, sim), "birth", "births") + ", " +
                     count_text(run_stats_deaths(stats, sim), "death", "deaths") + "; ";
  if (written.empty()) return text + "no output written";
  text += "wrote ";
  for (std::size_t k = 0; k < written.size(); ++k)
    text += (k == 0 ? "" : ", ") + path_quote(written[k]);
  return text;
}
