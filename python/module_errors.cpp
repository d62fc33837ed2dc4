#include "python/module_errors.h"

#include <cstdio>

namespace py = pybind11;

void engine_failure_register(py::module_& module) {
  py::register_exception<engine_failure>(module, "VeldmoorError", PyExc_RuntimeError);
}

std::string path_quote(const std::string& path) {
  std::string quoted = "'";
  for (unsigned char c : path) {
    if (c < 32 || c == 127) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      quoted += escape;
    } else {
      quoted += static_cast<char>(c);
    }
  }
  return quoted + "'";
}
