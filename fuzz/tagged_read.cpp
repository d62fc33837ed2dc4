// Arbitrary bytes through the tagged reader alone: stripping, then reading section after
// section until the text ends or a fault stops it.
#include <cstdio>
#include <cstdlib>

#include "fuzz/tagged_read_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tagged_read_outcome outcome = tagged_read_check(data, size);
  if (outcome != read_well) {
    std::fprintf(stderr, "tagged_read: %s\n", tagged_read_outcome_name(outcome));
    std::abort();
  }
  return 0;
}
