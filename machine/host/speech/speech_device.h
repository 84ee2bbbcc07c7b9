// The speech device: where the paragraph frames go.
#pragma once

// Opens VELKORN_SPEECH_DEVICE when it is set; when it cannot be opened, says so
// on the error stream and ends the program with status 1.
void speech_device_start();

// The device the frames go to, opened non-blocking, or -1 when none is set.
int speech_device_fd();
