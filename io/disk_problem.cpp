/*
 * Fills in and words failure records; the system's message is appended only for a nonzero error
 * number, so "is too large" stands alone.
 */
#include "io/disk_problem.h"

#include <cstring>

std::int32_t disk_problem_set(disk_problem& problem, const char* action, int error_number) {
  problem.action = action;
  problem.error_number = error_number;
  return -1;
}

std::string disk_problem_text(const disk_problem& problem) {
  std::string text = problem.action == nullptr ? "no problem" : problem.action;
  if (problem.error_number != 0) {
    text += ": ";
    text += std::strerror(problem.error_number);
  }
  return text;
}
