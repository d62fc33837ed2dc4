// A refused or cut-off world file is explained at the line (and column) where reading
// stopped, in words that send the user to the right place, beside the loader's own message.
#ifdef VELDMOOR_CLI_PATH

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cli_process.h"
#include "temp_directory.h"

namespace {

// The saved world's lines, each without its line end.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string line : cli_lines(text)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class CliLoadMessage : public ::testing::Test {
 protected:
  // A real saved world: a 5-line header, the simulation section on lines 6-10, the land on
  // 11-16, then 12 lines a being from line 17 (bng{ on 17, 29, 41 ...).
  void SetUp() override {
    cli_result r = cli_run(dir.path, {"run", "--seed", "5", "--cycles", "0", "--save", "good.vld"});
    ASSERT_EQ(r.status, 0) << r.err;
    good = lines_of(cli_file_text(dir.path / "good.vld"));
    ASSERT_EQ(good[5], "sim{");
    ASSERT_EQ(good[10], "lnd{");
    ASSERT_EQ(good[16], "bng{");
    ASSERT_EQ(good[19].substr(0, 5), "\tspd=");
    ASSERT_EQ(good[20].substr(0, 5), "\tnrg=");
    ASSERT_EQ(good[28], "bng{");
  }
  temp_directory dir;
  std::vector<std::string> good;
};

TEST_F(CliLoadMessage, RefusalsPointAtTheLine) {
  std::vector<std::string> misspelt = good;
  misspelt[19] = "\tsdp=" + good[19].substr(5);
  std::vector<std::string> second = good;
  second.insert(second.begin() + 16, good.begin() + 5, good.begin() + 10);
  std::vector<std::string> land_first(good.begin() + 10, good.end());
  std::vector<std::string> too_big = good;
  too_big[20] = "\tnrg=99999;";
  std::vector<std::string> crowd(good.begin(), good.begin() + 16);
  for (int k = 0; k < 90; ++k) crowd.insert(crowd.end(), good.begin() + 16, good.begin() + 28);

  struct refusal {
    const char* name;
    std::string text;
    std::string line;  // the whole message
  };
  const refusal cases[] = {
      {"misspelt.vld", text_of(misspelt),
       "veldmoor-cli: 'misspelt.vld' line 20, column 2: unknown tag \"sdp=\"; the world file was "
       "refused"},
      {"second.vld", text_of(second),
       "veldmoor-cli: 'second.vld' line 17: a second simulation section; the world file was "
       "refused"},
      {"land-first.vld", text_of(land_first),
       "veldmoor-cli: 'land-first.vld' line 1: a saved world starts with its simulation section "
       "(sim{), not \"lnd{\"; the world file was refused"},
      {"too-big.vld", text_of(too_big),
       "veldmoor-cli: 'too-big.vld' line 21, column 6: the value 99999 does not fit in two bytes "
       "(0 to 65535); the world file was refused (the loader said: Expected two byte too big)"},
      {"crowd.vld", text_of(crowd),
       "veldmoor-cli: 'crowd.vld' line " + std::to_string(17 + 89 * 12) +
           ": being section 90 is one too many; a world holds at most 89 beings; the world file "
           "was refused (the loader said: Too many apes for memory)"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir.path / c.name, std::ios::binary) << c.text;
    cli_result r = cli_run(dir.path, {"run", "--load", c.name, "--cycles", "5", "--quiet"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, c.line + "\n");
    EXPECT_EQ(r.out, "");
  }
}

// A copy that stopped early still loads, as the loader defines, but the user hears of it.
TEST_F(CliLoadMessage, AFileCutShortLoadsWithAWarning) {
  std::vector<std::string> cut(good.begin(), good.begin() + 33);  // the second being to "nrg="
  std::string zero = text_of(good);
  zero.replace(zero.find("bng{", zero.find("bng{") + 1), 1, std::string(1, '\0'));
  struct warned {
    const char* name;
    std::string text;
    std::string line;
  };
  const warned cases[] = {
      {"cut.vld", text_of(cut),
       "veldmoor-cli: 'cut.vld' ends inside a being section (line 29); that being was not read"},
      {"zero.vld", zero,
       "veldmoor-cli: 'zero.vld' line 29, column 1: a zero byte ends the text; what follows was "
       "not read"},
  };
  for (const warned& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir.path / c.name, std::ios::binary) << c.text;
    cli_result r = cli_run(
        dir.path, {"run", "--load", c.name, "--cycles", "0", "--save", "out.vld", "--quiet"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.line + "\n");
    // the one whole being was read
    const std::string saved = cli_file_text(dir.path / "out.vld");
    EXPECT_EQ(saved.find("bng{"), saved.rfind("bng{"));
    EXPECT_NE(saved.find("bng{"), std::string::npos);
  }
}

}  // namespace

#endif
