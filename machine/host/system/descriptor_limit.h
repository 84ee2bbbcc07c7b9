// How many files the program may have open, looked at before anything else.
#pragma once

// A run keeps a few descriptors open (the terminal, the speech device, a text,
// the restore writer, the wake-up events; reading aloud also the sound card and
// the pipes of the engines started ahead). When the soft limit is lower than
// that, it is raised as far as the hard limit lets it; when even the hard limit
// is lower, the program says so and does not start, rather than fail later as a
// missing file, a missing sound card or a broken engine.
void descriptor_limit_start(bool reading_aloud);

// Whether count more descriptors can be opened now: 0 when they can, else the
// errno that the first open past the last free one gave (EMFILE, ENFILE). For
// a part that failed without saying why (a sound device's library) to tell a
// shortage from a fault.
int descriptors_short_of(int count);
