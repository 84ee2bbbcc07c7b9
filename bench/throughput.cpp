// Runs a display command with its error stream going either to a file or to a
// pseudo-terminal whose other end is drained (answering the cursor queries as a
// terminal would), types Return for the start prompt, and prints the seconds it
// took, its peak memory, the bytes drained and the processor seconds it used
// (user and system: less swayed than the first by other load on the machine).
//
//   throughput file|pty OUTPUT-FILE COMMAND ARGUMENTS...
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    bool through_pty = std::strcmp(argv[1], "pty") == 0;
    auto start = std::chrono::steady_clock::now();
    pid_t child;
    int master = -1;
    if (through_pty) {
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        child = forkpty(&master, nullptr, nullptr, &size);
    } else {
        child = fork();
    }
    if (child < 0)
        return 2;
    if (child == 0) {
        if (!through_pty) {
            int keys[2];
            if (pipe(keys) != 0 || write(keys[1], "\r", 1) != 1)
                _exit(2);
            close(keys[1]);
            dup2(keys[0], 0);
            int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 2);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
        }
        execv(argv[3], argv + 3);
        _exit(127);
    }
    long long drained = 0;
    if (through_pty) {
        if (write(master, "\r", 1) != 1)
            return 2;
        char buffer[65536];
        // The program asks for the cursor twice at start: where it is, then
        // where a character of ambiguous width has moved it (one column, as a
        // terminal that draws those narrow answers). An unanswered query would
        // cost the program a second of waiting in every run.
        static const char* const answers[] = {"\x1B[1;1R", "\x1B[1;2R"};
        std::string recent;
        size_t answered = 0;
        size_t searched = 0;
        for (;;) {
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;  // EIO once the child has closed its side
            drained += n;
            if (answered < 2 && recent.size() < 65536) {
                recent.append(buffer, static_cast<size_t>(n));
                size_t at;
                while (answered < 2 && (at = recent.find("\x1B[6n", searched)) != std::string::npos) {
                    searched = at + 4;
                    if (write(master, answers[answered], 6) != 6)
                        return 2;
                    ++answered;
                }
            }
        }
    }
    int status;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    std::printf("%.3f %ld %lld %.3f\n", seconds, usage.ru_maxrss, drained, cpu);
    return 0;
}
