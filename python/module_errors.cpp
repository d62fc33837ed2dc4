/*
 * Creates the exception under RuntimeError, so handlers for RuntimeError catch it too.
 */
#include "python/module_errors.h"

namespace py = pybind11;

void engine_failure_register(py::module_& module) {
  py::register_exception<engine_failure>(module, "VeldmoorError", PyExc_RuntimeError);
}
