// The Python module `veldmoor`: worlds as objects, their state as NumPy arrays.
//   - One veldmoor.World owns one engine world. Its lock lets one thread at a time inside; a
//     thread waits for it without the GIL, and step/run give the GIL up while cycling, so
//     worlds in several threads run side by side.
//   - A run stops at the end of the cycle in which the engine reported an error and raises it;
//     the world stays whole and may run on.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <Python.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "beings/brain_workers.h"
#include "io/disk_file.h"
#include "io/path_quote.h"
#include "io/thread_count.h"
#include "land/landscape.h"
#include "land/world_clock.h"
#include "python/module_errors.h"
#include "python/text_source.h"
#include "python/world_arrays.h"
#include "python/world_handle.h"
#include "python/world_views.h"
#include "world/world_stats.h"

namespace py = pybind11;

namespace {

// A saved world holds a few hundred bytes a being, a script a few pages; anything near this
// size is something else.
constexpr std::size_t source_limit = 64u << 20;

// How often a long run looks for a pending Ctrl-C, in cycles.
constexpr std::uint64_t signal_check_cycles = 2048;

// The destructor closes the handle without taking the lock: Python destroys the object only when
// no reference is left, and a call in progress holds one. After close() or a refused load the
// handle is closed here a second time, so world_handle_close has to accept a handle that is
// already closed.
struct py_world {
  world_handle handle;
  std::mutex lock;
  ~py_world() { world_handle_close(handle); }
};

// Holds the world for one call. Waits without the GIL, so that a run in another thread, which
// needs the GIL now and then, can finish.
std::unique_lock<std::mutex> world_hold(py_world& pw) {
  // The first try costs nothing when the world is free and keeps the GIL. Blocking on the lock
  // with the GIL held would deadlock with a run in another thread that waits for the GIL to look
  // for signals.
  std::unique_lock<std::mutex> hold(pw.lock, std::try_to_lock);
  if (!hold.owns_lock()) {
    // The GIL comes back at the closing brace, when the lock is already held. That order is sound
    // as long as no thread blocks on the lock while it has the GIL, so new callers have to take
    // the lock the same way.
    py::gil_scoped_release release;
    hold.lock();
  }
  // Tested only under the lock, because another thread may have closed the world while this one
  // waited. The throw gives the lock back through hold's destructor.
  if (!pw.handle.open) throw engine_failure("the world is closed");
  // The lock moves to the caller and lasts as long as the caller's variable; a result that is
  // dropped would unlock the world at once.
  return hold;
}

// Runs the object's own __repr__, so the GIL must be held, and an exception raised there takes the
// place of the message being built.
std::string object_repr(const py::handle& value) {
  return py::repr(value).cast<std::string>();
}

// A whole number as the index protocol gives it (int, numpy integers; not float, not bool),
// within 0..limit.
std::uint64_t count_from(const py::object& value, const char* what, std::uint64_t limit) {
  // Python's bool is a subclass of int, so the index protocol would turn True into 1; it has to be
  // refused before the conversion.
  if (py::isinstance<py::bool_>(value)) {
    throw py::type_error(std::string(what) + " must be an int, not a bool");
  }
  PyObject* index = PyNumber_Index(value.ptr());
  if (index == nullptr) {
    // The failed conversion leaves a Python error set. It is cleared because the TypeError thrown
    // next, which names the argument, replaces it.
    PyErr_Clear();
    throw py::type_error(std::string(what) + " must be an int, not " +
                         object_repr(py::type::handle_of(value)));
  }
  // PyNumber_Index returns a new reference; stealing it hands the release to `number`, also when
  // one of the checks below throws.
  py::object number = py::reinterpret_steal<py::object>(index);
  int overflow = 0;
  long long v = PyLong_AsLongLongAndOverflow(number.ptr(), &overflow);
  // On overflow v is -1 whichever way the number went, so the sign of `overflow` has to be looked
  // at before v. A number too low for a long long gives overflow -1 and gets the same message as
  // -5.
  if (overflow < 0 || (overflow == 0 && v < 0)) {
    throw py::value_error(std::string(what) + " must not be negative, not " + object_repr(number));
  }
  if (overflow > 0 || static_cast<unsigned long long>(v) > limit) {
    throw py::value_error(std::string(what) + " must be at most " + std::to_string(limit) +
                          ", not " + object_repr(number));
  }
  return static_cast<std::uint64_t>(v);
}

// A given seed is checked rather than cut to 32 bits: 4294967296 raises ValueError instead of
// quietly making the world of seed 0.
std::uint32_t seed_from(const py::object& seed) {
  if (seed.is_none()) {
    // Not the clock: worlds made one after the other must not share a seed.
    std::random_device device;
    return static_cast<std::uint32_t>(device());
  }
  return static_cast<std::uint32_t>(count_from(seed, "seed", 0xffffffffu));
}

// The brain pass's threads: as given, else VELDMOOR_THREADS, else min(processor threads, 8),
// as the runner chooses them. Worlds in several Python threads may want threads=1 each.
std::uint32_t threads_from(const py::object& threads) {
  if (!threads.is_none()) {
    const std::uint64_t count = count_from(threads, "threads", thread_count_most);
    // count_from accepts 0, so the lower bound needs a test of its own.
    if (count == 0) throw py::value_error("threads must be at least 1, not 0");
    return static_cast<std::uint32_t>(count);
  }
  std::string warning;
  const std::uint32_t count =
      thread_count_choose(0, std::getenv(thread_count_variable), brain_threads_default(), warning);
  // PyErr_WarnEx returns nonzero when the caller's warning filters turn the warning into an
  // exception. That exception is then set and must be passed on, or Python would see a result and
  // an error together.
  if (!warning.empty() && PyErr_WarnEx(PyExc_RuntimeWarning, warning.c_str(), 1) != 0) {
    throw py::error_already_set();
  }
  return count;
}

// Needs no lock while the GIL is away, since no other thread can know of the world before it is
// returned. When opening fails, the throw destroys pw, which closes the handle that did not open.
std::unique_ptr<py_world> world_make(std::uint32_t seed, std::uint32_t threads) {
  auto pw = std::make_unique<py_world>();
  std::int32_t result;
  {
    py::gil_scoped_release release;
    result = world_handle_open(pw->handle, seed, threads);
  }
  if (result != 0) throw engine_failure("cannot obtain the memory for a world");
  return pw;
}

std::unique_ptr<py_world> world_load(const py::object& source, const py::object& threads) {
  // Threads are settled first, so a bad argument raises before a file is read or the memory for a
  // world is taken.
  const std::uint32_t thread_count = threads_from(threads);
  text_source text = text_source_read(source, source_limit);
  // Opened as the runner opens a saved world: on a world of seed 0, which the file replaces.
  std::unique_ptr<py_world> pw = world_make(0, thread_count);
  std::string reasons;
  // The load works on a complete world, so a refusal leaves one to dispose of. It is closed before
  // the throw and never reaches Python; the caller sees the source's label followed by the
  // engine's reasons.
  if (world_handle_load_text(pw->handle, text.bytes, reasons) != 0) {
    world_handle_close(pw->handle);
    throw engine_failure(text.label + ": the world file was refused: " + reasons);
  }
  return pw;
}

void world_load_script(py_world& pw, const py::object& source, const py::object& trace) {
  std::string trace_path;
  if (!trace.is_none()) trace_path = path_from(trace);
  // The text is read before the world is held, so a slow disk does not keep other threads out of
  // the world, and an unreadable file leaves the script already loaded in place.
  text_source text = text_source_read(source, source_limit);
  std::unique_lock<std::mutex> hold = world_hold(pw);
  std::string reasons;
  // A null pointer stands for no trace; an empty string would still be a path. trace_path is
  // declared at the top of the function so that the pointer stays valid for the whole call.
  if (world_handle_load_script(pw.handle, text.bytes, trace.is_none() ? nullptr : &trace_path,
                               reasons) != 0) {
    throw engine_failure(text.label + ": the script was refused: " + reasons);
  }
}

void world_close(py_world& pw) {
  // Repeats the waiting of world_hold instead of calling it, because world_hold throws on a closed
  // world and closing twice must be allowed: a with block calls this again after an explicit
  // close(). A run in another thread is waited for, not cut short.
  std::unique_lock<std::mutex> hold(pw.lock, std::try_to_lock);
  if (!hold.owns_lock()) {
    py::gil_scoped_release release;
    hold.lock();
  }
  world_handle_close(pw.handle);
}

// Turns the rows into one array per statistic, the form both results share. It creates Python
// objects throughout, so the GIL must be held. An empty `rows` would give columns of length 0.
py::object rows_frame(const std::vector<world_stats>& rows) {
  std::vector<std::vector<std::int64_t>> columns(world_stats_column_count,
                                                 std::vector<std::int64_t>(rows.size()));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::uint64_t values[world_stats_column_count];
    world_stats_values(rows[r], values);
    for (std::size_t c = 0; c < world_stats_column_count; ++c) {
      columns[c][r] = static_cast<std::int64_t>(values[c]);
    }
  }
  py::dict data;
  py::list names;
  for (std::size_t c = 0; c < world_stats_column_count; ++c) {
    py::array_t<std::int64_t> column(static_cast<py::ssize_t>(rows.size()));
    std::copy(columns[c].begin(), columns[c].end(), column.mutable_data());
    data[world_stats_columns[c]] = column;
    // The list fixes the column order of the DataFrame and is built in step with `data`, so the
    // two hold the same names.
    names.append(world_stats_columns[c]);
  }
  py::object pandas;
  try {
    pandas = py::module_::import("pandas");
  } catch (py::error_already_set& e) {
    // Only a failed import selects the dict; ModuleNotFoundError is a kind of ImportError and
    // matches. Any other exception, such as a KeyboardInterrupt during the import, goes on to the
    // caller.
    if (!e.matches(PyExc_ImportError)) throw;
    return data;  // no pandas: the columns as a dict of arrays, in the same order
  }
  return pandas.attr("DataFrame")(data, py::arg("columns") = names);
}

