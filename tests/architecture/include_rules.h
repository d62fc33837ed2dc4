// The include rules of docs/architecture.md, read from the document itself so that the table
// stands in one place, and the check of a source tree against them.
//   - "Who may include whom": a folder's files may include "folder/..." only for the folders
//     its row lists. An include naming no folder is refused too.
//   - "Only from": a private header may be included only by the files its row lists, in the
//     tests as well.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

struct include_rules {
  std::map<std::string, std::set<std::string>> allowed;    // folder -> folders it may include
  std::map<std::string, std::set<std::string>> only_from;  // private header -> files
};

struct include_violation {
  std::string file;  // relative to the source root
  int line;
  std::string text;  // what is wrong, for the message
};

namespace include_rules_detail {

// The names in backquotes along a table row, in order.
inline std::vector<std::string> quoted_names(const std::string& row) {
  std::vector<std::string> names;
  for (std::size_t open = row.find('`'); open != std::string::npos; open = row.find('`', open)) {
    const std::size_t close = row.find('`', open + 1);
    if (close == std::string::npos) break;
    if (close > open + 1) names.push_back(row.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return names;
}

// The target of a line `#include "target"` (spaces allowed around the #), or empty.
inline std::string include_target(const std::string& line) {
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') return {};
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return {};
  at = line.find_first_not_of(" \t", at + 7);
  if (at == std::string::npos || line[at] != '"') return {};
  const std::size_t close = line.find('"', at + 1);
  if (close == std::string::npos) return {};
  return line.substr(at + 1, close - at - 1);
}

inline bool is_source(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".hpp" || ext == ".cc";
}

inline std::string joined(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

// Every source file under the folder, with its path relative to root, in a stable order.
inline std::vector<std::string> sources_under(const std::filesystem::path& root,
                                              const std::string& folder) {
  std::vector<std::string> files;
  const std::filesystem::path start = root / folder;
  if (!std::filesystem::is_directory(start)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(start)) {
    if (entry.is_regular_file() && is_source(entry.path()))
      files.push_back(std::filesystem::relative(entry.path(), root).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace include_rules_detail

// Reads the two tables: rows of "| `name` | `a`, `b` |" after the line that opens each table,
// "| Folder | May include |" and "| Header | Only from |".
inline include_rules include_rules_parse(const std::string& document) {
  include_rules rules;
  std::istringstream lines(document);
  std::string line;
  std::map<std::string, std::set<std::string>>* table = nullptr;
  while (std::getline(lines, line)) {
    if (line.rfind("| Folder | May include |", 0) == 0) {
      table = &rules.allowed;
      continue;
    }
    if (line.rfind("| Header | Only from |", 0) == 0) {
      table = &rules.only_from;
      continue;
    }
    if (line.rfind("|", 0) != 0) {
      table = nullptr;
      continue;
    }
    if (table == nullptr) continue;
    const std::vector<std::string> names = include_rules_detail::quoted_names(line);
    if (names.empty()) continue;  // the |---|---| line
    (*table)[names[0]].insert(names.begin() + 1, names.end());
  }
  return rules;
}

inline include_rules include_rules_read(const std::filesystem::path& document) {
  std::ifstream in(document, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return include_rules_parse(text.str());
}

// Every include of the table's folders (and, for private headers, of tests/) that the rules
// do not hold, in file and line order.
inline std::vector<include_violation> include_violations(const std::filesystem::path& root,
                                                         const include_rules& rules) {
  using namespace include_rules_detail;
  std::vector<include_violation> found;
  std::vector<std::string> folders;
  for (const auto& [folder, ignored] : rules.allowed) folders.push_back(folder);
  folders.push_back("tests");
  for (const std::string& folder : folders) {
    const auto row = rules.allowed.find(folder);
    for (const std::string& file : sources_under(root, folder)) {
      std::ifstream in(root / file);
      std::string text;
      for (int number = 1; std::getline(in, text); ++number) {
        const std::string target = include_target(text);
        if (target.empty()) continue;
        const auto private_row = rules.only_from.find(target);
        if (private_row != rules.only_from.end() && private_row->second.count(file) == 0) {
          found.push_back({file, number,
                           "includes \"" + target + "\", which only " +
                               joined(private_row->second) + " may include"});
          continue;
        }
        if (row == rules.allowed.end()) continue;  // tests may include any folder
        const std::size_t slash = target.find('/');
        if (slash == std::string::npos) {
          found.push_back({file, number,
                           "includes \"" + target +
                               "\", which names no folder; write it as "
                               "\"folder/" +
                               target + "\""});
          continue;
        }
        const std::string to = target.substr(0, slash);
        if (row->second.count(to) == 0) {
          found.push_back({file, number,
                           "includes \"" + target + "\": " + folder + "/ may not include " + to +
                               "/ (it may include " + joined(row->second) + ")"});
        }
      }
    }
  }
  return found;
}
