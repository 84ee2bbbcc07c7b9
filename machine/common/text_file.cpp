/*
 * Reads files through a buffer under the text-mode rules and links the open ones in a list. A file
 * joins the list when it is made from a descriptor and leaves it in close_text.
 */
#include "machine/common/text_file.h"

#include <new>
#include <unistd.h>

namespace {

text_file* open_files = nullptr;

bool fill_buffer(text_file* file)
{
    long n = file->converter != nullptr
                 ? file->converter->read(file->converter, file->fd, file->buffer, sizeof file->buffer)
                 : text_read(file->fd, file->buffer, sizeof file->buffer);
    // An error counts as the end, and length and position stay equal.
    if (n <= 0)
        return false;
    file->length = static_cast<int>(n);
    file->position = 0;
    return true;
}

}  // namespace

text_file* text_file_from_fd(int fd)
{
    text_file* file = new (std::nothrow) text_file{};
    if (file == nullptr) {
        ::close(fd);
        return nullptr;
    }
    file->fd = fd;
    file->next_open = open_files;
    open_files = file;
    return file;
}

int read_byte_refilling(text_file* file)
{
    if (file == nullptr)
        return -1;
    while (!file->ended) {
        if (file->position == file->length && !fill_buffer(file)) {
            file->ended = true;
            break;
        }
        byte b = file->buffer[file->position++];
        if (b == 0x0D)
            continue;
        if (b == 0x1A) {
            // Bytes after the 1Ah may still be buffered; leaving the loop discards them.
            file->ended = true;
            break;
        }
        return b;
    }
    // Nothing after the end reaches read_byte's inline part.
    file->position = file->length;
    return -1;
}

void close_text(text_file* file)
{
    if (file == nullptr)
        return;
    // link is the address of the pointer that leads to the file, so removing the first one updates
    // open_files itself.
    for (text_file** link = &open_files; *link != nullptr; link = &(*link)->next_open) {
        if (*link == file) {
            *link = file->next_open;
            break;
        }
    }
    // The converter ends while fd is still open.
    if (file->converter != nullptr)
        file->converter->end(file->converter);
    ::close(file->fd);
    delete file;
}

void close_all_text_files()
{
    // close_text unlinks the head before deleting it, so each pass meets a new head.
    while (open_files != nullptr)
        close_text(open_files);
}
