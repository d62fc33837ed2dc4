// Every input the fuzzers start from or once failed on, replayed through the fuzzers' own
// checks, so that make test guards them without clang: a refused text leaves the world as it
// was, an accepted one saves to a text that loads and saves to itself, and the tagged reader
// keeps its contract on the same bytes; an accepted world runs its cycles keeping the world's
// invariants.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/tagged_read_check.h"
#include "fuzz/world_load_check.h"
#include "world/world_block.h"
#include "world/world_open.h"

namespace {

namespace fs = std::filesystem;

const fs::path fuzz_folder = fs::path(VELDMOOR_SOURCE_DIR) / "fuzz";

// The seed corpora of every harness and the regression inputs, in a stable order.
std::vector<fs::path> kept_inputs() {
  std::vector<fs::path> inputs;
  for (const fs::path& folder : {fuzz_folder / "corpus", fuzz_folder / "regressions"}) {
    if (!fs::is_directory(folder)) continue;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

// The whole file; false when it cannot be opened.
bool file_bytes(const fs::path& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// One test walks the folders when it runs, so an input kept since the last build is replayed
// too; every failure names its file.
TEST(KeptFuzzInputs, KeepTheLoaderAndReaderContracts) {
  // the world every input is loaded into, opened as the world fuzzer opens its own
  simulation sim;
  ASSERT_NE(world_open(sim, open_mode::start, 0x5EED0001), nullptr);
  const world_baseline baseline = world_baseline_take(sim);
  for (const fs::path& input : kept_inputs()) {
    SCOPED_TRACE(input.string());
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(file_bytes(input, bytes)) << "could not be read";

    world_invariant_outcome broken = invariants_hold;
    const world_load_outcome outcome =
        world_load_check(sim, bytes.data(), bytes.size(), baseline, &broken);
    EXPECT_TRUE(outcome == load_refused_unchanged || outcome == load_accepted_fixed_point)
        << world_load_outcome_name(outcome) << " (" << world_invariant_name(broken) << ")";
    ASSERT_TRUE(world_matches_baseline(sim, baseline)) << "the check puts the world back";

    const tagged_read_outcome read = tagged_read_check(bytes.data(), bytes.size());
    EXPECT_EQ(read, read_well) << tagged_read_outcome_name(read);
  }
  world_block_release(sim);
}

TEST(KeptFuzzInputsFolder, HoldsTheSeedCorpusOfBothFuzzers) {
  std::size_t world_seeds = 0;
  std::size_t reader_seeds = 0;
  for (const fs::path& input : kept_inputs()) {
    const std::string folder = input.parent_path().filename().string();
    world_seeds += folder == "world_load";
    reader_seeds += folder == "tagged_read";
  }
  EXPECT_GT(world_seeds, 0u) << "no seed inputs under " << fuzz_folder;
  EXPECT_GT(reader_seeds, 0u) << "no seed inputs under " << fuzz_folder;
}

// The checks reach both of their verdicts, and tell a changed world from an unchanged one.
TEST(KeptFuzzInputsCheck, TellsAcceptedFromRefusedAndSeesAChangedWorld) {
  simulation sim;
  ASSERT_NE(world_open(sim, open_mode::start, 0x5EED0001), nullptr);
  const world_baseline baseline = world_baseline_take(sim);
  const std::string whole =
      "sim{sig=22084;ver=0;};lnd{tim=5;dat=1,2;gen=3,4;};bng{loc=1,2;fac=3;spd=4;nrg=5;idn=6;"
      "dob=7;spk=8;rnd=9,10;brn=1,2,3,4,5,6;};";
  const std::string other_version = "sim{sig=22084;ver=1;};";
  const auto check = [&](const std::string& text) {
    return world_load_check(sim, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                            baseline);
  };
  EXPECT_EQ(check(whole), load_accepted_fixed_point);
  EXPECT_EQ(check(other_version), load_refused_unchanged);
  EXPECT_EQ(check(""), load_refused_unchanged);
  EXPECT_TRUE(world_matches_baseline(sim, baseline));

  // a world changed behind the check's back no longer matches its baseline
  sim.w.land->time = static_cast<std::uint16_t>(sim.w.land->time + 1);
  EXPECT_FALSE(world_matches_baseline(sim, baseline));
  EXPECT_EQ(check(other_version), load_refused_changed_world);
  EXPECT_TRUE(world_matches_baseline(sim, baseline)) << "the check puts the world back";
  world_block_release(sim);
}

}  // namespace
