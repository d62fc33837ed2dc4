/*
 * Checks how one parent's two-bit gene yields an allele, and how two parents' 16-bit genomes mix
 * into a child's. Seeds are passed by reference and advance with each draw, so the tests compare
 * the seed afterwards as well as the result. Fixed starting seeds make every run repeat the same
 * draws.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "beings/being_birth.h"
#include "core/random.h"

namespace {

bool seeds_equal(const random_seed& a, const random_seed& b) {
  return a.w[0] == b.w[0] && a.w[1] == b.w[1];
}

TEST(GeneInherit, ZeroAndThreePassWithoutDrawing) {
  random_seed seed = {{500, 600}};
  EXPECT_EQ(gene_inherit(0, seed), 0);
  EXPECT_EQ(gene_inherit(3, seed), 1);
  EXPECT_TRUE(seeds_equal(seed, random_seed{{500, 600}}));
}

TEST(GeneInherit, OneCopyDrawsTwiceAndPassesABitOfTheFirstDraw) {
  for (std::uint32_t gene : {1u, 2u}) {
    random_seed seed = {{500, 600}};
    EXPECT_EQ(gene_inherit(gene, seed), 0) << gene;
    EXPECT_TRUE(seeds_equal(seed, random_seed{{674, 910}})) << gene;
  }
  // over many states, the allele is bit (w AND 15) of v for the two draws v, w
  random_seed seed = {{1, 2}};
  std::uint32_t ones = 0;
  for (int n = 0; n < 2000; ++n) {
    // Drawing from a copy predicts v and w while leaving seed untouched for the call under test.
    random_seed look = seed;
    const std::uint32_t v = random_next(look);
    const std::uint32_t w = random_next(look);
    // The gene alternates between 1 and 2, the two single-copy forms.
    const std::uint16_t allele = gene_inherit(n % 2 + 1, seed);
    ASSERT_EQ(allele, (v >> (w & 15)) & 1) << n;
    ASSERT_TRUE(seeds_equal(seed, look));
    ones += allele;
  }
  EXPECT_GT(ones, 800u);
  EXPECT_LT(ones, 1200u);
}

TEST(GeneticsMix, FixedGenesNeedNoDraws) {
  struct mix_case {
    std::uint16_t mother, father, child;
  };
  // Two set alleles give 3, one gives 2, none gives 0. In the last case nibble C against C stays
  // C, while C against 0 turns its gene 3 into 2, giving 8.
  for (const mix_case& c : {mix_case{0xFFFF, 0x0000, 0xAAAA}, mix_case{0x0000, 0xFFFF, 0xAAAA},
                            mix_case{0xFFFF, 0xFFFF, 0xFFFF}, mix_case{0x0000, 0x0000, 0x0000},
                            mix_case{0xF0F0, 0x0F0F, 0xAAAA}, mix_case{0xCCCC, 0xC0C0, 0xC8C8}}) {
    random_seed seed = {{1234, 5678}};
    EXPECT_EQ(genetics_mix(c.mother, c.father, seed), c.child) << c.mother << " " << c.father;
    EXPECT_TRUE(seeds_equal(seed, random_seed{{1234, 5678}}));
  }
}

TEST(GeneticsMix, KnownMixOfSingleCopies) {
  random_seed seed = {{1, 2}};
  // 13090 is 0x3322: the four genes that are single in both parents come out 2, 2, 3, 3 from the
  // lowest up.
  EXPECT_EQ(genetics_mix(0x1212, 0x2121, seed), 13090);
  EXPECT_TRUE(seeds_equal(seed, random_seed{{53642, 54123}}));
}

TEST(GeneticsMix, ChildGenesAreOnlyZeroTwoOrThree) {
  // 1 is never produced, and a gene carried twice by both parents always stays 3
  random_seed genomes = {{42, 4242}};
  // A separate seed keeps the genome draws out of the mix's own sequence.
  random_seed seed = {{7, 77}};
  for (int n = 0; n < 3000; ++n) {
    const std::uint16_t mother = random_next(genomes);
    const std::uint16_t father = random_next(genomes);
    const std::uint16_t child = genetics_mix(mother, father, seed);
    for (std::uint32_t k = 0; k < 8; ++k) {
      const std::uint32_t m = (mother >> (2 * k)) & 3;
      const std::uint32_t f = (father >> (2 * k)) & 3;
      const std::uint32_t c = (child >> (2 * k)) & 3;
      ASSERT_NE(c, 1u) << n << " gene " << k;
      if (m == 3 && f == 3) {
        ASSERT_EQ(c, 3u);
      }
      if (m == 0 && f == 0) {
        ASSERT_EQ(c, 0u);
      }
      // The zero check excludes 1 + 2, which also sums to 3 but depends on draws.
      if (m + f == 3 && (m == 0 || f == 0)) {
        ASSERT_EQ(c, 2u);  // one parent carries two copies, the other none
      }
    }
  }
}

}  // namespace
