// Paragraph signalling: the detector fed with every byte shown, and the framed
// commands sent to the speech device when it finds a paragraph.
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

// Fresh detector with no pattern and an unprobed device, for the start of a run.
void reset_paragraph_state();
// The pattern the detector looks for from now on: length bytes at pattern,
// which stay in place for the run (the detector is fed only when there is at
// least one). hold_rule: every byte of it is the same, and a match holds over
// the line feeds and pattern bytes after it.
void set_paragraph_pattern(const byte* pattern, int32_t length, bool hold_rule);
// The paragraph step for one byte shown: true when it completed the pattern,
// and the paragraph is to be signalled.
bool feed_detector(byte b);
// No match and no hold runs from one file into the next.
void end_of_file_reset();

// The speech device's part of a paragraph signal: the voice command set, or
// the plain one.
void send_paragraph_commands(bool voice);

// The frame of one command text: STX, a lead byte, the text, ETX.
std::string speech_frame(const char* text);
// Probes the attachment once per run, then sends the frame byte by byte.
void send_speech_command(const char* text);
void detect_speech_port();
void put_speech_byte(byte b);
