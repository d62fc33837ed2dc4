/*
 * Turns a TOML plan file into a filled sweep_plan, or into one message and a return of -1.
 * sweep_plan_read parses the file, refuses unknown keys, then hands one plan_reader to the readers
 * of seeds, scripts, length and outputs, each of which writes its own fields of the plan. The
 * first failure ends the reading and can leave the plan partly filled, so its fields count only
 * after a return of 0. One table of outputs serves both the reading and the later lookups of names
 * and files.
 */
#include "cli/sweep_plan.h"

#include <toml++/toml.h>
#include <algorithm>
#include <filesystem>
#include <limits>

#include "cli/messages.h"
#include "io/path_quote.h"

namespace {

namespace fs = std::filesystem;

// Seeds are kept in 32 bits but read in 64, so a number past the end is seen and refused instead
// of wrapping. stats_every borrows this bound for its own cast to 32 bits.
constexpr std::int64_t seed_most = std::numeric_limits<std::uint32_t>::max();
constexpr std::int64_t cycles_in_day = 1440;

// Ties an output to the word that asks for it in a plan and to the file or folder it takes. A new
// output needs a row in the table below and a place in the message that lists the known names.
struct output_entry {
  sweep_output output;
  const char* name;
  const char* file;
};

// The fixed order in which a run's outputs are listed in run.json.
constexpr output_entry output_table[] = {
    {sweep_output::save, "save", "world.vld"},
    {sweep_output::xml, "xml", "world.xml"},
    {sweep_output::stats, "stats", "stats.csv"},
    {sweep_output::snapshots, "snapshots", "snapshots"},
    {sweep_output::brains, "brains", "brains.bin"},
    {sweep_output::land, "land", "land.bin"},
    {sweep_output::weather, "weather", "weather.bin"},
};

// Checked before any value is read, so a new key must be added here as well as to its reader, or
// plans that use it are refused.
const char* const known_keys[] = {"seeds",  "first_seed", "count",       "scripts",        "days",
                                  "cycles", "outputs",    "stats_every", "snapshot_every", "out"};

// Holds references only: the path and the parsed table must outlive it, as they do inside
// sweep_plan_read.
struct plan_reader {
  const std::string& path;
  const toml::table& table;
};

// Returns -1 every time, so a caller can report and leave in one statement. With a null node, as
// for a key that is absent, or a node without a known line, the message names the file alone.
int refuse(const plan_reader& reader, const toml::node* node, const std::string& text) {
  std::string where = path_quote(reader.path);
  if (node != nullptr && node->source().begin.line != 0) {
    where += " line " + std::to_string(node->source().begin.line);
  }
  message_print(where + ": " + text);
  return -1;
}

// A whole number within [low, high] under `key`; absent leaves `value` as it is.
int number_read(const plan_reader& reader, const char* key, std::int64_t low, std::int64_t high,
                std::int64_t& value, bool& given) {
  const toml::node* node = reader.table.get(key);
  given = node != nullptr;
  if (node == nullptr) return 0;
  // value_exact converts nothing, so 60.0 and "60" are both refused where 60 is meant.
  std::optional<std::int64_t> number = node->value_exact<std::int64_t>();
  if (!number || *number < low || *number > high) {
    return refuse(reader, node,
                  std::string(key) + " must be a whole number from " + std::to_string(low) +
                      " to " + std::to_string(high));
  }
  value = *number;
  return 0;
}

// Fills plan.seeds from one of two forms: a list, kept in its order, or a range given by its first
// seed and its length. Mixing the forms is refused, even when only one of the range's two keys
// stands beside the list.
int seeds_read(const plan_reader& reader, sweep_plan& plan) {
  const toml::node* list = reader.table.get("seeds");
  const toml::node* first = reader.table.get("first_seed");
  const toml::node* count = reader.table.get("count");
  if (list != nullptr && (first != nullptr || count != nullptr)) {
    return refuse(reader, list, "give either seeds = [...] or first_seed and count, not both");
  }
  if (list != nullptr) {
    const toml::array* seeds = list->as_array();
    if (seeds == nullptr || seeds->empty()) {
      return refuse(reader, list, "seeds must be a list of one or more seeds, e.g. [1, 2, 3]");
    }
    for (const toml::node& entry : *seeds) {
      std::optional<std::int64_t> seed = entry.value_exact<std::int64_t>();
      if (!seed || *seed < 0 || *seed > seed_most) {
        return refuse(reader, &entry, "each seed must be a whole number from 0 to 4294967295");
      }
      std::uint32_t value = static_cast<std::uint32_t>(*seed);
      // Equal seeds make equal worlds: a repeated seed is a copy, not a replicate.
      if (std::find(plan.seeds.begin(), plan.seeds.end(), value) != plan.seeds.end()) {
        return refuse(
            reader, &entry,
            "seed " + std::to_string(value) + " is listed twice; equal seeds give identical runs");
      }
      plan.seeds.push_back(value);
    }
    return 0;
  }
  // One half of the range without the other ends here too, and the message then points at the half
  // that is present. With neither, there is no line to name.
  if (first == nullptr || count == nullptr) {
    return refuse(reader, first != nullptr ? first : count,
                  "the plan needs its seeds: seeds = [1, 2, 3] or first_seed = 1 with count = 3");
  }
  std::int64_t first_seed = 0;
  std::int64_t how_many = 0;
  bool given = false;
  if (number_read(reader, "first_seed", 0, seed_most, first_seed, given) != 0) return -1;
  if (number_read(reader, "count", 1, 1000000, how_many, given) != 0) return -1;
  // The last seed is first_seed + count - 1: 5 with a count of 3 gives 5, 6 and 7. Both numbers
  // are bounded above, so the sum cannot overflow 64 bits, and the casts below lose nothing.
  if (first_seed + how_many - 1 > seed_most) {
    return refuse(reader, count,
                  "first_seed + count - 1 must stay at or below 4294967295, the largest seed");
  }
  for (std::int64_t i = 0; i < how_many; ++i) {
    plan.seeds.push_back(static_cast<std::uint32_t>(first_seed + i));
  }
  return 0;
}

// The strings of a list under `key`; absent gives none.
int strings_read(const plan_reader& reader, const char* key, std::vector<std::string>& texts,
                 const toml::node*& where) {
  where = reader.table.get(key);
  if (where == nullptr) return 0;
  const toml::array* list = where->as_array();
  if (list == nullptr || list->empty()) {
    return refuse(reader, where,
                  std::string(key) + " must be a list of one or more names in quotes");
  }
  for (const toml::node& entry : *list) {
    std::optional<std::string> text = entry.value_exact<std::string>();
    if (!text || text->empty()) {
      return refuse(reader, &entry, std::string(key) + " must hold names in quotes, none empty");
    }
    texts.push_back(*text);
  }
  return 0;
}

// Keeps plan.scripts and plan.script_paths the same length, so that one index names a script in
// both. "none" holds its place with an empty path.
int scripts_read(const plan_reader& reader, const fs::path& folder, sweep_plan& plan) {
  const toml::node* where = nullptr;
  if (strings_read(reader, "scripts", plan.scripts, where) != 0) return -1;
  // An empty list was already refused by strings_read, so no scripts here means that the key is
  // absent: the plan gets a single entry without a script.
  if (plan.scripts.empty()) {
    plan.scripts.push_back("none");
    plan.script_paths.push_back("");
    return 0;
  }
  for (std::size_t i = 0; i < plan.scripts.size(); ++i) {
    const std::string& script = plan.scripts[i];
    // Looks only at the entries before this one, so a name does not match itself. The test comes
    // before the one for "none", which may therefore also be listed just once.
    if (std::count(plan.scripts.begin(), plan.scripts.begin() + i, script) != 0) {
      return refuse(reader, where, "script " + path_quote(script) + " is listed twice");
    }
    if (script == "none") {
      plan.script_paths.push_back("");
      continue;
    }
    // Each run works inside its own folder, so the script is named from the root.
    std::error_code ignored;
    plan.script_paths.push_back(fs::absolute(folder / script, ignored).lexically_normal().string());
  }
  return 0;
}

// Walks the table rather than the plan's list, which puts the outputs in table order and drops
// repeats: ["stats", "save", "stats"] becomes save, stats. Names outside the table are not noticed
// by that walk, so a second pass looks for them.
int outputs_read(const plan_reader& reader, sweep_plan& plan) {
  std::vector<std::string> names;
  const toml::node* where = nullptr;
  if (strings_read(reader, "outputs", names, where) != 0) return -1;
  if (where == nullptr) names = {"save", "stats"};
  for (const output_entry& entry : output_table) {
    if (std::find(names.begin(), names.end(), entry.name) != names.end()) {
      plan.outputs.push_back(entry.output);
    }
  }
  for (const std::string& name : names) {
    bool known = false;
    for (const output_entry& entry : output_table) known = known || name == entry.name;
    if (!known) {
      return refuse(reader, where,
                    "unknown output " + path_quote(name) +
                        "; the outputs are save, xml, stats, snapshots, brains, land, weather");
    }
  }
  return 0;
}

// Settles the length in cycles, whichever key gives it. Zero is accepted for both.
int length_read(const plan_reader& reader, sweep_plan& plan) {
  std::int64_t days = 1;
  std::int64_t cycles = cycles_in_day;
  bool days_given = false;
  bool cycles_given = false;
  // The upper bound for days is the largest 64-bit number divided by 1440, so the multiplication
  // below cannot overflow.
  if (number_read(reader, "days", 0, std::numeric_limits<std::int64_t>::max() / cycles_in_day, days,
                  days_given) != 0 ||
      number_read(reader, "cycles", 0, std::numeric_limits<std::int64_t>::max(), cycles,
                  cycles_given) != 0) {
    return -1;
  }
  if (days_given && cycles_given) {
    return refuse(reader, reader.table.get("cycles"),
                  "days and cycles both give the length of each run; give only one");
  }
  // days = 2 gives 2880 cycles. With neither key, cycles still holds its starting value of one
  // day.
  plan.cycles = static_cast<std::uint64_t>(days_given ? days * cycles_in_day : cycles);
  return 0;
}

}  // namespace

