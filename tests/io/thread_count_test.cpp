/*
 * Checks how a thread count is chosen: a nonzero option wins, then an environment text that is a
 * whole number from 1 to 64, then the default, here 5. Unusable text such as "65" or "4x" gives
 * the default with a warning, while an unset variable gives it silently.
 */
#include "io/thread_count.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ThreadCount, OptionThenEnvironmentThenDefault) {
  struct choice_case {
    std::uint32_t option;
    const char* environment;
    std::uint32_t want;
    bool warns;
  };
  for (const choice_case& c :
       {choice_case{3, "7", 3, false}, choice_case{0, "7", 7, false},
        choice_case{0, nullptr, 5, false}, choice_case{0, "1", 1, false},
        choice_case{0, "64", 64, false}, choice_case{0, "0", 5, true},
        choice_case{0, "65", 5, true}, choice_case{0, "", 5, true}, choice_case{0, "-2", 5, true},
        choice_case{0, "4x", 5, true}, choice_case{0, " 4", 5, true},
        choice_case{0, "99999999999999999999", 5, true}}) {
    // Starts filled, so the rows without a warning show that old text is cleared.
    std::string warning = "stale";
    const std::string shown = c.environment == nullptr ? "(unset)" : c.environment;
    EXPECT_EQ(thread_count_choose(c.option, c.environment, 5, warning), c.want) << shown;
    EXPECT_EQ(!warning.empty(), c.warns) << shown << ": " << warning;
    if (c.warns) {
      EXPECT_NE(warning.find("VELDMOOR_THREADS"), std::string::npos) << warning;
      EXPECT_NE(warning.find("using 5 threads"), std::string::npos) << warning;
    }
  }
}

}  // namespace
