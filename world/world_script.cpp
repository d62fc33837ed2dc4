/*
 * Checks a script's text, strips it in the caller's own buffer and installs the result.
 */
#include "world/world_script.h"

#include "files/text_reader.h"
#include "script/script_binding.h"

std::int32_t script_load(simulation& sim, std::uint8_t* text, std::uint32_t length) {
  diagnostics& report = sim.w.report;
  if (text == nullptr) return report_error(report, "No file allocated *");
  if (length == 0) return report_error(report, "No file presented");
  text_reader reader = {length, 0, text};
  text_strip(reader);
  // The reader's size is passed, not length, since stripping can shorten the text.
  return script_install(sim.engine.loaded_script, report, text, reader.size);
}
