// The speech device's paragraph frames, heard as cues: each frame is STX, a lead
// byte, the command text and ETX, and a paragraph sends either the voice set
// ("s2", "m1", then "bu" and "*u" over and over) or the plain set ("0001" four
// times).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/machine.h"

enum class paragraph_cue { none, voice_set, plain_set };

struct frame_reader {
    bool inside = false;   // between STX and ETX
    bool lead_seen = false;
    std::string text;
    int plain_frames = 0;  // "0001" frames in a row so far
};

// Follows the frames byte by byte; gives the cue to sound when b completes a
// set: the voice set's last frame, or the first of each four plain frames.
paragraph_cue read_frame_byte(frame_reader& reader, byte b);

// The cue's sound: 16-bit mono at 48 kHz.
std::vector<int16_t> cue_samples(paragraph_cue cue);
