// A plain model of paragraph detection and of what one paragraph signal does on
// the machine, written from the rules alone, for the detector fuzz target to
// compare the program against.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

using byte = unsigned char;

// The text is what the display loop feeds the detector, with 1Ah standing for the
// end of a file (it never reaches the detector otherwise: reading stops there).
// Gives the index in text of every byte that completed the pattern.
std::vector<size_t> reference_signals(const std::vector<byte>& pattern, const byte* text, size_t length);

// How the speech device answers: the first read of each port gives the probe
// value; later reads of a status port give busy, then ready, in turn.
struct reference_ports {
    byte probe_7fd8;
    byte probe_3da;
};

// The machine calls of the nth signal of a run (n from 0), one line each, in the
// notation the fuzz target records: "command LINE", "wait MS", "output BYTES",
// "in PORT", "out PORT BYTE", "interrupt NUMBER AX" (numbers in hex).
std::vector<std::string> reference_signal_calls(size_t n, bool voice, const reference_ports& ports);
