// The partner search against the plain one: every candidate in slot order, looked at only when
// strictly nearer than the best so far. Hand-made cases for ties, sight and sexes, then many
// random islands where ties and blocked views are common.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "beings/partner_search.h"
#include "beings/sight.h"
#include "island_fixture.h"

namespace {

// The search as the being cycle states it, one slot after another.
partner_search plain_search(const world& w, std::uint32_t index) {
  const being& b = w.beings[index];
  partner_search found = partner_search_start;
  for (std::uint32_t j = 0; j < w.number_beings; ++j) {
    const being& other = w.beings[j];
    if (j == index || being_gene(other, 0) == being_gene(b, 0)) continue;
    const std::uint32_t dx = static_cast<std::uint32_t>(b.location_x - other.location_x);
    const std::uint32_t dy = static_cast<std::uint32_t>(b.location_y - other.location_y);
    const std::uint32_t d = dx * dx + dy * dy;
    if (d < found.distance && line_of_sight(w, index, other.location_x, other.location_y) == 1) {
      found.distance = d;
      found.slot = j;
    }
  }
  found.searched = w.number_beings;
  return found;
}

void expect_same(const partner_search& got, const partner_search& want, const char* what) {
  EXPECT_EQ(got.slot, want.slot) << what;
  EXPECT_EQ(got.distance, want.distance) << what;
  EXPECT_EQ(got.searched, want.searched) << what;
}

class PartnerSearch : public island_fixture {
 protected:
  void SetUp() override {
    island_fixture::SetUp();
    fill(150);
    land->time = 600;
  }
};

constexpr std::uint16_t female = 3;
constexpr std::uint16_t male = 2;
constexpr std::uint16_t male_zero = 0;  // gene 0 = 0: a male too, but of another gene than 2

TEST_F(PartnerSearch, HandMadeCases) {
  struct placed {
    std::uint16_t x, y;
    std::uint16_t genome;
  };
  struct search_case {
    const char* name;
    std::uint8_t facing;  // of the searcher, slot 0, a female at (8000, 8000)
    bool ridge;           // a wall of height 250 at columns 130..131 (east of the searcher)
    std::vector<placed> others;
    std::uint32_t slot;  // expected partner
  };
  const std::uint32_t none = partner_none;
  const search_case cases[] = {
      {"the nearer of two", 0, false, {{8100, 8000, male}, {8050, 8000, male}}, 2},
      {"a tie: the lower slot", 0, false, {{8100, 8000, male}, {8000, 8100, male}}, 1},
      {"a tie the other way round", 0, false, {{8000, 8100, male}, {8100, 8000, male}}, 1},
      {"a nearer one behind does not count", 0, false, {{8300, 8000, male}, {7900, 8000, male}}, 1},
      {"her own sex never counts", 0, false, {{8010, 8000, female}, {8300, 8000, male}}, 2},
      {"gene 0 = 0 and 2 are both partners",
       0,
       false,
       {{8300, 8000, male}, {8200, 8000, male_zero}},
       2},
      {"one standing on her", 0, false, {{8300, 8000, male}, {8000, 8000, male}}, 2},
      {"all behind: none", 128, false, {{8300, 8000, male}, {8200, 8000, male}}, none},
      {"a ridge hides the nearer", 0, true, {{8500, 8000, male}, {8000, 8600, male}}, 2},
      {"a ridge hides everyone", 0, true, {{8600, 8000, male}, {8700, 8100, male}}, none},
      {"nobody else", 0, false, {}, none},
  };
  for (const search_case& c : cases) {
    fill(150);
    for (std::uint32_t row = 0; row < 256 && c.ridge; ++row) {
      cell_set(130, row, 250);
      cell_set(131, row, 250);
    }
    w.number_beings = 0;
    being_add(8000, 8000, c.facing, female);
    for (const placed& p : c.others) being_add(p.x, p.y, 0, p.genome);
    const partner_search want = plain_search(w, 0);
    ASSERT_EQ(want.slot, c.slot) << c.name << ": the plain search itself";
    expect_same(partner_search_carry(w, 0, partner_search_start, w.number_beings), want, c.name);
  }
}

// A random island: hills and ridges, beings crowded on a small lattice so that equal distances
// and shared cells are common, every gene 0 and every facing.
class RandomPartnerSearch : public PartnerSearch {
 protected:
  std::mt19937 draw;
  std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(draw() % n); }

  void island_make(std::uint32_t seed, std::uint32_t beings) {
    draw.seed(seed);
    const std::uint32_t base = 120 + below(40);
    for (std::uint32_t i = 0; i < map_cells; ++i)
      heights[i] = static_cast<std::uint8_t>(base + below(8));
    for (std::uint32_t r = below(6); r > 0; --r) {  // ridges across the map
      const std::uint32_t column = below(256);
      const auto height = static_cast<std::uint8_t>(150 + below(100));
      for (std::uint32_t row = 0; row < 256; ++row) cell_set(column, row, height);
    }
    w.number_beings = 0;
    const std::uint32_t spacing = 1 + below(3) * 31;  // 1, 32 or 63 units apart
    const std::uint32_t cx = 2000 + below(12000), cy = 2000 + below(12000);
    for (std::uint32_t i = 0; i < beings; ++i) {
      auto x = static_cast<std::uint16_t>(cx + spacing * below(24) - spacing * 12);
      const auto y = static_cast<std::uint16_t>(cy + spacing * below(24) - spacing * 12);
      if (below(8) == 0) x = static_cast<std::uint16_t>(below(16384));  // far off
      being_add(x, y, static_cast<std::uint8_t>(below(256)), static_cast<std::uint16_t>(draw()));
    }
  }
};

TEST_F(RandomPartnerSearch, AgreesWithThePlainSearchWhereverItIsCarriedOn) {
  std::uint32_t ties = 0, found = 0, unseen = 0;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    island_make(seed, 2 + below(88));
    for (std::uint32_t i = 0; i < w.number_beings; ++i) {
      const partner_search want = plain_search(w, i);
      expect_same(partner_search_carry(w, i, partner_search_start, w.number_beings), want, "whole");
      // Carried on from a search that stopped at a random slot, as the steering pass does
      // for the children born after its searches were made.
      const std::uint32_t split = below(w.number_beings + 1);
      const partner_search part = partner_search_carry(w, i, partner_search_start, split);
      expect_same(partner_search_carry(w, i, part, w.number_beings), want, "carried on");
      ASSERT_FALSE(testing::Test::HasFailure()) << "seed " << seed << " being " << i;
      found += want.slot != partner_none;
      unseen += want.slot == partner_none;
      for (std::uint32_t j = 0; j < w.number_beings && want.slot != partner_none; ++j) {
        const being& a = w.beings[i];
        const being& o = w.beings[j];
        const std::uint32_t dx = static_cast<std::uint32_t>(a.location_x - o.location_x);
        const std::uint32_t dy = static_cast<std::uint32_t>(a.location_y - o.location_y);
        if (j != want.slot && j != i && being_gene(o, 0) != being_gene(a, 0) &&
            dx * dx + dy * dy == want.distance && line_of_sight(w, i, o.location_x, o.location_y))
          ++ties;
      }
    }
  }
  // The islands must exercise what the search decides between.
  EXPECT_GT(ties, 100u);
  EXPECT_GT(found, 1000u);
  EXPECT_GT(unseen, 1000u);
}

}  // namespace
