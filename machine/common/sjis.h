// The Shift-JIS rules the console and the argument vector need. Double-byte
// characters are never decoded: only their shape matters (which byte starts a
// pair, how many columns a pair takes).
#pragma once

#include "machine/machine.h"

// Whether b starts a double-byte character. The byte after it is its second byte,
// whatever its value.
bool sjis_lead(byte b);
// Whether the pair lead/trail is drawn one column wide on the PC-98 text screen.
bool sjis_half_width(byte lead, byte trail);
// Columns the pair lead/trail takes on the screen: 1 or 2.
int sjis_pair_columns(byte lead, byte trail);
