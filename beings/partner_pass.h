// The partner searches of a whole steering pass, made before it on the brain pass's worker
// threads. While the pass steers without a script, nothing moves a being, a being turns only
// in its own steering, and births only append children behind every being steered so far; so
// the search each being makes at its turn is the one made here, carried on over the children
// born ahead of it (beings/partner_search.h).
#pragma once

#include <cstdint>

#include "beings/brain_workers.h"
#include "beings/partner_search.h"
#include "beings/world_record.h"

// found[i], for each being i below number_beings and below `capacity`: its search over every
// slot when it is awake and seeks a partner, partner_search_start otherwise. Runs on `workers`
// (none: on the calling thread); the results never depend on them. Reads the world only.
void partners_find(const world& w, brain_workers* workers, partner_search* found,
                   std::uint32_t capacity);
