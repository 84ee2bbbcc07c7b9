// The speech device: where the paragraph frames go.
#pragma once

// Opens VELKORN_SPEECH_DEVICE when it is set; when it cannot be opened, says so
// on the error stream and ends the program with status 1.
void speech_device_start();

// One byte of a frame, written to the device (dropped when none is set). A
// device that does not read holds the run here, in the one wait.
void speech_device_write(unsigned char b);
