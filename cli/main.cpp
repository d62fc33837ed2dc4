// veldmoor-cli: the headless runner. Runs worlds without a window and writes what they became.
#include <csignal>

#include "cli/arguments.h"
#include "cli/bench_command.h"
#include "cli/run_command.h"
#include "cli/sweep_command.h"

int main(int argc, char** argv) {
  // Past the file-size limit a write should fail with EFBIG and be reported like any failed
  // output; by default the signal would end the runner mid-write instead.
  std::signal(SIGXFSZ, SIG_IGN);
  cli_arguments parsed;
  int status = cli_arguments_parse(argc, argv, parsed);
  if (status >= 0) return status;
  if (parsed.command == command_kind::bench) return bench_command(parsed.bench);
  if (parsed.command == command_kind::sweep) return sweep_command(parsed.sweep);
  return run_command(parsed.run);
}
