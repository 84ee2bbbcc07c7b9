// How soon the start prompt is drawn, timed from the fork to the prompt on a
// fresh 80x25 pseudo-terminal.
//
//   start_prompt_bench compare text.txt utf8-text.txt rounds
//     against `less -E` showing the same text and `cat /dev/null`: the three run
//     in turn each round, the order rotated every round, and each round gives
//     the program's time over the others' (the ratio of that round's pair);
//   start_prompt_bench voice text.txt pairs
//     with reading aloud on against without it, over interleaved pairs (the
//     order swapped every pair); with the voice, Return is then pressed half a
//     second into the notice: the time to silence and to the first line of the
//     text on the screen.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/host/voice_session.h"

namespace {

const char* const start_prompt = "リターンキーでスタート";
const char* const first_words = "春が来た";

struct spread {
    double median, low, high;
};

spread spread_of(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

void print(const char* what, const std::vector<double>& ms)
{
    spread s = spread_of(ms);
    std::printf("%s: median %.1f ms (%.1f-%.1f ms, %zu runs)\n", what, s.median, s.low, s.high, ms.size());
}

void print_ratio(const char* what, const std::vector<double>& ratios)
{
    spread s = spread_of(ratios);
    std::printf("%s: median %.2fx (%.2f-%.2fx, %zu pairs)\n", what, s.median, s.low, s.high, ratios.size());
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One start of argv on a fresh terminal, in directory: the milliseconds from the
// fork until shown had all come to the terminal (empty: until the program had
// ended and closed it), or -1 when that never came within ten seconds. The
// cursor query the program asks at its start is answered at once, as a local
// terminal does; then keys are sent and the run is left to end, untimed.
double start_on_terminal(const std::vector<std::string>& argv, const std::string& directory,
                         const std::string& shown, const std::string& keys)
{
    winsize size{25, 80, 0, 0};
    int terminal = -1;
    auto start = std::chrono::steady_clock::now();
    pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child < 0)
        return -1;
    if (child == 0) {
        if (chdir(directory.c_str()) != 0)
            _exit(127);
        setenv("LANG", "C.UTF-8", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("TERM", "xterm", 1);
        setenv("LESSHISTFILE", "-", 1);
        setenv("XDG_CONFIG_HOME", directory.c_str(), 1);
        setenv("XDG_CACHE_HOME", directory.c_str(), 1);
        unsetenv("LESS");
        unsetenv("COMSPEC");
        unsetenv("VELKORN_VOICE");
        unsetenv("VELKORN_SPEECH_DEVICE");
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    std::string output;
    double at = -1;
    bool ended = false;
    char buffer[65536];
    while (!ended && seconds_since(start) < 10) {
        pollfd wait{terminal, POLLIN, 0};
        poll(&wait, 1, 100);
        ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n > 0) {
            size_t from = output.size() >= 3 ? output.size() - 3 : 0;
            output.append(buffer, static_cast<size_t>(n));
            if (output.find("\x1B[6n", from) != std::string::npos && write(terminal, "\x1B[1;1R", 6) < 0)
                break;
            if (at < 0 && !shown.empty() && output.find(shown) != std::string::npos) {
                at = seconds_since(start);
                if (!keys.empty() && write(terminal, keys.data(), keys.size()) < 0)
                    break;
            }
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        } else {
            ended = true;  // the program's side of the terminal is closed
            if (shown.empty())
                at = seconds_since(start);
        }
    }
    close(terminal);
    if (!ended)
        kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return at < 0 ? -1 : 1000 * at;
}

int compare(const std::string& text, const std::string& utf8_text, int rounds)
{
    std::string directory = text.substr(0, text.rfind('/'));
    struct contender {
        const char* name;
        std::vector<std::string> argv;
        std::string shown;
        std::string keys;
        std::vector<double> ms;
    };
    std::vector<contender> contenders = {
        {"velkorn", {VELKORN_BINARY, "15", text}, start_prompt, "\x1B", {}},
        {"less -E", {"less", "-E", utf8_text}, first_words, "q", {}},
        {"cat /dev/null", {"cat", "/dev/null"}, "", "", {}},
    };
    std::vector<double> over_less, over_cat;
    for (int round = 0; round < rounds; ++round) {
        double ms[3];
        for (int i = 0; i < 3; ++i) {
            int k = (i + round) % 3;
            contender& c = contenders[static_cast<size_t>(k)];
            ms[k] = start_on_terminal(c.argv, directory, c.shown, c.keys);
            if (ms[k] < 0) {
                std::fprintf(stderr, "%s never showed what it should\n", c.name);
                return 1;
            }
            c.ms.push_back(ms[k]);
        }
        over_less.push_back(ms[0] / ms[1]);
        over_cat.push_back(ms[0] / ms[2]);
    }
    for (const contender& c : contenders)
        print((std::string("start to the prompt or text shown, ") + c.name).c_str(), c.ms);
    print_ratio("velkorn over less -E, within each round", over_less);
    print_ratio("velkorn over cat /dev/null, within each round", over_cat);
    return 0;
}

struct voice_run {
    double prompt_ms = -1;
    double to_silence_ms = -1;
    double to_text_ms = -1;
};

// One run: the prompt's time, and with the voice Return during the notice.
voice_run run_once(const std::string& text, bool voice)
{
    voice_run r;
    voice_session s;
    std::string copy = "cp '" + text + "' '" + s.file("text.txt") + "'";
    if (std::system(copy.c_str()) != 0)
        return r;
    std::vector<std::string> environment;
    if (!voice)
        environment.push_back("VELKORN_VOICE");
    s.start({"15", "text.txt"}, environment);
    double shown = s.when_shown(start_prompt, 30);
    if (shown < 0)
        return r;
    r.prompt_ms = 1000 * shown;
    if (voice) {
        double heard_from = s.when_sound_from(0, 30);
        if (heard_from < 0)
            return r;
        voice_session::pause(std::max(0.0, heard_from + 0.5 - s.now()));
        double pressed = s.now();
        s.type("\r");
        double text_shown = s.when_shown(first_words, 10);
        if (text_shown > 0)
            r.to_text_ms = 1000 * (text_shown - pressed);
        while (s.captured_until() < pressed + 0.1 && s.now() < pressed + 5)
            voice_session::pause(0.002);
        // The notice's stretch of sound that the key fell in; the text's own
        // comes a good while later.
        for (const sound_span& span : s.sounds(0.02))
            if (span.start <= pressed && span.end >= pressed - 0.02)
                r.to_silence_ms = 1000 * std::max(0.0, span.end - pressed);
    }
    s.type("\x1B");
    s.wait_exit(10);
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "compare") == 0)
        return compare(argv[2], argv[3], std::atoi(argv[4]));
    if (argc != 4 || std::strcmp(argv[1], "voice") != 0) {
        std::fprintf(stderr, "usage: start_prompt_bench compare text.txt utf8-text.txt rounds\n"
                             "       start_prompt_bench voice text.txt pairs\n");
        return 2;
    }
    std::string text = argv[2];
    int pairs = std::atoi(argv[3]);
    std::vector<double> with_voice, without, difference, to_silence, to_text;
    for (int pair = 0; pair < pairs; ++pair) {
        voice_run a, b;
        if (pair % 2 == 0) {
            a = run_once(text, true);
            b = run_once(text, false);
        } else {
            b = run_once(text, false);
            a = run_once(text, true);
        }
        if (a.prompt_ms < 0 || b.prompt_ms < 0) {
            std::fprintf(stderr, "the start prompt never came\n");
            return 1;
        }
        with_voice.push_back(a.prompt_ms);
        without.push_back(b.prompt_ms);
        difference.push_back(a.prompt_ms - b.prompt_ms);
        if (a.to_silence_ms >= 0)
            to_silence.push_back(a.to_silence_ms);
        if (a.to_text_ms >= 0)
            to_text.push_back(a.to_text_ms);
        std::printf("  pair %d: with the voice %.1f ms, without %.1f ms\n", pair + 1, a.prompt_ms, b.prompt_ms);
    }
    print("start to the start prompt, with the voice", with_voice);
    print("start to the start prompt, without it", without);
    print("the difference within each pair", difference);
    if (!to_silence.empty())
        print("Return 0.5 s into the notice to silence", to_silence);
    if (!to_text.empty())
        print("Return 0.5 s into the notice to the text on the screen", to_text);
    return 0;
}
