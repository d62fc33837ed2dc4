// What this runner can do in a sweep's run besides the cycles and the world outputs. A plan
// asking for more is refused before anything runs, with a message that says so.
#pragma once

constexpr bool sweep_scripts_available = false;   // `run --script`
constexpr bool sweep_snapshots_available = true;  // `run --snapshot DIR`
