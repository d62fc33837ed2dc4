// One simulation: the world record and the engine values beside it. A program holds one of its
// own and passes it in; nothing of a simulation is process-wide, so two run side by side on two
// threads without meeting.
//   - engine.block: the world block (world/world_block.h), none until the first open.
//   - the statistics counters start from zero at open_mode::start and run on through later
//     opens; being_steps_sum wraps as 32-bit values do.
#pragma once

#include <cstdint>

#include "beings/brain.h"
#include "beings/control.h"
#include "beings/partner_search.h"
#include "beings/world_record.h"

struct script_machine;

struct engine_values {
  std::uint8_t* block = nullptr;  // none until the first open
  script_machine* loaded_script = nullptr;
  ::brain_mode brain_mode = ::brain_mode::triple;  // how the brain pass forms coefficients
  std::uint32_t frame_time = 0;                    // sixtieths of a second, from the latest frame
  std::int32_t being_steps_sum = 0;                // beings stepped, summed over the cycles
  std::int32_t being_steps_last = 0;
  std::uint32_t period_start = 0;
  std::uint64_t births = 0;  // children born, counted by the cycle
  std::uint64_t deaths = 0;  // beings removed dead, counted by the cycle
  brain_view_state view = brain_view_start;
  brain_workers* workers = nullptr;  // the program's threads for the brain pass; none: one
  // The partner searches of the steering pass under way, made before it (beings/partner_pass.h).
  partner_search partners[being_slots_most] = {};
};

struct simulation {
  world w = {};
  engine_values engine;
};
