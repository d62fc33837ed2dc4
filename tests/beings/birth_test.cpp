/*
 * Checks how new beings come into the table, either placed on the island from a seed word or born
 * to a mother already there. First-generation births search for land with a limited number of
 * picks, and children take their genome from both parents, the minute and the sex ratio. Both
 * kinds append at number_beings, so the tests set that count to choose the slot that gets filled.
 * Expected seeds are compared along with the visible fields, because they reveal a changed number
 * or order of draws. The last tests cover tables with no room, where a birth must leave everything
 * as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "beings/being_birth.h"
#include "beings/brain_cells.h"
#include "core/random.h"
#include "island_fixture.h"

namespace {

using BeingBirth = island_fixture;

// Known answers worked out by hand from the draw order, one row a seed word.
struct placement_case {
  std::uint16_t seed_word;
  std::uint16_t x, y;
  std::uint8_t facing;
  std::uint16_t id_number;
  // The being's own seed once the birth is over, from which its later draws continue.
  random_seed seed;
};

void expect_first_generation(const being& b, const placement_case& c) {
  EXPECT_EQ(b.location_x, c.x) << c.seed_word;
  EXPECT_EQ(b.location_y, c.y) << c.seed_word;
  EXPECT_EQ(b.facing, c.facing) << c.seed_word;
  EXPECT_EQ(b.id_number, c.id_number) << c.seed_word;
  EXPECT_EQ(b.seed.w[0], c.seed.w[0]) << c.seed_word;
  EXPECT_EQ(b.seed.w[1], c.seed.w[1]) << c.seed_word;
}

// With no land to find, the search gives up after twenty picks and the being starts in the water
// where the last one fell.
TEST_F(BeingBirth, AllWaterIslandKeepsTheTwentiethPick) {
  for (const placement_case& c : {placement_case{0, 4484, 2268, 17, 61999, {{14258, 38307}}},
                                  placement_case{1, 0, 1884, 63, 33450, {{59290, 52605}}},
                                  placement_case{12345, 11652, 3796, 194, 43695, {{65414, 31811}}},
                                  placement_case{65535, 15732, 3808, 9, 10939, {{53645, 8331}}}}) {
    // Sends each case to slot 0 again, where the check below looks.
    w.number_beings = 0;
    being_birth_first_generation(w, c.seed_word);
    ASSERT_EQ(w.number_beings, 1u);
    expect_first_generation(w.beings[0], c);
  }
}

// Land everywhere means the first pick is accepted, so these places differ from the all-water ones
// for the same seed words.
TEST_F(BeingBirth, AllLandIslandKeepsTheFirstPick) {
  land_raise(0, 256, 0, 256);
  for (const placement_case& c :
       {placement_case{0, 4556, 7432, 142, 35827, {{30868, 36910}}},
        placement_case{1, 12604, 7592, 101, 51874, {{5311, 47134}}},
        placement_case{12345, 8564, 15832, 215, 64234, {{21336, 38296}}},
        placement_case{65535, 12700, 8788, 133, 48108, {{28707, 30225}}}}) {
    w.number_beings = 0;
    being_birth_first_generation(w, c.seed_word);
    expect_first_generation(w.beings[0], c);
  }
}

TEST_F(BeingBirth, SmallIslandTakesTheFirstPickOnLand) {
  // land only in columns and rows 64..127; the picks that win are 1, 3, 7, 16 and none (20)
  land_raise(64, 128, 64, 128);
  // The island covers locations 4096 to 8191 on both axes. Seed word 7 finds no land in twenty
  // picks and ends at 9940, 9428, which is cell 155, 147 and so off the island.
  for (const placement_case& c : {placement_case{2, 4456, 7436, 244, 36526, {{32131, 23721}}},
                                  placement_case{1, 6440, 7304, 137, 3722, {{31497, 63763}}},
                                  placement_case{3, 6888, 5180, 196, 61099, {{21310, 25147}}},
                                  placement_case{5, 6904, 7820, 231, 35499, {{15922, 17311}}},
                                  placement_case{7, 9940, 9428, 40, 15019, {{59289, 49128}}}}) {
    w.number_beings = 0;
    being_birth_first_generation(w, c.seed_word);
    expect_first_generation(w.beings[0], c);
  }
  // every pick but the last is tested: all of these but seed word 7 stand on the island
  w.number_beings = 0;
  for (std::uint16_t s : {1, 2, 3, 5}) being_birth_first_generation(w, s);
  for (std::uint32_t i = 0; i < w.number_beings; ++i)
    EXPECT_GE(topography_height(*w.land, w.beings[i].location_x / 64, w.beings[i].location_y / 64),
              128)
        << i;
}

TEST_F(BeingBirth, CompletesTheRecordAndLeavesTheBrainAlone) {
  w.land->date = 4321;
  // Makes slot 5 the next to be filled. It is given leftover values first, as if a former being
  // had used it, so a field the birth forgets to set would be noticed.
  w.number_beings = 5;
  being& slot = w.beings[5];
  slot.speed = 30;
  slot.speak = 9;
  slot.state = 127;
  slot.energy = 1;
  const std::uint32_t region = slot.brain;
  // A mark in the slot's brain cells: the birth has to keep both the region number and the
  // contents of that region.
  brain_cell_write(w, 5, 1234, 77);

  being_birth_first_generation(w, 12345);

  ASSERT_EQ(w.number_beings, 6u);
  EXPECT_EQ(slot.speed, 0);
  EXPECT_EQ(slot.energy, 3855);
  EXPECT_EQ(slot.date_of_birth, 4321);
  EXPECT_EQ(slot.speak, 0);
  EXPECT_EQ(slot.state, 0);
  const std::uint16_t brain_state[6] = {171, 0, 146, 86, 501, 73};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(slot.brain_state[k], brain_state[k]) << k;
  EXPECT_EQ(slot.brain, region);
  EXPECT_EQ(brain_cell_read(w, 5, 1234), 77);
}

TEST_F(BeingBirth, EqualSeedWordsGiveEqualBeings) {
  land_raise(64, 128, 64, 128);
  being_birth_first_generation(w, 31337);
  being_birth_first_generation(w, 31337);
  ASSERT_EQ(w.number_beings, 2u);
  // The comparison ends before the brain field, because each slot has its own region and the two
  // records must differ there.
  EXPECT_EQ(std::memcmp(&w.beings[0], &w.beings[1], offsetof(being, brain)), 0);
}

// A mother in slot 0 with a chosen seed and genome, at a chosen minute.
struct child_case {
  std::uint16_t time;
  std::uint16_t mother_id, father_id;
  std::uint32_t ratio_female, ratio_male;
  random_seed mother_seed;
  std::uint16_t child_id;
  random_seed mother_seed_after;
};

// k is drawn from 0 up to one less than the sum of the ratio terms. With 1 to 3 the sum is 4, so k
// is 0 for one birth in four and the wanted sex is reversed. The ratio does not affect the number
// of draws: all three rows starting from seed (2, 99) leave the mother at (51045, 22500).
TEST_F(BeingBirth, ChildMixesBothParentsAndTheClock) {
  const child_case cases[] = {
      // equal ratio terms: the genes alone decide
      {777, 0xFFFF, 0x5A5A, 1, 1, {{4660, 22136}}, 61162, {{41002, 25575}}},
      {778, 0xFFFF, 0x5A5A, 1, 1, {{4660, 22136}}, 43947, {{12086, 25020}}},  // another minute
      {777, 0xFFFF, 0x1234, 1, 1, {{4660, 22136}}, 48062, {{31390, 54015}}},  // another father
      // sex balancing: female wanted when ratio_female < ratio_male, reversed when k = 0
      {100, 0x0003, 0x0002, 1, 3, {{1, 99}}, 2, {{23636, 38474}}},  // k = 0: male
      {100, 0x0003, 0x0002, 1, 3, {{2, 99}}, 3, {{51045, 22500}}},  // k = 3: female
      {100, 0x0003, 0x0002, 3, 1, {{1, 99}}, 3, {{23636, 38474}}},  // k = 0: female
      {100, 0x0003, 0x0002, 3, 1, {{2, 99}}, 2, {{51045, 22500}}},  // k = 3: male
      {100, 0x0003, 0x0002, 0, 1, {{2, 99}}, 2, {{51045, 22500}}},  // a sum of 1 makes k 0
  };
  for (const child_case& c : cases) {
    w.number_beings = 1;
    w.land->time = c.time;
    w.land->date = 900;
    w.ratio_female = c.ratio_female;
    w.ratio_male = c.ratio_male;
    being& mother = w.beings[0];
    // The previous birth moved the mother's seed, so her record is rebuilt from nothing for each
    // case.
    mother = {};
    mother.brain = 0;
    mother.location_x = 1000;
    mother.location_y = 2000;
    mother.facing = 99;
    mother.energy = 2000;
    mother.id_number = c.mother_id;
    mother.seed = c.mother_seed;

    being_birth_child(w, 0, c.father_id);

    ASSERT_EQ(w.number_beings, 2u);
    const being& child = w.beings[1];
    EXPECT_EQ(child.id_number, c.child_id) << c.time << " " << c.father_id << " " << c.ratio_female;
    EXPECT_EQ(mother.seed.w[0], c.mother_seed_after.w[0]);
    EXPECT_EQ(mother.seed.w[1], c.mother_seed_after.w[1]);
    // the child's seed is the mother's after three more draws
    random_seed expected = mother.seed;
    // The draws are made on a copy. The mother's record keeps the seed from before these three, so
    // parent and child go on from different points.
    for (int k = 0; k < 3; ++k) random_next(expected);
    EXPECT_EQ(child.seed.w[0], expected.w[0]);
    EXPECT_EQ(child.seed.w[1], expected.w[1]);
    EXPECT_EQ(child.location_x, 1000);
    EXPECT_EQ(child.location_y, 2000);
    EXPECT_EQ(child.facing, 99);
    EXPECT_EQ(child.date_of_birth, 900);
    EXPECT_EQ(child.energy, 3855);
    // The child uses the brain region of slot 1, not its mother's.
    EXPECT_EQ(child.brain, 1u);
    EXPECT_EQ(mother.energy, 2000);  // a birth costs the mother nothing
  }
}

TEST_F(BeingBirth, BalancingFavoursTheRarerSex) {
  // 1 female term to 3 male terms: over many mothers about three children in four are female
  w.ratio_female = 1;
  w.ratio_male = 3;
  std::uint32_t females = 0;
  const std::uint32_t mothers = 4000;
  for (std::uint32_t s = 0; s < mothers; ++s) {
    w.number_beings = 1;
    w.beings[0].id_number = 0x0003;
    // Both words change with s, giving each mother a different seed. The largest first word is
    // 3999 * 7 + 1 = 27994, which fits in 16 bits.
    w.beings[0].seed = {{static_cast<std::uint16_t>(s * 7 + 1), static_cast<std::uint16_t>(s)}};
    being_birth_child(w, 0, 0x0000);
    females += being_is_female(w.beings[1]) ? 1 : 0;
  }
  // About 3000 of the 4000 children should be female, and 2800 to 3200 leaves room for chance. The
  // seeds are fixed, so the count is the same on each run.
  EXPECT_GT(females, mothers * 70 / 100);
  EXPECT_LT(females, mothers * 80 / 100);
}

TEST_F(BeingBirth, FullTableChangesNothing) {
  w.max_beings = 4;
  land_raise(0, 256, 0, 256);
  // Six births are tried, but a birth is refused once number_beings + 1 reaches max_beings, so the
  // fourth to sixth do nothing.
  for (std::uint16_t s = 1; s <= 6; ++s) being_birth_first_generation(w, s);
  ASSERT_EQ(w.number_beings, 3u);  // births never fill the last slot

  // An uneven ratio and a female mother make a birth that would draw from her seed, so a refusal
  // coming too late would alter her record.
  w.beings[0].id_number = 0xFFFF;
  w.ratio_female = 1;
  w.ratio_male = 3;
  // Four records are saved, not three, so that a write into the unused last slot is also caught.
  std::vector<std::uint8_t> before(4 * sizeof(being));
  std::memcpy(before.data(), w.beings, before.size());
  const landscape land_before = *w.land;

  being_birth_child(w, 0, 0x5555);
  being_birth_first_generation(w, 7);

  EXPECT_EQ(w.number_beings, 3u);
  EXPECT_EQ(std::memcmp(before.data(), w.beings, before.size()), 0) << "the mother's seed too";
  EXPECT_EQ(std::memcmp(&land_before, w.land, sizeof(landscape)), 0);
}

// The limit has to hold without subtracting from max_beings: with 0 slots, max_beings - 1 would
// wrap to the largest unsigned value and let a birth through.
TEST_F(BeingBirth, TablesTooSmallForAnyBirth) {
  for (std::uint32_t slots : {0u, 1u}) {
    w.max_beings = slots;
    w.number_beings = 0;
    being_birth_first_generation(w, 5);
    EXPECT_EQ(w.number_beings, 0u) << slots;
  }
}

}  // namespace
