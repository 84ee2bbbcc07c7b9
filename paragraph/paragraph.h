// Paragraph signalling: the detector fed with every byte shown, and the framed
// commands it sends to the speech device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "machine/machine.h"

// How the speech device is attached; found by the first send of a run.
enum : int16_t {
    port_unprobed = -1,
    port_bios = 0,   // printer BIOS output, one interrupt call per byte
    port_3d8 = 2,    // data port 3D8h, status port 3DAh
    port_7fd8 = 3,   // data and status at port 7FD8h
};

extern int16_t speech_port;
// Next position of the pattern to match. A PC-98 command tail holds at most 127
// bytes, so 16 bits always did; a Linux argument holds up to 128 KiB, and the
// position counts in 32 bits so that it reaches the end of any pattern given.
extern int32_t pattern_pos;
extern bool hold_after_match;   // a one-byte pattern just matched: its run is held

// Fresh detector and an unprobed device, for the start of a run.
void reset_paragraph_state();
// The paragraph step for one byte shown.
void feed_detector(byte b);
// The actions on a complete match.
void paragraph_signal();
// No match and no hold runs from one file into the next.
void end_of_file_reset();

// The frame of one command text: STX, a lead byte, the text, ETX.
std::string speech_frame(const char* text);
// Probes the attachment once per run, then sends the frame byte by byte.
void send_speech_command(const char* text);
void detect_speech_port();
void put_speech_byte(byte b);
