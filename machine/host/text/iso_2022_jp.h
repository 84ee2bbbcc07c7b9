// ISO-2022-JP read as the EUC-JP bytes of the same characters, so that one
// decoder (eucJP-ms, with the NEC row 13 and the IBM rows) reads both: glibc's
// ISO-2022-JP decoders know no NEC row 13, so a circled number from Windows
// (which writes it under ESC $ B) would throw the rest of its line out of step.
#pragma once

#include <cstddef>

#include "machine/machine.h"

struct jis_reading {
    enum class set : unsigned char { ascii, jis_x0208, kana, jis_x0212 };
    set g0 = set::ascii;
    bool shifted_out = false;  // SO: half-width katakana until SI
    byte held[8] = {};         // an escape sequence or half a pair cut off by the input's end
    size_t held_length = 0;
};

// Turns length bytes of ISO-2022-JP into EUC-JP at out (room for 2 * length +
// 16 bytes); gives the count. An escape sequence or a pair cut off at the end
// waits for the next input in r, unless the input ended (final), when it goes
// out as it is. Control bytes, unknown escapes and bytes of 80h and above pass
// as they are.
size_t iso_2022_jp_to_euc_jp(jis_reading& r, const byte* in, size_t length, byte* out, bool final);
