// Interrupts of a run: SIGINT and SIGTERM only raise a flag, so the cycle under way finishes
// and the run ends as if its last cycle were reached, writing its outputs whole.
// The flag is the program's own state, written by the handler alone.
#pragma once

// Installs the handlers for SIGINT and SIGTERM (interrupted system calls restart).
void interrupt_catch();

// While on, SIGINT and SIGTERM end the program at once, as they would uncaught: for the reads
// before the run (the --load and --script files), which a pipe without a writer makes wait for
// ever and which the restarting handlers could not break. Nothing has been written then.
void interrupt_at_once(bool on);

// The signal that asked the run to stop, or 0 while none has.
int interrupt_signal();

// The exit status for an interrupt: 128 + the signal number (130 for SIGINT, 143 for SIGTERM).
int interrupt_status(int signal_number);

// "SIGINT", "SIGTERM".
const char* interrupt_name(int signal_number);
