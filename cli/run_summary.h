// The one line a run ends with (unless --quiet): how far it ran, where the world stands and
// what was written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/run_stats.h"
#include "world/simulation.h"

// E.g. "1440 cycles run, now day 3 at 00:00; 21 beings (10 females, 11 males); 4 births, 5
// deaths; wrote 'w.vld', 'w.xml'", from the world as it stands.
std::string run_summary_text(const simulation& sim, std::uint64_t cycles, const run_stats& stats,
                             const std::vector<std::string>& written);
