// Reading aloud: a stand-in for the speech synthesizer that read the PC-98's
// console as it was written. When the user turns it on (VELKORN_VOICE=jtalk),
// what the error stream and standard output show on the terminal is read aloud
// by Open JTalk, and the display keeps the voice's pace: it runs at most one
// sentence ahead, before every wait the voice catches up, and a key is waited
// for while it does. The speech device's paragraph frames sound a cue. Off,
// none of this costs more than a test of voice_on.
#pragma once

#include <cstddef>
#include <string>

#include "machine/machine.h"

// Whether reading aloud is on; set by voice_start, never changed afterwards.
extern bool voice_on;

// Reads the settings (VELKORN_VOICE, VELKORN_VOICE_RATE and the engine's paths)
// and, when reading aloud is asked for, checks that the engine, its dictionary
// and its voice make a sound together and that there is a sound device to hear
// it on (the audio output is started for that). A setting that cannot be used,
// or a part that is missing or does not work, is named in one sentence on
// standard error and ends the program with status 1. Call first, before
// anything is shown.
void voice_start();

// The bytes a stream is about to show on the terminal (code page 932, in text
// mode). Returns once the display may show them: at once, unless they begin a
// sentence while the voice is still on the sentence before the last one shown.
void voice_stream_bytes(const byte* bytes, size_t count);

// Returns once the voice has said everything shown so far. Call before the
// program waits, sounds the beeper, runs a command or draws on the direct
// console. An Escape typed while the voice is still reading ends the run, a
// Space holds the reading until Space again (other keys stay for the next key
// read).
void voice_catch_up();
inline void voice_wait_until_heard()
{
    if (voice_on)
        voice_catch_up();
}

// Returns once the direct console may draw: at once on the start screen (all
// that is shown before the first key read), whose words are read while that key
// is waited for; later once the voice has said everything shown so far.
void voice_catch_up_to_draw();
inline void voice_wait_to_draw()
{
    if (voice_on)
        voice_catch_up_to_draw();
}

// The machine's read_key while reading aloud: the key is waited for while the
// voice says what has been shown. Return typed meanwhile silences the voice at
// once and is the key read; Escape ends the run; any other key is read once the
// voice has said everything.
int voice_read_key();

// How long pauses (Space while the text is read) have held the reading so far,
// on the calendar clock.
int64_t voice_held_ns();

// One byte sent to the speech device (the printer BIOS's output): a complete
// paragraph frame set sounds its cue after what is being read.
void voice_hear_device_byte(byte b);

// Silences the voice at once and drops what it was still to say, as an end of
// the run does first; normal context.
void voice_silence();
// For the ways out: silences the voice and ends the worker; safe to call more
// than once. (A signal's way out ends the engines with the host's other children.)
void voice_shutdown();
