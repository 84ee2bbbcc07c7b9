// The speech device: where the paragraph frames go.
#pragma once

// Opens VELKORN_SPEECH_DEVICE when it is set; when it cannot be opened, says so
// on the error stream and ends the program with status 1.
void speech_device_start();

// One byte of a frame to the device, unbuffered; dropped when none is set or
// the device refuses it. A device that does not read holds the run up here, in
// the one wait, where keys and signals are still heard.
void speech_device_write(unsigned char b);
