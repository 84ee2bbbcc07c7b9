#include "machine/common/sjis.h"

bool sjis_lead(byte b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool sjis_half_width(byte lead, byte trail)
{
    // Row 85h holds the half-width ASCII and katakana of the PC-98 character set,
    // the first half of row 86h its half-width box drawing.
    return lead == 0x85 || (lead == 0x86 && trail < 0x9F);
}

int sjis_pair_columns(byte lead, byte trail)
{
    return sjis_half_width(lead, trail) ? 1 : 2;
}
