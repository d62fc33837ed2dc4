/*
 * Converts a run's record to and from JSON text, fills its summary from statistics CSV and formats
 * it as a row of the summary table. Everything works on strings in memory. The two readers build
 * their results in locals and touch the caller's record only once all checks have passed, so a
 * failure leaves it unchanged and sets `problem`.
 */
#include "cli/sweep_record.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::ordered_json;

// A CSV field: quoted when it holds a comma, a quote or a line break (RFC 4180).
std::string csv_field(const std::string& text) {
  // Plain text passes through untouched. Otherwise inner quotes are doubled: a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// Splits at every comma and keeps empty fields, so "4,,7" gives three and an empty line gives one
// empty field. The field count can thus be compared with the header's.
std::vector<std::string> csv_split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string::npos ? comma : comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// Takes digits only, from the first character to the last: "-3", "+3", " 3" and "12.5" are
// refused, as is a number too large for 64 bits. The test for empty text must come first because
// front() needs a character.
bool number_read(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc() && end == text.data() + text.size();
}

}  // namespace

// The ordered JSON type writes the keys in the order they are set here. sweep_record_parse looks
// for the same names, so a key renamed in one must be renamed in both.
std::string sweep_record_json(const sweep_record& record) {
  json document;
  document["run"] = record.run;
  document["seed"] = record.seed;
  document["script"] = record.script;
  document["cycles"] = record.cycles;
  document["version"] = record.version;
  document["files"] = record.files;
  document["population"] = record.population;
  document["females"] = record.females;
  document["males"] = record.males;
  document["births"] = record.births;
  document["deaths"] = record.deaths;
  document["mean_energy"] = record.mean_energy;
  document["world_sha256"] = record.world_sha256;
  return document.dump(2) + "\n";
}

std::int32_t sweep_record_parse(const std::string& text, sweep_record& record,
                                std::string& problem) {
  // The last argument turns exceptions off, so malformed text comes back as a discarded value for
  // the next test to catch.
  json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) {
    problem = "run.json is not a JSON object";
    return -1;
  }
  sweep_record read;
  struct number_field {
    const char* key;
    std::uint64_t* value;
  };
  // Both are 32-bit fields in the record but are read in 64 bits first, so that 4294967296 is
  // refused below instead of becoming 0.
  std::uint64_t run = 0, seed = 0;
  const number_field numbers[] = {{"run", &run},
                                  {"seed", &seed},
                                  {"cycles", &read.cycles},
                                  {"population", &read.population},
                                  {"females", &read.females},
                                  {"males", &read.males},
                                  {"births", &read.births},
                                  {"deaths", &read.deaths},
                                  {"mean_energy", &read.mean_energy}};
  for (const number_field& field : numbers) {
    auto found = document.find(field.key);
    // Absent keys, negative numbers and fractions all end here; 5.0 is refused too, as it is not
    // stored as an integer.
    if (found == document.end() || !found->is_number_unsigned()) {
      problem = std::string("run.json has no whole number \"") + field.key + "\"";
      return -1;
    }
    *field.value = found->get<std::uint64_t>();
  }
  if (run > 0xffffffffu || seed > 0xffffffffu) {
    problem = "run.json has a run or seed beyond 32 bits";
    return -1;
  }
  read.run = static_cast<std::uint32_t>(run);
  read.seed = static_cast<std::uint32_t>(seed);
  // The two arrays run in parallel, so the order of the keys must match that of the fields.
  const char* const texts[] = {"script", "version", "world_sha256"};
  std::string* const text_values[] = {&read.script, &read.version, &read.world_sha256};
  for (int i = 0; i < 3; ++i) {
    auto found = document.find(texts[i]);
    if (found == document.end() || !found->is_string()) {
      problem = std::string("run.json has no text \"") + texts[i] + "\"";
      return -1;
    }
    *text_values[i] = found->get<std::string>();
  }
  auto files = document.find("files");
  if (files == document.end() || !files->is_array()) {
    problem = "run.json has no list \"files\"";
    return -1;
  }
  for (const json& file : *files) {
    if (!file.is_string()) {
      problem = "run.json lists a file that is not a name";
      return -1;
    }
    read.files.push_back(file.get<std::string>());
  }
  record = read;
  return 0;
}

