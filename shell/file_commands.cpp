#include "shell/file_commands.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_report.h"
#include "files/world_file.h"
#include "io/disk_file.h"
#include "io/file_target.h"
#include "shell/platform.h"
#include "shell/shell_state.h"
#include "world/world_script.h"

namespace {

const file_dialog_request open_dialog = {
    dialog_kind::open, "Veldmoor File Open...", "All Files (*.*)", "*.*", nullptr, true, false};

const file_dialog_request save_dialog = {dialog_kind::save,
                                      "Veldmoor File Save...",
                                      "Veldmoor Files (*.vld)",
                                      "*.VLD",
                                      vld_name_complete,
                                      false,
                                      true};

void file_error(const char* text, const char* path, const disk_problem* problem) {
  std::string detail = path;
  if (problem != nullptr) detail += ": " + disk_problem_text(*problem);
  platform_message_box(text, file_error_caption, detail.c_str(), message_icon::none);
}

// The fixed text for a failed read, by what failed. A folder opens for reading and fails in
// the read.
const char* read_problem_text(const disk_problem& problem) {
  if (std::strcmp(problem.action, "cannot open") == 0) return text_invalid_handle;
  return text_no_read;
}

// A folder, or a descriptor open only for reading, cannot be opened for writing at all: the
// same failure as a missing or forbidden folder, not a failed transfer.
bool problem_is_not_writable(const disk_problem& problem) {
  return problem.error_number == EISDIR || problem.error_number == EBADF;
}

// The fixed text for a failed save, by what failed.
const char* write_problem_text(const disk_problem& problem) {
  if (std::strcmp(problem.action, "cannot open") == 0 ||
      std::strcmp(problem.action, "cannot create") == 0 || problem_is_not_writable(problem)) {
    return text_invalid_handle;
  }
  return text_no_write;
}

std::int32_t loader_run(shell_state& shell, file_kind kind, std::uint8_t* bytes,
                        std::uint32_t length) {
  switch (kind) {
    case file_kind::world:
      return world_load_text(shell.sim.w, bytes, length);
    case file_kind::script:
      return script_load(shell.sim, bytes, length);
  }
  return -1;
}

}  // namespace

const char* path_file_name(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

std::int32_t vld_name_complete(char* path, std::size_t capacity) {
  const char* name = path_file_name(path);
  std::size_t n = std::strlen(name);
  if (n >= 4 && name[n - 4] == '.') return 0;
  std::size_t length = std::strlen(path);
  std::size_t limit = capacity < path_capacity ? capacity - 1 : path_limit;
  if (length + 4 > limit) return -1;
  std::memcpy(path + length, ".vld", 5);
  return 0;
}

std::uint8_t file_open(shell_state& shell, file_kind kind) {
  char path[path_capacity] = {};
  if (platform_file_dialog(open_dialog, path, sizeof path) != dialog_outcome::chosen) return 0;

  std::vector<std::uint8_t> bytes;
  disk_problem problem{};
  // A named pipe or a device would hold the program in the open or the read until some other
  // program writes to it or without end; only files (and folders, which fail in the read) go on.
  struct stat status;
  if (stat(path, &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
    problem = {"cannot open: not a regular file", 0};
    file_error(text_invalid_handle, path, &problem);
    return 0;
  }
  if (disk_file_read(path, file_read_limit, bytes, problem) != 0) {
    file_error(read_problem_text(problem), path, &problem);
    return 0;
  }
  // An empty file still hands the loader a valid address, with a length of 0.
  std::uint8_t empty = 0;
  std::uint8_t* start = bytes.empty() ? &empty : bytes.data();
  std::uint8_t errors_before = shell.sim.w.report.errors.error_count;
  std::int32_t result = loader_run(shell, kind, start, static_cast<std::uint32_t>(bytes.size()));
  if (result == -1) {
    // The loader's own words, when it had any, say what was wrong with the file.
    const error_list& errors = shell.sim.w.report.errors;
    std::string detail = path;
    if (errors.error_count > errors_before) {
      detail += std::string("\n") + errors.slots[errors.error_count - 1];
    }
    platform_message_box(text_processing_failed, file_error_caption, detail.c_str(),
                         message_icon::none);
  }

  if (kind == file_kind::world) {
    title_set(shell, path_file_name(path));
    if (result == 0) std::memcpy(shell.current_path, path, sizeof path);
  }
  return result == 0 ? 1 : 0;
}

std::uint8_t file_save(shell_state& shell) {
  text_output text = world_save_text(shell.sim.w);
  std::uint8_t saved = 0;
  if (shell.current_path[0] == '\0') {
    file_error(text_invalid_handle, "(no file chosen)", nullptr);
  } else if (text.bytes == nullptr) {
    file_error(text_no_write, shell.current_path, nullptr);
  } else {
    disk_problem problem{};
    // A world goes into a file: a named pipe or a device would hold the program in the open
    // until some other program reads, and keeps nothing that could be opened again.
    file_target target{};
    if (file_target_resolve(shell.current_path, target, problem) == 0 &&
        target.kind != file_target_kind::file) {
      problem = {"cannot open: not a regular file", 0};
      file_error(text_invalid_handle, shell.current_path, &problem);
    } else if (disk_file_write(shell.current_path, text.bytes, text.length, problem) != 0) {
      file_error(write_problem_text(problem), shell.current_path, &problem);
    } else {
      saved = 1;
    }
  }
  text_output_free(text);
  return saved;
}

std::uint8_t file_save_as(shell_state& shell) {
  char path[path_capacity] = {};
  dialog_outcome outcome = platform_file_dialog(save_dialog, path, sizeof path);
  if (outcome == dialog_outcome::failed) file_error(text_no_save, "(save dialog)", nullptr);
  if (outcome != dialog_outcome::chosen) return 0;
  if (vld_name_complete(path, sizeof path) != 0) {
    file_error(text_no_save, path, nullptr);
    return 0;
  }
  char previous[path_capacity];
  std::memcpy(previous, shell.current_path, sizeof previous);
  std::memcpy(shell.current_path, path, sizeof path);
  if (file_save(shell) == 0) {
    // Save must not be enabled for, nor the title name, a file that was never written.
    std::memcpy(shell.current_path, previous, sizeof previous);
    return 0;
  }
  title_set(shell, path_file_name(shell.current_path));
  return 1;
}
