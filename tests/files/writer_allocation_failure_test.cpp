// Failure injection for the two writers: every allocation that world_save_text and world_xml
// make is refused in turn, for worlds from none to a full table of beings. Each refusal gives
// no text at all (never a partial one), the message the buffer owes ("Attempted file
// overwrite" once a grow is refused, nothing when the first buffer is), a world left as it
// was, and in the sanitizer build no leaked byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/world_file.h"
#include "files/world_xml.h"
#include "hand_world.h"
#include "limited_allocator.h"

namespace {

struct writer {
  const char* name;
  text_output (*write)(const world&);
};

const writer writers[] = {{"world_save_text", world_save_text}, {"world_xml", world_xml}};

class WriterAllocationFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(world_allocate(sim), nullptr);
    block_allocator_set(nth_refusing_allocator);
  }
  void TearDown() override {
    block_allocator_set(nullptr);
    world_block_release(sim);
  }
  simulation sim;
};

TEST_F(WriterAllocationFailure, EveryAllocationRefusedInTurnGivesNoTextAndItsMessage) {
  const std::vector<std::uint32_t> populations = {0, 1, 3, 20, sim.w.max_beings - 1};
  for (const writer& wr : writers) {
    for (const std::uint32_t beings : populations) {
      hand_world_fill(sim, beings);
      const std::string label =
          std::string(wr.name) + " with " + std::to_string(beings) + " beings";
      SCOPED_TRACE(label);

      // the whole text, and how many allocations it took
      refusing::requests = 0;
      refusing::refuse_at = UINT32_MAX;
      error_list_clear(sim.w.report);
      text_output whole = wr.write(sim.w);
      ASSERT_NE(whole.bytes, nullptr);
      const std::uint32_t needed = refusing::requests;
      text_output_free(whole);
      ASSERT_GE(needed, 1u);
      if (beings == sim.w.max_beings - 1) {
        EXPECT_GE(needed, 3u) << "a full table grows the text";
      }

      const world_snapshot before = world_snapshot_take(sim);
      for (std::uint32_t k = 0; k < needed; ++k) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(needed));
        refusing::requests = 0;
        refusing::refuse_at = k;
        error_list_clear(sim.w.report);
        text_output refused = wr.write(sim.w);
        EXPECT_EQ(refused.bytes, nullptr);
        EXPECT_EQ(refused.length, 0u);
        text_output_free(refused);
        EXPECT_EQ(refusing::requests, k + 1) << "nothing more is asked once one is refused";
        const std::vector<std::string> expected =
            k == 0 ? std::vector<std::string>{}
                   : std::vector<std::string>{"Attempted file overwrite"};
        EXPECT_EQ(reported_texts(sim), expected);
        EXPECT_TRUE(nothing_leaked());
      }
      refusing::refuse_at = UINT32_MAX;
      world_snapshot_expect_same(sim, before, label);
    }
  }
}

// The writers still give the whole text after refusals: nothing of a failed attempt stays.
TEST_F(WriterAllocationFailure, AWriterAfterARefusalGivesTheSameTextAsBefore) {
  hand_world_fill(sim, sim.w.max_beings - 1);
  for (const writer& wr : writers) {
    SCOPED_TRACE(wr.name);
    refusing::refuse_at = UINT32_MAX;
    text_output first = wr.write(sim.w);
    ASSERT_NE(first.bytes, nullptr);
    const std::string expected(reinterpret_cast<const char*>(first.bytes), first.length);
    text_output_free(first);
    refusing::requests = 0;
    refusing::refuse_at = 2;
    text_output refused = wr.write(sim.w);
    EXPECT_EQ(refused.bytes, nullptr);
    refusing::refuse_at = UINT32_MAX;
    text_output again = wr.write(sim.w);
    ASSERT_NE(again.bytes, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again.bytes), again.length), expected);
    text_output_free(again);
  }
}

}  // namespace
