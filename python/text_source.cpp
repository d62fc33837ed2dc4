/*
 * Turns a Python argument into bytes and a label for messages. text_source_read sorts it by type:
 * bytes, bytearrays and strings holding a brace are copied, while paths go through file_read,
 * which gives the GIL up during the read.
 */
#include "python/text_source.h"

#include "io/disk_file.h"
#include "io/path_quote.h"
#include "python/module_errors.h"

namespace py = pybind11;

namespace {

text_source file_read(const std::string& path, std::size_t limit) {
  text_source source;
  source.label = path_quote(path);
  disk_problem problem;
  std::int32_t result;
  {
    py::gil_scoped_release release;
    // Only C++ data is touched here; the GIL is back before the throw.
    result = disk_file_read(path.c_str(), limit, source.bytes, problem);
  }
  if (result != 0) throw engine_failure(source.label + ": " + disk_problem_text(problem));
  return source;
}

}  // namespace

std::string path_from(const py::object& path) {
  if (py::isinstance<py::str>(path) || py::hasattr(path, "__fspath__")) {
    py::object name = py::module_::import("os").attr("fspath")(path);
    // fspath may also return bytes, which fall through to the TypeError.
    if (py::isinstance<py::str>(name)) return name.cast<std::string>();
  }
  throw py::type_error("a path must be a str or an os.PathLike naming a file");
}

text_source text_source_read(const py::object& source, std::size_t limit) {
  if (py::isinstance<py::bytes>(source) || py::isinstance<py::bytearray>(source)) {
    std::string text = py::isinstance<py::bytes>(source) ? source.cast<std::string>()
                                                         : std::string(py::bytearray(source));
    if (text.size() > limit) throw engine_failure("the text is too long for a world or a script");
    return text_source{std::vector<std::uint8_t>(text.begin(), text.end()), "the text"};
  }
  if (py::isinstance<py::str>(source)) {
    std::string text = source.cast<std::string>();
    // A file whose path holds a brace must be given as a pathlib.Path, or its name is taken for
    // the text.
    if (text.find('{') != std::string::npos) {
      if (text.size() > limit) throw engine_failure("the text is too long for a world or a script");
      return text_source{std::vector<std::uint8_t>(text.begin(), text.end()), "the text"};
    }
    return file_read(text, limit);
  }
  if (py::hasattr(source, "__fspath__")) return file_read(path_from(source), limit);
  throw py::type_error("expected the text (str or bytes) or a path (str or os.PathLike)");
}
