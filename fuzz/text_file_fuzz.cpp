// Text-mode reading against its rules: every CR dropped, the first 1Ah ends the
// data, every other byte unchanged, and the end repeats once reached. Up to three
// files are read at once, a byte at a time in turn, from memory files or pipes, so
// the 512-byte refills of one file fall between those of the others; some are
// closed by hand and the rest by the end-of-program sweep, which must leave no
// descriptor open.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/text_input.h"
#include "machine/common/text_file.h"

namespace {

constexpr size_t max_files = 3;
[[noreturn]] void fault()
{
    std::abort();
}

struct open_file {
    text_file* file;
    int fd;
    std::vector<int> expected;
    size_t next;
    bool closed;
};

}  // namespace

// The fuzzer's files are pipes of its own, read as they are.
long text_read(int fd, void* data, size_t length)
{
    return static_cast<long>(read(fd, data, length));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // Byte 0: file count (bits 0-1), pipe or memory per file (bits 2-4), closed by
    // hand per file (bits 5-7). Byte 1: where the content is cut between files.
    byte flags = data[0];
    size_t count = flags % max_files + 1;
    byte cut = data[1];
    const byte* content = data + 2;
    size_t length = size - 2;

    std::vector<open_file> files;
    size_t start = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t end = i + 1 == count ? length : start + (length - start) * cut / 256;
        bool as_pipe = (flags >> (2 + i) & 1) != 0;
        int fd = file_with(content + start, end - start, as_pipe);
        text_file* file = text_file_from_fd(fd);
        if (file == nullptr)
            fault();
        files.push_back(open_file{file, fd, bytes_as_read<int>(content + start, end - start), 0, false});
        start = end;
    }

    for (bool any = true; any;) {
        any = false;
        for (open_file& f : files) {
            if (f.closed)
                continue;
            int b = read_byte(f.file);
            if (f.next == f.expected.size()) {
                // The end, and it stays the end.
                if (b != -1 || read_byte(f.file) != -1)
                    fault();
                if ((flags >> (5 + (&f - files.data())) & 1) != 0) {
                    close_text(f.file);
                    f.closed = true;
                }
                continue;
            }
            if (b != f.expected[f.next++])
                fault();
            any = true;
        }
    }
    close_text(nullptr);
    if (read_byte(nullptr) != -1)
        fault();
    close_all_text_files();
    for (const open_file& f : files)
        if (fcntl(f.fd, F_GETFD) != -1)
            fault();
    return 0;
}
