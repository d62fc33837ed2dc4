/*
 * Connects a run_log_file to the callbacks of a log sink, with the record's address travelling as
 * the context; one record holds one open file, so opening a log first closes the previous one.
 */
#include "io/run_log_file.h"

namespace {

bool file_open(void* context, const char* name) {
  run_log_file& target = *static_cast<run_log_file*>(context);
  run_log_file_close(target);
  if (!target.fixed_path.empty()) {
    target.path = target.fixed_path;
  } else if (!target.folder.empty()) {
    target.path = target.folder + "/" + name;
  } else {
    target.path = name;
  }
  // Mode "w" empties an existing file, so under fixed_path each log replaces the last.
  target.file = std::fopen(target.path.c_str(), "w");
  return target.file != nullptr;
}

void file_write(void* context, const char* text, std::size_t length) {
  run_log_file& target = *static_cast<run_log_file*>(context);
  if (target.file != nullptr) std::fwrite(text, 1, length, target.file);
}

void file_close(void* context) {
  run_log_file_close(*static_cast<run_log_file*>(context));
}

}  // namespace

run_log_sink run_log_file_sink(run_log_file& file) {
  return {&file, file_open, file_write, file_close};
}

void run_log_file_close(run_log_file& file) {
  if (file.file == nullptr) return;
  std::fclose(file.file);
  // Null marks the file closed: later writes are dropped and a second close returns early.
  file.file = nullptr;
}
