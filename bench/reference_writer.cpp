// The yardstick: shows a text file as the program does at its fastest, one
// write(2) per byte on the error stream (carriage returns dropped, a line feed
// as CR LF), and nothing else. With "per-character" first, a double-byte
// Shift-JIS character goes out in one write, as the program writes to a
// terminal, so that the two do the same number of writes there.
//
//   reference_writer [per-character] FILE
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool is_lead_byte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

void put(const unsigned char* bytes, size_t count)
{
    ssize_t ignored = write(2, bytes, count);
    (void)ignored;
}

}  // namespace

int main(int argc, char** argv)
{
    bool per_character = argc == 3 && std::strcmp(argv[1], "per-character") == 0;
    if (argc != (per_character ? 3 : 2))
        return 2;
    int fd = open(argv[argc - 1], O_RDONLY);
    if (fd < 0)
        return 2;
    static const unsigned char line_end[] = {'\r', '\n'};
    unsigned char buffer[512];
    unsigned char character[2];
    size_t held = 0;  // a lead byte waiting for its second byte
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            unsigned char b = buffer[i];
            if (held == 1) {
                character[1] = b;
                put(character, 2);
                held = 0;
                continue;
            }
            if (b == '\r')
                continue;
            if (b == '\n') {
                put(line_end, 2);
            } else if (per_character && is_lead_byte(b)) {
                character[0] = b;
                held = 1;
            } else {
                put(&b, 1);
            }
        }
    }
    if (held == 1)
        put(character, 1);
    return 1;
}
