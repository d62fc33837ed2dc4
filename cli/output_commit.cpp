/*
 * Checks the output paths before a run and writes the outputs after it. outputs_write works in two
 * phases: it composes and stages every output, and commits only when all of that succeeded, so a
 * failure while composing or staging replaces no file. output_write_alone handles a single output
 * without those phases. Each failure is printed where it occurs, with the path and its option.
 */
#include "cli/output_commit.h"

#include <filesystem>

#include "cli/exit_status.h"
#include "cli/messages.h"
#include "io/disk_file.h"
#include "io/file_replace.h"
#include "io/file_target.h"
#include "io/path_quote.h"

namespace {

void problem_print(const run_output& output, const std::string& text) {
  message_print(path_quote(output.path) + " (" + output.option + "): " + text);
}

}  // namespace

// Carries on after a problem so that one call reports them all. An unresolved path outweighs a
// clash: exit_output_failed replaces exit_bad_arguments, but not the other way round.
int outputs_check(const std::vector<run_output>& outputs) {
  int status = exit_done;
  std::vector<std::filesystem::path> files(outputs.size());
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    file_target target;
    disk_problem problem;
    if (file_target_resolve(outputs[k].path.c_str(), target, problem) != 0) {
      problem_print(outputs[k], disk_problem_text(problem) + "; the run was not started");
      status = exit_output_failed;
      continue;
    }
    // Other kinds of target keep an empty entry in `files`, so two outputs may share one without
    // counting as a clash.
    if (target.kind != file_target_kind::file) continue;
    // Names that differ may still lead to one file through links; the later would win.
    std::error_code ignored;
    // Works for a file that does not exist yet; on an error the path comes back empty and the
    // comparison skips it.
    files[k] = std::filesystem::weakly_canonical(target.path, ignored);
    for (std::size_t i = 0; i < k; ++i) {
      if (!files[i].empty() && files[i] == files[k]) {
        message_print(std::string(outputs[i].option) + " " + path_quote(outputs[i].path) + " and " +
                      outputs[k].option + " " + path_quote(outputs[k].path) +
                      " lead to the same file " + path_quote(files[k].string()) +
                      "; give each output its own file");
        if (status == exit_done) status = exit_bad_arguments;
      }
    }
  }
  return status;
}

int outputs_write(const std::vector<run_output>& outputs, const run_output_source& source,
                  std::vector<std::string>& written) {
  written.clear();
  // Stage everything, noting every failure so that one run tells of all of them.
  std::vector<file_replace> staged(outputs.size());
  bool failed = false;
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    std::vector<std::uint8_t> bytes;
    std::string failure;
    if (outputs[k].compose(source, bytes, failure) != 0) {
      problem_print(outputs[k], failure);
      failed = true;
      continue;
    }
    disk_problem problem;
    if (file_replace_stage(staged[k], outputs[k].path.c_str(), bytes.data(), bytes.size(),
                           problem) != 0) {
      problem_print(outputs[k], disk_problem_text(problem));
      failed = true;
    }
  }
  if (failed) {
    // Every slot is passed, including those whose output was never staged.
    for (file_replace& replace : staged) file_replace_abandon(replace);
    // With a single output, the failure already printed says enough.
    if (outputs.size() > 1)
      message_print("no output was written; the files already there are as they were");
    return exit_output_failed;
  }

  // Files first, each in one rename; then the streams, which cannot be taken back.
  for (bool streams : {false, true}) {
    for (std::size_t k = 0; k < outputs.size(); ++k) {
      if (file_replace_is_stream(staged[k]) != streams) continue;
      disk_problem problem;
      if (file_replace_commit(staged[k], problem) != 0) {
        problem_print(outputs[k], disk_problem_text(problem));
        failed = true;
        // The first failed commit ends both loops; files renamed before it stay replaced, and the
        // message below lists them.
        break;
      }
      // Filled in commit order, not the order of `outputs`: a stream listed before a file comes
      // after it here.
      written.push_back(outputs[k].path);
    }
    if (failed) break;
  }
  if (failed) {
    for (file_replace& replace : staged) file_replace_abandon(replace);
    std::string done;
    for (const std::string& path : written) done += (done.empty() ? "" : ", ") + path_quote(path);
    message_print("the outputs were not all written" + (done.empty()
                                                            ? std::string("; none was replaced")
                                                            : "; already replaced: " + done));
    return exit_output_failed;
  }
  return exit_done;
}

// Writes directly, without staging, and returns -1 on failure instead of an exit status, leaving
// the caller to decide what that means for the command.
std::int32_t output_write_alone(const run_output& output, const run_output_source& source) {
  std::vector<std::uint8_t> bytes;
  std::string failure;
  if (output.compose(source, bytes, failure) != 0) {
    problem_print(output, failure);
    return -1;
  }
  disk_problem problem;
  if (disk_file_write(output.path.c_str(), bytes.data(), bytes.size(), problem) != 0) {
    problem_print(output, disk_problem_text(problem));
    return -1;
  }
  return 0;
}
