/*
 * Reads a script file whole, hands its bytes to the loader and turns a refusal into one message.
 */
#include "cli/script_file.h"

#include <vector>

#include "cli/engine_errors.h"
#include "cli/file_read.h"
#include "cli/messages.h"
#include "io/path_quote.h"
#include "world/world_script.h"

std::int32_t script_load_file(simulation& sim, const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (file_read_or_say(path, script_file_limit, bytes) != 0) return -1;
  // An empty vector may have no storage; the loader tells "no bytes" from "no length".
  std::uint8_t none = 0;
  std::uint8_t* start = bytes.empty() ? &none : bytes.data();
  // The limit of 16 << 20 = 16777216 bytes is well within the loader's 32-bit length.
  if (script_load(sim, start, static_cast<std::uint32_t>(bytes.size())) != 0) {
    // A refusal without reasons is put down to lack of memory.
    const std::string reasons = engine_errors_take(sim.w.report);
    message_print(path_quote(path) + ": the script was refused: " +
                  (reasons.empty() ? "there was no memory to compile it" : reasons));
    return -1;
  }
  return 0;
}