// Runs `cycles` cycles; with every > 0 collects a statistics row at the start, at each cycle
// count divisible by every and at the end.
py::object world_run(py_world& pw, std::uint64_t cycles, std::uint64_t every) {
  // Held to the end of the function, across every cycle, so no other call can see or change the
  // world between two steps.
  std::unique_lock<std::mutex> hold = world_hold(pw);
  world_handle& h = pw.handle;
  const simulation& sim = world_handle_simulation(h);
  std::vector<world_stats> rows;
  world_stats_counter counter{};
  // Sets the starting point for the counts of births and deaths before the first row is taken; the
  // same counter then goes to each later row, which is what makes those counts run from row to
  // row.
  world_stats_counter_start(counter, sim);
  if (every != 0) rows.push_back(world_stats_take(sim, h.seed, h.cycles, counter));

  bool interrupted = false;
  std::string failure;
  {
    py::gil_scoped_release release;
    // No Python object may be touched in this loop except where the GIL is taken back: rows and
    // failure are plain C++ data. Counting from 1 puts the first signal check after 2048 whole
    // cycles.
    for (std::uint64_t done = 1; done <= cycles; ++done) {
      world_handle_step(h);
      // The test uses the world's own cycle count, not the length of this run. From cycle 100 with
      // every = 60, a run of 150 gives rows at 100, 120, 180, 240 and 250: the first and last are
      // the start and the end.
      if (every != 0 && h.cycles % every == 0) {
        rows.push_back(world_stats_take(sim, h.seed, h.cycles, counter));
      }
      // Asked after each step, so the message names the cycle that reported the error. The rows
      // collected up to then are dropped, since the failure is raised instead of returning them.
      if (world_handle_errors_new(h)) {
        failure = "cycle " + std::to_string(h.cycles) + ": " + world_handle_errors_take(h);
        break;
      }
      // A run of 5000 cycles looks at cycles 2048 and 4096; one shorter than 2048 never looks.
      // Python runs signal handlers in its main thread only, so a run in another thread is not
      // interrupted here.
      if (done % signal_check_cycles == 0) {
        py::gil_scoped_acquire acquire;
        if (PyErr_CheckSignals() != 0) {
          // The exception raised by the handler stays set in this thread. It is thrown after the
          // block, once the GIL is back for good.
          interrupted = true;
          break;
        }
      }
    }
  }
  // Thrown outside the released block because error_already_set fetches the pending Python error,
  // which needs the GIL.
  if (interrupted) throw py::error_already_set();
  if (!failure.empty()) throw engine_failure(failure);
  if (every == 0) return py::none();
  // rows cannot be empty here, as a nonzero `every` put in the starting row. The test avoids a
  // second row when the run ends on a multiple of `every`, and leaves a run of 0 cycles with its
  // one starting row.
  if (rows.back().cycle != h.cycles) {
    rows.push_back(world_stats_take(sim, h.seed, h.cycles, counter));
  }
  return rows_frame(rows);
}

