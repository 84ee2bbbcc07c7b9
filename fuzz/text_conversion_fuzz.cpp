// The host's reading of text in any encoding, from memory files or pipes: with
// the encoding found or named, what the reading rules hand out never holds a
// CR or a 1Ah, and it is either the file's own bytes under the rules (a file
// taken as Shift-JIS) or well-formed code page 932 (a converted one, its plain
// ASCII start included). Memory stays bounded whatever the input.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/text_input.h"
#include "machine/common/sjis.h"
#include "machine/common/text_file.h"
#include "machine/host/system/messages.h"
#include "machine/host/text/text_encoding.h"
#include "machine/host/system/wait.h"

namespace {

[[noreturn]] void fault()
{
    std::abort();
}

bool well_formed_cp932(const std::vector<byte>& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        byte b = text[i];
        if (b == 0x0D || b == 0x1A || b == 0x80 || b == 0xA0 || b >= 0xFD)
            return false;
        if (sjis_lead(b)) {
            if (i + 1 == text.size() || text[i + 1] < 0x40 || text[i + 1] == 0x7F || text[i + 1] > 0xFC)
                return false;
            ++i;
        }
    }
    return true;
}

// The encodings named through VELKORN_FILE_ENCODING, by the input's first byte.
const char* const named[] = {"UTF-8", "EUC-JP", "ISO-2022-JP", "UTF-16", "SHIFT_JIS"};

}  // namespace

// The fuzzer's files are pipes and memory files of its own, read as they are;
// every encoding it names can be read.
long text_read(int fd, void* data, size_t length)
{
    return static_cast<long>(read(fd, data, length));
}
long read_some(int fd, void* data, size_t length)
{
    return static_cast<long>(read(fd, data, length));
}
void refuse_to_start(const std::string&)
{
    fault();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // Byte 0: bit 0 a pipe, bits 1-3 the encoding named (none from 5 up).
    byte flags = data[0];
    size_t choice = flags >> 1 & 7;
    if (choice < std::size(named))
        setenv("VELKORN_FILE_ENCODING", named[choice], 1);
    else
        unsetenv("VELKORN_FILE_ENCODING");
    text_encoding_start();

    const byte* content = data + 1;
    size_t length = size - 1;
    text_file* file = text_file_from_fd(file_with(content, length, (flags & 1) != 0));
    if (file == nullptr)
        fault();
    convert_text_file(file);
    std::vector<byte> read;
    for (int b; (b = read_byte(file)) >= 0;) {
        read.push_back(static_cast<byte>(b));
        // A byte gives at most one two-byte character; in ISO-2022-JP a byte
        // of JIS X 0212 becomes two bytes of EUC-JP, each of them 〓 at worst.
        if (read.size() > 4 * length + 16)
            fault();
    }
    if (read_byte(file) != -1)
        fault();
    close_text(file);
    if (read != bytes_as_read<byte>(content, length) && !well_formed_cp932(read))
        fault();
    return 0;
}
