// The partner search of a steered being: the nearest visible being whose sex gene differs
// from its own. The result is the same whichever order the candidates are looked at in: the
// least squared distance among the visible ones and, of those at that distance, the lowest
// slot. So a search over slots 0 .. n - 1 can be carried on over n .. m - 1 later (children
// born meanwhile), as if it had run over 0 .. m - 1 at once, while none of the beings it
// looked at has moved and the searching being has neither moved nor turned.
#pragma once

#include <cstdint>

#include "beings/world_record.h"

constexpr std::uint32_t partner_none = ~0u;

// A search as far as it has gone.
struct partner_search {
  std::uint32_t distance;  // squared, in location units; ~0 while none is found
  std::uint32_t slot;      // the partner, partner_none while none is found
  std::uint32_t searched;  // slots 0 .. searched - 1 have been looked at
};

// No slot looked at yet.
constexpr partner_search partner_search_start = {~0u, partner_none, 0};

// The beings of slots first .. end - 1 (at most being_slots_most of them) as candidates of
// many searches: their locations and slots, gathered by gene 0, slot order within a gene.
struct partner_candidates {
  std::uint32_t first, end;
  std::uint32_t gene_start[5];  // gene g's candidates are gene_start[g] .. gene_start[g + 1] - 1
  std::int32_t x[being_slots_most];
  std::int32_t y[being_slots_most];
  std::uint32_t slot[being_slots_most];
};

// Whether being `index`, steered now, would look for a partner: it stands on land and the
// point about three cells ahead is land too. Reads only.
bool being_seeks_partner(const world& w, std::uint32_t index);

// Gathers slots first .. end - 1 (end - first at most being_slots_most) into `into`.
void partner_candidates_gather(const world& w, std::uint32_t first, std::uint32_t end,
                               partner_candidates& into);

// `so_far` carried on over the candidates for being `index`, whose search must have reached
// slot candidates.first: a candidate replaces the best only when strictly nearer and visible
// (line_of_sight). Reads only.
partner_search partner_search_among(const world& w, std::uint32_t index, partner_search so_far,
                                    const partner_candidates& candidates);

// `so_far` carried on over slots so_far.searched .. end - 1 for being `index`, as above.
partner_search partner_search_carry(const world& w, std::uint32_t index, partner_search so_far,
                                    std::uint32_t end);