std::string world_text(py_world& pw, bool (*compose)(world_handle&, std::string&, std::string&),
                       const char* what) {
  std::unique_lock<std::mutex> hold = world_hold(pw);
  std::string text;
  std::string reasons;
  // The composers return true for success, unlike the engine calls above, where 0 is success.
  if (!compose(pw.handle, text, reasons)) {
    throw engine_failure(std::string("cannot compose ") + what +
                         (reasons.empty() ? std::string() : ": " + reasons));
  }
  return text;
}

void world_save(py_world& pw, const py::object& path) {
  // The path is checked first, so a wrong argument raises before the world is composed.
  std::string name = path_from(path);
  // world_text lets go of the world when it returns, so the disk is written without the lock.
  // Another thread may run the world meanwhile; the file keeps the moment at which the text was
  // composed.
  std::string text = world_text(pw, world_handle_save_text, "the saved world");
  disk_problem problem;
  std::int32_t result;
  {
    py::gil_scoped_release release;
    result = disk_file_write(name.c_str(), reinterpret_cast<const std::uint8_t*>(text.data()),
                             text.size(), problem);
  }
  if (result != 0) throw engine_failure(path_quote(name) + ": " + disk_problem_text(problem));
}

std::uint64_t run_length(const py::object& days, const py::object& cycles) {
  if (days.is_none() && cycles.is_none()) {
    throw py::value_error("give the length of the run: days=..., cycles=... or both");
  }
  // Half the unsigned range is 9223372036854775807, the largest value of the long long that
  // count_from reads through.
  constexpr std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() / 2;
  // Dividing the limit by 1440 beforehand keeps the later product within the limit, so d *
  // minutes_per_day cannot wrap.
  std::uint64_t d = days.is_none() ? 0 : count_from(days, "days", limit / minutes_per_day);
  std::uint64_t c = cycles.is_none() ? 0 : count_from(cycles, "cycles", limit);
  // Written as a subtraction because the sum could pass the limit before being compared. days=2
  // with cycles=30 gives 2 * 1440 + 30 = 2910.
  if (c > limit - d * minutes_per_day) {
    throw py::value_error("the run is longer than " + std::to_string(limit) + " cycles");
  }
  return d * minutes_per_day + c;
}