const char* sweep_output_name(sweep_output output) {
  for (const output_entry& entry : output_table) {
    if (entry.output == output) return entry.name;
  }
  return "";
}

const char* sweep_output_file(sweep_output output) {
  for (const output_entry& entry : output_table) {
    if (entry.output == output) return entry.file;
  }
  return "";
}

bool sweep_plan_wants(const sweep_plan& plan, sweep_output output) {
  return std::find(plan.outputs.begin(), plan.outputs.end(), output) != plan.outputs.end();
}

std::int32_t sweep_plan_read(const std::string& path, sweep_plan& plan) {
  // Clears what an earlier read left, since the readers append to the plan's lists.
  plan = sweep_plan{};
  plan.path = path;
  toml::table table;
  try {
    table = toml::parse_file(path);
  } catch (const toml::parse_error& error) {
    std::string where = path_quote(path);
    if (error.source().begin.line != 0) {
      where += " line " + std::to_string(error.source().begin.line) + ", column " +
               std::to_string(error.source().begin.column);
    }
    std::string text(error.description());
    // toml++ says "File could not be opened for reading" for a missing file.
    if (!fs::exists(path)) text = "no such plan file";
    message_print(where + ": " + text);
    return -1;
  }
  const plan_reader reader{path, table};
  for (const auto& [key, node] : table) {
    // A misspelt key, say stat_every, would otherwise go unnoticed and leave the default of 60 in
    // force.
    if (std::find(std::begin(known_keys), std::end(known_keys), key.str()) ==
        std::end(known_keys)) {
      return refuse(reader, &node,
                    "unknown key " + path_quote(std::string(key.str())) +
                        "; a plan has seeds (or first_seed and count), scripts, days or cycles, "
                        "outputs, stats_every, snapshot_every and out");
    }
  }

  const fs::path folder = fs::path(path).parent_path();
  std::int64_t stats_every = 60;
  bool given = false;
  // The chain stops at the first reader that fails, which keeps the promise of a single message.
  if (seeds_read(reader, plan) != 0 || scripts_read(reader, folder, plan) != 0 ||
      length_read(reader, plan) != 0 || outputs_read(reader, plan) != 0 ||
      number_read(reader, "stats_every", 1, seed_most, stats_every, given) != 0) {
    return -1;
  }
  plan.stats_every = static_cast<std::uint32_t>(stats_every);
  std::int64_t snapshot_every = 0;
  // The lowest value allowed is 1, so a 0 in the plan can only mean that the key was absent. The
  // test that follows needs plan.outputs, so outputs_read must have run by now.
  if (number_read(reader, "snapshot_every", 1, std::numeric_limits<std::int64_t>::max(),
                  snapshot_every, given) != 0) {
    return -1;
  }
  if (given && !sweep_plan_wants(plan, sweep_output::snapshots)) {
    return refuse(reader, table.get("snapshot_every"),
                  "snapshot_every needs \"snapshots\" among the outputs");
  }
  plan.snapshot_every = static_cast<std::uint64_t>(snapshot_every);

  const toml::node* out = table.get("out");
  if (out != nullptr) {
    std::optional<std::string> text = out->value_exact<std::string>();
    if (!text || text->empty()) {
      return refuse(reader, out, "out must be a folder name in quotes");
    }
    // Joining keeps an absolute `out` as it is and puts a relative one under the plan's folder.
    plan.out = (folder / *text).lexically_normal().string();
  } else {
    // plans/four.toml gives plans/four-out.
    plan.out = (folder / (fs::path(path).stem().string() + "-out")).lexically_normal().string();
  }
  return 0;
}
