// How many threads a program gives the brain pass: the --threads option when given, else the
// VELDMOOR_THREADS environment variable when set, else the program's default.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* thread_count_variable = "VELDMOOR_THREADS";
constexpr std::uint32_t thread_count_most = 64;

// The count to use. `option` is 0 when not given; `environment` is the variable's text or none.
// A variable that is not a whole number from 1 to 64 is not used, and `warning` says why (it
// is empty otherwise).
std::uint32_t thread_count_choose(std::uint32_t option, const char* environment,
                                  std::uint32_t fallback, std::string& warning);
