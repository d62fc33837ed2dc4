// A being's name, drawn from its brain.
#pragma once

#include "beings/being.h"
#include "beings/world_record.h"

// Six characters separated by spaces, and a zero, into text (12 bytes); empty for a being
// outside the table or a brain whose hash is 0 (all zero).
void being_name_text(const world& w, const being* b, char text[12]);
