#include "cli/interrupt.h"

#include <signal.h>

#include <csignal>

namespace {

// Only the handler writes it; the run reads it between cycles.
volatile std::sig_atomic_t signal_caught = 0;
// Set around the reads before the run; read by the handler alone.
volatile std::sig_atomic_t end_at_once = 0;

extern "C" void interrupt_handle(int signal_number) {
  if (end_at_once != 0) {
    // signal() and raise() are safe in a handler; the default action ends the process
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  // The first signal decides; a second one while the outputs are written changes nothing.
  if (signal_caught == 0) signal_caught = signal_number;
}

}  // namespace

void interrupt_catch() {
  struct sigaction action = {};
  action.sa_handler = interrupt_handle;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void interrupt_at_once(bool on) {
  end_at_once = on ? 1 : 0;
}

int interrupt_signal() {
  return signal_caught;
}

int interrupt_status(int signal_number) {
  return 128 + signal_number;
}

const char* interrupt_name(int signal_number) {
  switch (signal_number) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}
