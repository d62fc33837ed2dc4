/*
 * Copies the two stored ratio fields out unchanged; nothing is recomputed here.
 */
#include "beings/world_record.h"

sex_ratio sex_ratio_query(const world& w) {
  return {w.ratio_female, w.ratio_male};
}
