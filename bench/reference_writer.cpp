// The yardstick: shows a text file as the program does at its fastest, one
// write(2) per byte on the error stream (carriage returns dropped, a line feed
// as CR LF), and nothing else.
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    int fd = open(argv[1], O_RDONLY);
    if (fd < 0)
        return 2;
    unsigned char buffer[512];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i) {
            unsigned char b = buffer[i];
            if (b == '\r')
                continue;
            if (b == '\n') {
                ssize_t ignored = write(2, "\r\n", 2);
                (void)ignored;
            } else {
                ssize_t ignored = write(2, &b, 1);
                (void)ignored;
            }
        }
    }
    return 1;
}
