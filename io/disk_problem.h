// What went wrong on the disk: the record every disk routine of io/ fills on failure, and its
// words. The caller words the message and names the file.
#pragma once

#include <cstdint>
#include <string>

struct disk_problem {
  const char* action;  // a fixed text such as "cannot open"; none after success
  int error_number;    // errno of the failed call, 0 when the failure is not a system error
};

// Fills in the problem; always -1, so a routine can return it as its failure.
std::int32_t disk_problem_set(disk_problem& problem, const char* action, int error_number);

// The problem in words, e.g. "cannot open: No such file or directory".
std::string disk_problem_text(const disk_problem& problem);
