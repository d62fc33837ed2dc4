#include "core/run_log.h"

#include <cstdio>
#include <ctime>

namespace {

constexpr int name_limit = 80;

struct run_log_state {
  std::FILE* file = nullptr;
  char name[name_limit + 1] = {};
  std::int32_t depth = 0;
  const char* names = nullptr;
};

run_log_state log_state;

}  // namespace

void run_log_switch(std::int32_t mode) {
  if (log_state.file != nullptr) {
    std::fclose(log_state.file);
    log_state.file = nullptr;
  }
  if (mode != 1) return;
  std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  if (std::strftime(log_state.name, sizeof log_state.name, "as_run_%y%m%d%H%M%S.txt", &local) == 0)
    return;
  log_state.file = std::fopen(log_state.name, "w");
}

bool run_log_is_open() {
  return log_state.file != nullptr;
}

const char* run_log_file_name() {
  return log_state.name;
}

void run_log_text(const char* text) {
  if (log_state.file == nullptr || text == nullptr) return;
  std::fputs(text, log_state.file);
}

void run_log_number(std::int32_t number) {
  if (log_state.file == nullptr) return;
  std::fprintf(log_state.file, "%d", static_cast<int>(number));
}

void run_log_newline() {
  if (log_state.file == nullptr) return;
  std::fputc('\n', log_state.file);
  for (std::int32_t level = 0; level < log_state.depth; ++level) std::fputs("  ", log_state.file);
}

void run_log_indent(std::int32_t change) {
  if (log_state.file == nullptr) return;
  log_state.depth = static_cast<std::int32_t>(static_cast<std::uint32_t>(log_state.depth) +
                                              static_cast<std::uint32_t>(change));
}

std::int32_t run_log_depth() {
  return log_state.depth;
}

void run_log_register_names(const char* names) {
  log_state.names = names;
}

const char* run_log_name(std::int32_t number) {
  if (log_state.file == nullptr || log_state.names == nullptr) return nullptr;
  if (number < 0 || number > 255) return nullptr;
  return log_state.names + number * 32;
}
