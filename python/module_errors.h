// The module's one exception class, veldmoor.VeldmoorError (a RuntimeError): every failure
// the engine reports, and every file that cannot be read or written, raises it with the
// engine's own message text. Bad arguments raise ValueError or TypeError instead.
#pragma once

#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>

// Thrown inside the module; pybind11 turns it into VeldmoorError.
struct engine_failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Adds VeldmoorError to the module and maps engine_failure onto it.
void engine_failure_register(pybind11::module_& module);
