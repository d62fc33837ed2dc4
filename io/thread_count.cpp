/*
 * Picks a thread count by precedence, falling back with a warning when the environment text is not
 * entirely a number in range.
 */
#include "io/thread_count.h"

#include <charconv>
#include <cstring>

std::uint32_t thread_count_choose(std::uint32_t option, const char* environment,
                                  std::uint32_t fallback, std::string& warning) {
  warning.clear();
  if (option != 0) return option;
  if (environment == nullptr) return fallback;
  const char* end = environment + std::strlen(environment);
  std::uint32_t value = 0;
  const auto [stop, failure] = std::from_chars(environment, end, value);
  // from_chars stops at the first non-digit, so "8x" is caught by stop != end, while a number too
  // large for 32 bits sets failure.
  if (environment == end || *environment < '0' || *environment > '9' || failure != std::errc() ||
      stop != end || value < 1 || value > thread_count_most) {
    warning = std::string(thread_count_variable) + "=\"" + environment +
              "\" is not a whole number from 1 to " + std::to_string(thread_count_most) +
              "; using " + std::to_string(fallback) + " threads";
    return fallback;
  }
  return value;
}
