// A screen built only from what the console model's view hooks report, as a real
// terminal mirroring them would be, to hold against the model's own cells.
#pragma once

#include "machine/common/console_model.h"

// Blank mirror in start_attribute, cursor shown, as console_reset leaves the model.
void mirror_reset(byte start_attribute);
// Whether the mirror's cells and cursor display equal the model's.
bool mirror_matches();
// View hooks called since mirror_reset.
long mirror_hook_calls();
