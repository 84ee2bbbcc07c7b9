// How the PC-98 console device reads the bytes of its two streams: which are
// characters to draw (single bytes, or Shift-JIS pairs while in kanji mode), which
// are control bytes to act on, and which make up an escape sequence. Everything
// that reads those bytes as the screen shows them (the console model, the voice
// cutting sentences) scans them here, so all of them agree byte for byte.
//
// The console knows no control strings: ESC ] and ESC P, X, ^ and _ are two-byte
// sequences it does not know, and what follows them is drawn. An unknown final
// byte swallows its sequence; a byte out of place among the parameters drops the
// sequence and swallows the byte after it; a second ESC inside a sequence is
// swallowed and what follows is drawn; a sequence too long to keep is swallowed
// up to its final byte. Control bytes act wherever they stand, inside a sequence
// too, and a lead byte waits across them and across sequences for its second
// byte.
#pragma once

#include <cstdint>

#include "machine/machine.h"

constexpr int sequence_capacity = 64;

enum scan_state : byte {
    scan_ground,
    scan_escape,           // after ESC, intermediates so far
    scan_control,          // after ESC [, parameters and intermediates so far
    scan_overlong,         // a sequence too long to keep: swallowed up to its final byte
    scan_drop_next,        // a byte out of place: the sequence is dropped with the byte after it
    scan_locate_row,       // ESC = : the next byte is the row
    scan_locate_column,    // ESC = row : the next byte is the column
};

enum class scan_event : byte {
    none,              // the byte belongs to a sequence not yet complete, or was swallowed
    character,         // code is the byte, or lead << 8 | trail for a pair
    control,           // code is a control byte 00h-1Fh other than ESC
    escape_sequence,   // ESC, the intermediates in parameters, and the final byte in code
    control_sequence,  // ESC [, its parameter and intermediate bytes, and the final byte in code
    locate,            // ESC = row column: locate_row and locate_column, 0-based
};

struct scan_report {
    scan_event event;
    uint16_t code;
};

// A fresh scanner is in ground state, in kanji mode, with no lead byte waiting.
struct escape_scanner {
    scan_state state = scan_ground;
    byte parameters[sequence_capacity] = {};  // of the sequence being read, or just completed
    int parameter_count = 0;
    int locate_row = 0;
    int locate_column = 0;
    int lead = -1;            // a Shift-JIS lead byte waiting for its second byte, or -1
    bool kanji_mode = true;   // pairs Shift-JIS bytes (ESC ) 0); off in graph mode (ESC ) 3)
};

void scanner_reset(escape_scanner& s);
// Reads one byte and tells what it completed. The designations ESC ) 0 and
// ESC ) 3 take effect in the scanner itself, and are reported as well.
scan_report scan_byte(escape_scanner& s, byte b);
// Whether the sequence just read holds an intermediate byte (20h-2Fh).
bool scanner_has_intermediate(const escape_scanner& s);
