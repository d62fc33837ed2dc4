// The runner's exit statuses; scripts that call it rely on these numbers.
#pragma once

enum exit_status : int {
  exit_done = 0,
  exit_failed = 1,          // the world could not be created (no memory for the block)
  exit_bad_arguments = 2,   // also a bench asking for more beings than the world holds
  exit_world_refused = 3,   // --load: unreadable, or not a world this program reads
  exit_script_refused = 4,  // --script: unreadable, or a text that does not compile
  exit_output_failed = 5,   // at least one output file could not be written
  exit_runs_failed = 6,     // sweep: at least one run failed (the others were made)
};