// Goes through all rows once, keeping the latest value of each wanted column and adding up births
// and deaths on the way. Fields outside the summary are left alone.
std::int32_t sweep_record_from_stats(const std::string& csv, sweep_record& record,
                                     std::string& problem) {
  std::vector<std::string> lines;
  // A final newline puts start at the end of the text and so adds no empty line. A blank line in
  // the middle is kept, and its field count then fails against the header.
  for (std::size_t start = 0; start < csv.size();) {
    std::size_t end = csv.find('\n', start);
    if (end == std::string::npos) end = csv.size();
    lines.push_back(csv.substr(start, end - start));
    start = end + 1;
  }
  if (lines.size() < 2) {
    problem = "the statistics hold no row";
    return -1;
  }
  // Columns by name, so that a column added to the statistics moves nothing here.
  const std::vector<std::string> header = csv_split(lines[0]);
  // The positions in this list are used as indexes below: 0 to 3 are taken from the last row,
  // while 4 and 5 are summed.
  const char* const wanted[] = {"population",  "females", "males",
                                "mean_energy", "births",  "deaths"};
  std::size_t column[6];
  for (int i = 0; i < 6; ++i) {
    // The header's size is no valid index, so it marks a column not yet found.
    column[i] = header.size();
    for (std::size_t c = 0; c < header.size(); ++c) {
      if (header[c] == wanted[i]) column[i] = c;
    }
    if (column[i] == header.size()) {
      problem = std::string("the statistics have no column ") + wanted[i];
      return -1;
    }
  }
  std::uint64_t births = 0, deaths = 0;
  std::vector<std::uint64_t> last(6, 0);
  for (std::size_t l = 1; l < lines.size(); ++l) {
    const std::vector<std::string> fields = csv_split(lines[l]);
    if (fields.size() != header.size()) {
      problem = "statistics row " + std::to_string(l) + " has " + std::to_string(fields.size()) +
                " fields, not " + std::to_string(header.size());
      return -1;
    }
    for (int i = 0; i < 6; ++i) {
      if (!number_read(fields[column[i]], last[i])) {
        problem = "statistics row " + std::to_string(l) + " has " + wanted[i] + " " +
                  fields[column[i]] + ", not a whole number";
        return -1;
      }
    }
    // Rows with births of 3, 0 and 2 give 5 for the run, while the population is whatever the
    // third row says. `last` is overwritten by each row, so the sums must be taken inside the
    // loop.
    births += last[4];
    deaths += last[5];
  }
  record.population = last[0];
  record.females = last[1];
  record.males = last[2];
  record.mean_energy = last[3];
  record.births = births;
  record.deaths = deaths;
  return 0;
}

// The order of the names must match the order in which sweep_summary_row joins its values.
std::string sweep_summary_header() {
  return "run,seed,script,cycles,population,females,males,births,deaths,mean_energy,"
         "world_sha256,version\n";
}

// The script and version are free text and may need quoting; an empty hash leaves an empty field,
// so the columns after it keep their places.
std::string sweep_summary_row(const sweep_record& r) {
  return std::to_string(r.run) + "," + std::to_string(r.seed) + "," + csv_field(r.script) + "," +
         std::to_string(r.cycles) + "," + std::to_string(r.population) + "," +
         std::to_string(r.females) + "," + std::to_string(r.males) + "," +
         std::to_string(r.births) + "," + std::to_string(r.deaths) + "," +
         std::to_string(r.mean_energy) + "," + r.world_sha256 + "," + csv_field(r.version) + "\n";
}
