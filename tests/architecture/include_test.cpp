// The folders include one another only as docs/architecture.md allows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "architecture/include_rules.h"
#include "temp_directory.h"

namespace {

namespace fs = std::filesystem;

const fs::path source_root = VELDMOOR_SOURCE_DIR;
// Built from source_root, so it must stay below it: constants in one source file are initialised
// in the order they are defined.
const fs::path rules_document = source_root / "docs" / "architecture.md";

std::string violations_text(const std::vector<include_violation>& found) {
  std::string text;
  for (const include_violation& v : found)
    text += v.file + ":" + std::to_string(v.line) + ": " + v.text + "\n";
  return text;
}

// The parent folders are made first because ofstream creates none. The temporary stream closes at
// the end of its statement, so the file is complete before the check reads it.
void file_put(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST(IncludeRules, TheDocumentHoldsTheWholeOrder) {
  const include_rules rules = include_rules_read(rules_document);
  // A document that can't be opened also parses to empty tables, so the test stops here with a
  // clear message.
  ASSERT_FALSE(rules.allowed.empty()) << "no table of folders in " << rules_document;
  const std::set<std::string> engine = {"core",  "land",    "beings", "script",
                                        "files", "display", "world"};
  // Must be an ASSERT: at(folder) below throws when a row is missing.
  for (const std::string& folder : engine)
    ASSERT_EQ(rules.allowed.count(folder), 1u) << folder << " has no row";
  // nothing below world/ may reach it, and the foundation reaches nothing
  EXPECT_EQ(rules.allowed.at("core"), std::set<std::string>{"core"});
  for (const std::string& folder : engine) {
    if (folder != "world") {
      EXPECT_EQ(rules.allowed.at(folder).count("world"), 0u) << folder;
    }
  }
  EXPECT_EQ(rules.allowed.at("io"), (std::set<std::string>{"io", "core"}));
  // Shows that the second table was recognised; with only_from empty, no private header would be
  // checked at all.
  EXPECT_EQ(rules.only_from.count("beings/brain_store.h"), 1u);
}

TEST(IncludeRules, EveryIncludeOfTheTreeIsAllowed) {
  const include_rules rules = include_rules_read(rules_document);
  // Without rows only tests/ would be scanned, and nothing there could be refused, so the test
  // would pass without checking anything.
  ASSERT_FALSE(rules.allowed.empty());
  const std::vector<include_violation> found = include_violations(source_root, rules);
  EXPECT_TRUE(found.empty()) << violations_text(found);
}

// include_violations scans only tests/ and the folders that have a row, so a new folder without
// one would go unchecked. This test closes that gap.
TEST(IncludeRules, EveryFolderWithCodeHasARow) {
  const include_rules rules = include_rules_read(rules_document);
  const std::set<std::string> outside = {"tests", "docs", "scripts", "examples"};
  for (const auto& entry : fs::directory_iterator(source_root)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory() || name.front() == '.' || name.rfind("build", 0) == 0 ||
        outside.count(name) != 0)
      continue;
    bool has_code = false;
    for (const auto& file : fs::recursive_directory_iterator(entry.path())) {
      const std::string ext = file.path().extension().string();
      has_code = has_code || ext == ".h" || ext == ".cpp";
    }
    if (has_code) {
      EXPECT_EQ(rules.allowed.count(name), 1u)
          << name << "/ holds code but has no row in " << rules_document;
    }
  }
}

// The check itself finds an upward include, one naming no folder and a private header used
// elsewhere, each with its file and line; and passes what the rules allow.
TEST(IncludeRules, FindsEachKindOfBreakWithItsFileAndLine) {
  // The blank line ends the first table, and the |---| lines hold no backquoted names, so just two
  // folders are stored.
  const include_rules rules = include_rules_parse(
      "| Folder | May include |\n"
      "|---|---|\n"
      "| `core` | `core` |\n"
      "| `land` | `land`, `core` |\n"
      "\n"
      "| Header | Only from |\n"
      "|---|---|\n"
      "| `land/secret.h` | `land/owner.cpp` |\n");
  ASSERT_EQ(rules.allowed.size(), 2u);
  temp_directory tree;
  file_put(tree.path / "core" / "a.h", "#pragma once\n#include <cstdint>\n#include \"land/b.h\"\n");
  // The second line also tests spaces before and after the #.
  file_put(tree.path / "core" / "c.cpp", "#include \"core/a.h\"\n  #  include \"plain.h\"\n");
  file_put(tree.path / "land" / "b.h", "#include \"core/a.h\"\n#include \"land/secret.h\"\n");
  file_put(tree.path / "land" / "owner.cpp", "#include \"land/secret.h\"\n");
  // tests/ has no row, so land/b.h passes, yet the private header is still refused.
  file_put(tree.path / "tests" / "t.cpp", "#include \"land/b.h\"\n#include \"land/secret.h\"\n");

  const std::vector<include_violation> found = include_violations(tree.path, rules);
  // Four of the eight quoted includes break a rule. Folders come in map order with tests last, and
  // files are sorted within each, so the indexes below are fixed. ASSERT keeps them from reaching
  // past a shorter list.
  ASSERT_EQ(found.size(), 4u) << violations_text(found);
  EXPECT_EQ(found[0].file, "core/a.h");
  EXPECT_EQ(found[0].line, 3);
  EXPECT_EQ(found[0].text,
            "includes \"land/b.h\": core/ may not include land/ (it may include core)");
  EXPECT_EQ(found[1].file, "core/c.cpp");
  EXPECT_EQ(found[1].line, 2);
  EXPECT_EQ(found[2].file, "land/b.h");
  EXPECT_EQ(found[2].line, 2);
  EXPECT_EQ(found[3].file, "tests/t.cpp");
  EXPECT_EQ(found[3].line, 2);
}

}  // namespace