std::string world_repr(py_world& pw) {
  // Never waits: a debugger or an interactive prompt may ask for the text while another thread
  // runs the world. A lock held by any call, even a short one, shows as running.
  std::unique_lock<std::mutex> hold(pw.lock, std::try_to_lock);
  if (!hold.owns_lock()) return "<veldmoor.World (running)>";
  if (!pw.handle.open) return "<veldmoor.World (closed)>";
  const world& w = world_handle_world(pw.handle);
  return "<veldmoor.World seed=" + std::to_string(pw.handle.seed) +
         " cycle=" + std::to_string(pw.handle.cycles) + " day=" + std::to_string(w.land->date) +
         " minute=" + std::to_string(w.land->time) + " beings=" + std::to_string(w.number_beings) +
         ">";
}

}  // namespace

PYBIND11_MODULE(veldmoor, m) {
  m.doc() =
      "Veldmoor worlds driven from Python, their state as NumPy arrays.\n\n"
      "One cycle is one minute of world time; a day is 1440 cycles. Every engine failure\n"
      "raises veldmoor.VeldmoorError with the engine's message; bad arguments raise\n"
      "ValueError or TypeError.";
  engine_failure_register(m);
  m.attr("MINUTES_PER_DAY") = minutes_per_day;
  m.attr("DAYS_PER_YEAR") = days_per_year;
  m.attr("LOCATION_UNITS_PER_CELL") = 64;
  // The getter of `clock` finds this class again by its module attribute and fills the fields by
  // position, so the name and the field order here must match that call.
  m.attr("Clock") = py::module_::import("collections")
                        .attr("namedtuple")("Clock", py::make_tuple("day", "minute", "century"));
  m.attr("Clock").attr("__doc__") =
      "The world clock: day 0..36399 of the century, minute 0..1439 of the day, century.";

  // py_world holds a mutex and can be neither copied nor moved, so the constructor and load both
  // hand over a std::unique_ptr, which is also pybind11's default holder.
  py::class_<py_world>(m, "World",
                       "One world: an island, its weather and its beings.\n\n"
                       "World(seed=None, *, threads=None) makes a new world from a 32-bit\n"
                       "seed exactly as veldmoor-cli run --seed does; with no seed one is\n"
                       "drawn and kept in world.seed. threads: the brain pass's threads\n"
                       "(default VELDMOOR_THREADS, else the processor's threads up to 8).")
      .def(py::init([](const py::object& seed, const py::object& threads) {
             // A statement of its own because C++ does not fix the order in which arguments are
             // evaluated; this way threads are always checked before a seed is drawn.
             const std::uint32_t thread_count = threads_from(threads);
             return world_make(seed_from(seed), thread_count);
           }),
           py::arg("seed") = py::none(), py::kw_only(), py::arg("threads") = py::none())
      .def_static("load", &world_load, py::arg("source"), py::kw_only(),
                  py::arg("threads") = py::none(),
                  "A world read from a saved world: a path (str or os.PathLike), or the text\n"
                  "itself (bytes, or a str holding '{'). The island is regrown from the file's\n"
                  "generator words, the brains start blank; seed is 0 and cycle 0.")
      .def_property_readonly(
          "seed",
          [](py_world& pw) {
            // As with the other getters that hold the world, reading this while another thread
            // runs it waits until that run has ended, and a closed world raises.
            std::unique_lock<std::mutex> hold = world_hold(pw);
            return pw.handle.seed;
          },
          "The seed the world was made from (0 for a world read from a file).")
      .def_property_readonly(
          "threads",
          [](py_world& pw) {
            std::unique_lock<std::mutex> hold = world_hold(pw);
            return brain_workers_threads(pw.handle.workers);
          },
          "Threads of the brain pass (threads=N when made, else VELDMOOR_THREADS, else the\n"
          "processor's threads up to 8); the results never depend on it.")
      .def_property_readonly(
          "cycle",
          [](py_world& pw) {
            std::unique_lock<std::mutex> hold = world_hold(pw);
            return pw.handle.cycles;
          },
          "Cycles (minutes) run since the world was made or read.")
      .def(
          "step",
          [](py_world& pw, const py::object& cycles) {
            // With `every` at 0 world_run collects no rows and returns None, so there is nothing
            // to pass on.
            world_run(pw, count_from(cycles, "cycles", std::numeric_limits<std::uint64_t>::max()),
                      0);
          },
          py::arg("cycles") = 1, "Runs that many cycles (minutes), without the GIL.")
      .def(
          "run",
          [](py_world& pw, const py::object& days, const py::object& cycles,
             const py::object& stats_every) {
            std::uint64_t length = run_length(days, cycles);
            std::uint64_t every = stats_every.is_none()
                                      ? 0
                                      : count_from(stats_every, "stats_every",
                                                   std::numeric_limits<std::uint64_t>::max());
            // 0 is how world_run is told to collect nothing, so an explicit 0 has to be refused or
            // the caller would get None in place of statistics.
            if (!stats_every.is_none() && every == 0) {
              throw py::value_error("stats_every must be at least 1");
            }
            return world_run(pw, length, every);
          },
          py::kw_only(), py::arg("days") = py::none(), py::arg("cycles") = py::none(),
          py::arg("stats_every") = py::none(),
          "Runs days * 1440 + cycles cycles without the GIL. With stats_every=N, returns the\n"
          "runner's statistics (its CSV columns) as a pandas DataFrame: a row at the start,\n"
          "one at every cycle count divisible by N and one at the end; births and deaths are\n"
          "those since the previous row. Without pandas, a dict of NumPy columns.")
      .def("save", &world_save, py::arg("path"),
           "Writes the saved world to the file; the old file is replaced only once the new one\n"
           "is safely on the disk.")
      .def(
          "save_text",
          [](py_world& pw) { return world_text(pw, world_handle_save_text, "the saved world"); },
          "The saved world as tagged text (lines end in CR LF).")
      .def(
          "xml", [](py_world& pw) { return world_text(pw, world_handle_xml, "the XML summary"); },
          "The XML summary of the world.")
      .def_property_readonly(
          "beings",
          [](py_world& pw) {
            std::unique_lock<std::mutex> hold = world_hold(pw);
            return beings_array(world_handle_world(pw.handle));
          },
          "The live beings as a structured array, one row a being in slot order: slot; x, y\n"
          "(location units, 64 a map cell, 0..16383); facing (256 to the full turn); speed\n"
          "(0..39); energy (0 is dead, 3855 at birth); sex ('female' or 'male'); awake (0\n"
          "asleep, 1 awake at night, 2 awake by day or swimming); state (bits: 1 awake,\n"
          "2 hungry, 4 swimming, 8 eating, 16 moving, 32 speaking, 64 reproducing); age (days);\n"
          "date_of_birth (day of the century); genome (16 bits, eight 2-bit genes, gene 0 the\n"
          "sex); speak; name; random (the being's two random words); brain_state (awake triple,\n"
          "then asleep triple).")
      .def_property_readonly(
          "land",
          [](py_world& pw) {
            std::unique_lock<std::mutex> hold = world_hold(pw);
            return land_array(world_handle_world(pw.handle));
          },
          "The island's heights, (256, 256) uint8 indexed [y, x]; 128 and above is land.")
      .def_property_readonly(
          "weather",
          [](py_world& pw) {
            std::unique_lock<std::mutex> hold = world_hold(pw);
            return weather_array(world_handle_world(pw.handle));
          },
          "Air pressures, (128, 128) int32 indexed [y, x]; weather cell (x, y) lies over map\n"
          "cells 2x..2x+1, 2y..2y+1.")
      .def(
          "brain",
          [](py_world& pw, const py::object& slot, bool previous) {
            std::uint64_t s = count_from(slot, "slot", std::numeric_limits<std::uint32_t>::max());
            std::unique_lock<std::mutex> hold = world_hold(pw);
            const world& w = world_handle_world(pw.handle);
            // Compared only while the world is held, since births and deaths change the number.
            // With 3 beings, slot 3 is refused with slots 0..2 in the message; with none the range
            // is left out, as it would have no last slot.
            if (s >= w.number_beings) {
              throw py::value_error(
                  "slot " + std::to_string(s) + " holds no being: the world has " +
                  std::to_string(w.number_beings) +
                  (w.number_beings == 0
                       ? std::string()
                       : " (slots 0.." + std::to_string(w.number_beings - 1) + ")"));
            }
            return brain_array(w, static_cast<std::uint32_t>(s), previous);
          },
          py::arg("slot"), py::arg("previous") = false,
          "A copy of the brain of the being in that slot, (32, 32, 32) uint8 indexed [z, y, x];\n"
          "with previous=True the cells as they were before the latest step.")
      .def_property_readonly(
          "clock",
          [](py_world& pw) {
            std::unique_lock<std::mutex> hold = world_hold(pw);
            const landscape& land = *world_handle_world(pw.handle).land;
            return py::module_::import("veldmoor")
                .attr("Clock")(land.date, land.time, land.century);
          },
          "Clock(day, minute, century).")
      .def_property_readonly(
          "max_beings",
          [](py_world& pw) {
            std::unique_lock<std::mutex> hold = world_hold(pw);
            return world_handle_world(pw.handle).max_beings;
          },
          "Slots in the being table; births never fill the last one.")
      .def("__len__",
           [](py_world& pw) {
             // Having a length also decides truth in Python: a world without beings counts as
             // false in `if world:`.
             std::unique_lock<std::mutex> hold = world_hold(pw);
             return world_handle_world(pw.handle).number_beings;
           })
      .def("load_script", &world_load_script, py::arg("source"), py::arg("trace") = py::none(),
           "Compiles a script and makes it steer the awake beings in place of the built-in\n"
           "behaviour; source is a path or the text, as for World.load. With trace=path the\n"
           "first run's trace (and the errors while it is open) goes to that file; without,\n"
           "no run log is written. A refused script raises VeldmoorError with the engine's\n"
           "messages and leaves none loaded. A run that fails drops the script: step/run stop\n"
           "after that cycle and raise.")
      .def_property_readonly(
          "script_loaded",
          [](py_world& pw) {
            std::unique_lock<std::mutex> hold = world_hold(pw);
            return world_handle_script_loaded(pw.handle);
          },
          "True while a script steers the beings.")
      .def(
          "views",
          [](py_world& pw, bool weather) {
            std::unique_lock<std::mutex> hold = world_hold(pw);
            return views_pictures(world_handle_simulation(pw.handle), weather);
          },
          py::arg("weather") = true,
          "The four views as the desktop draws them for the selected being, as RGB pictures\n"
          "through the desktop palette, ready for matplotlib.pyplot.imshow: a dict of\n"
          "(rows, 256, 3) uint8 arrays, rows top to bottom, by name: 'meters' (50 rows),\n"
          "'brain', 'terrain' and 'map' (256 rows). weather=False leaves the high-pressure\n"
          "stipple off the Map. Drawing the views changes nothing in the world.")
      .def("close", &world_close, "Frees the world at once; using it afterwards raises.")
      .def("__enter__", [](py::object self) { return self; })
      .def("__exit__", [](py_world& pw, const py::object&, const py::object&,
                          const py::object&) { world_close(pw); })
      .def("__repr__", &world_repr);
}
