/*
 * Defines the process-wide world and engine records; sex_ratio_query copies its pair from the
 * world.
 */
#include "core/world.h"

world the_world = {};
engine_values engine = {};

sex_ratio sex_ratio_query() {
  return {the_world.ratio_female, the_world.ratio_male};
}
