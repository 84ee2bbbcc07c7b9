// Text-mode reading of an open file, the same on both machines: every carriage
// return dropped, the first 1Ah ends the data, and nothing else changed.
#pragma once

#include <cstddef>
#include <sys/types.h>

#include "machine/machine.h"

constexpr int text_buffer_size = 512;

// What a machine may put between a file and the reading rules: the rules then
// apply to the bytes it hands out (the host turns text in other encodings into
// code page 932 here, so a carriage return or a 1Ah acts as in a Shift-JIS file).
struct text_converter {
    // Fills buffer with up to size bytes read from fd, waiting as text_read
    // does: the count, 0 at the end, -1 on an error.
    ssize_t (*read)(text_converter* self, int fd, byte* buffer, size_t size);
    // Frees it (close_text).
    void (*end)(text_converter* self);
};

struct text_file {
    int fd;
    byte buffer[text_buffer_size];
    int length;    // bytes in buffer
    int position;  // next byte of buffer to hand out
    bool ended;    // end of file, the first 1Ah or a read error was met
    text_file* next_open;  // the list of files still open, for exit_program
    text_converter* converter;  // null: the file's own bytes
};

// What read_byte cannot hand out straight from the buffer: a refill, a carriage
// return, 1Ah, the end.
int read_byte_refilling(text_file* file);

// Most bytes are neither a carriage return nor 1Ah and are already in the buffer:
// those are handed out here, without a call. A file that has ended keeps its
// buffer empty (position == length).
inline int read_byte(text_file* file)
{
    if (file != nullptr && file->position < file->length) {
        byte b = file->buffer[file->position];
        if (b != 0x0D && b != 0x1A) {
            ++file->position;
            return b;
        }
    }
    return read_byte_refilling(file);
}

// Takes over fd (open for reading) as a text file; null when there is no memory
// for its buffer (fd is then closed).
text_file* text_file_from_fd(int fd);
// Closes every text file still open (the end of the program).
void close_all_text_files();
// Reads at most length bytes of fd into data, waiting as the machine waits (a
// FIFO or a device may have nothing yet): the count, 0 at the end, -1 on an
// error. Each machine defines it.
long text_read(int fd, void* data, size_t length);
