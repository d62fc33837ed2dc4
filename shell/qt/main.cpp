// The desktop program: four windows over one simulation, driven by their repaints.
#include <QApplication>

#include <cstdio>
#include <cstring>

#include "shell/qt/qt_platform.h"
#include "shell/shell_start.h"
#include "shell/shell_state.h"

namespace {

const char* const help_text =
    "Usage: veldmoor [--help | --version]\n"
    "\n"
    "Veldmoor grows an island, lets weather drift over it and puts a small population of apes\n"
    "on it; the simulation runs one minute of world time per repaint of its four windows (the\n"
    "meters with the menus, the Map, the Brain of the selected ape and the Terrain it sees).\n"
    "Open and save worlds and load scripts from the File menu; pause, pick and hide views from\n"
    "the Control menu; click and use the arrow keys to select and steer an ape. The start seed\n"
    "comes from the environment variable VELDMOOR_SEED (0 to 4294967295) when it is set, and\n"
    "from the process clock otherwise. The headless runner is veldmoor-cli.\n";

}  // namespace

int main(int argc, char** argv) {
  // Help and version are answered before anything of Qt is set up, so both work without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("%s\nveldmoor %s\n", help_text, VELDMOOR_VERSION);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("veldmoor %s\n", VELDMOOR_VERSION);
      return 0;
    }
  }

  // Without a display Qt cannot open its platform and aborts; say so and end instead.
  bool platform_named = !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
  // A platform chosen by variable or argument may need no display, as with "-platform offscreen",
  // so either one skips the display test.
  for (int i = 1; i < argc; ++i) platform_named |= std::strcmp(argv[i], "-platform") == 0;
  if (!platform_named && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    std::fprintf(stderr,
                 "veldmoor: no display to open the windows on (neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set); veldmoor-cli runs without one\n");
    return 1;
  }

  // Must stay before the QApplication is constructed, because Qt takes the scale rounding policy
  // only until then.
  qt_platform_prepare();
  QApplication application(argc, argv);
  QApplication::setApplicationName(application_name);
  QApplication::setDesktopFileName("veldmoor");
  // QApplication takes argc by reference and removes the arguments it knows, such as -platform and
  // its value. Whatever remains after the program name is therefore unknown.
  if (argc > 1) {
    std::fprintf(stderr, "veldmoor: unknown argument '%s' (see veldmoor --help)\n", argv[1]);
    return 2;
  }

  std::uint32_t seed = 0;
  bool seeded = start_seed_from_environment(seed) != 0;
  // Tells a variable that is set but unusable from one that is absent; only the first deserves the
  // warning, and both pass nullptr to shell_start.
  if (std::getenv("VELDMOOR_SEED") != nullptr && !seeded) {
    std::fprintf(stderr,
                 "veldmoor: VELDMOOR_SEED must be a whole number 0..4294967295; "
                 "seeding from the clock\n");
  }
  // The windows keep a reference to this object, so it must live until the event loop has
  // returned.
  shell_state shell;
  if (shell_start(shell, seeded ? &seed : nullptr) != 0) return 1;
  return QApplication::exec();
}
