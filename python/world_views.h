// The four views as RGB pictures, composed as the desktop composes them on a frame that redraws
// all four: for the selected being, the Brain view as it starts (brain_view_start), the speech
// pulse at time 0 (the runner's --snapshot shows the same).
//   - 8-bit views through the desktop palette; 1-bit views black ink on white.
//   - each picture is (rows, 256, 3) uint8, rows top to bottom: meters 50 rows, the others 256.
#pragma once

#include <pybind11/pybind11.h>

#include "world/simulation.h"

// A dict of the pictures by name: "meters", "brain", "terrain", "map". Composes into the
// simulation's own view buffers, as a frame does; the world itself does not change.
pybind11::dict views_pictures(simulation& sim, bool weather_shown);
