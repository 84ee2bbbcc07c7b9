// The built program with reading aloud on, run on a pseudo-terminal of 80x25,
// its sound captured through ALSA's file plugin into a FIFO. Everything it
// shows and every period of sound is stamped with the moment it arrived, on one
// clock, so a test can tell what was heard before what was shown.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A stretch of sound, in seconds since the program started.
struct sound_span {
    double start;
    double end;
};

class voice_session {
public:
    // A fresh directory, with the capture's FIFO and ALSA configuration in it.
    voice_session();
    ~voice_session();
    voice_session(const voice_session&) = delete;
    voice_session& operator=(const voice_session&) = delete;

    std::string file(const std::string& name) const { return dir + "/" + name; }

    // Starts the program in the directory. Environment entries are
    // "NAME=value"; "NAME" alone removes NAME.
    void start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
    // Sends keys to the terminal.
    void type(const std::string& keys);
    // Closes the terminal's other side, as a closed terminal window does.
    void hang_up();
    // Sends the program a signal.
    void send_signal(int number);
    // The program's process.
    pid_t program() const { return child; }
    // Seconds since the start.
    double now() const;
    // When the UTF-8 text had first all come to the terminal, waiting for it at
    // most timeout seconds; -1 when it never came.
    double when_shown(const std::string& text, double timeout);
    // Waits at most timeout seconds for the program to end; its exit status then
    // (128 + the signal that ended it), or -1 while it still runs.
    int wait_exit(double timeout);
    // Sleeps for seconds.
    static void pause(double seconds);

    // The stretches of sound so far; silences shorter than join are bridged.
    std::vector<sound_span> sounds(double join = 0.3);
    // When the first stretch of sound that begins at after or later had been
    // heard, once the sound from its start on had lasted at least lasting
    // seconds: its start, waiting for that at most timeout seconds; -1 when it
    // never came. A click of a few samples is no sound here: the beeper's silent
    // reset can give one when the clock is slowed by libfaketime.
    double when_sound_from(double after, double timeout, double lasting = 0, double join = 0.3);
    // When what is heard, from its first sound on, had lasted at least seconds
    // and then the capture had gone on quiet for join: the end of its last
    // sound, waiting for that at most timeout seconds; -1 when it never came.
    double when_heard_for(double seconds, double timeout, double join = 0.3);
    // The same for what is heard from the first stretch that begins at after or
    // later.
    double when_heard_from(double after, double seconds, double timeout, double join = 0.3);
    // Once the program has ended (wait_exit), waits at most timeout seconds until
    // all it wrote to the terminal and all it played have been received: the
    // terminal's other side has closed and the capture been found empty since.
    bool all_received(double timeout);
    // The moment up to which the sound has been captured: what was heard until
    // then is all in sounds().
    double captured_until();
    // The samples so far, and the moment each one was heard.
    std::vector<int16_t> samples();
    double sample_time(size_t index);
    std::string shown();

    std::string dir;
    // The program start runs: the one built with the tests, unless a benchmark
    // sets another to compare.
    std::string program_path = VELKORN_BINARY;

private:
    struct arrival {
        double at;
        size_t end;  // bytes or samples received once this had come
    };
    void collect();
    void take_output(const char* bytes, size_t count);
    double time_of_sample_locked(size_t index) const;

    pid_t child = -1;
    int terminal = -1;
    int capture = -1;
    int status = -1;
    bool stopping = false;
    int64_t start_ns = 0;
    std::thread reader;
    std::mutex lock;
    std::string output;
    std::vector<arrival> output_arrivals;
    std::vector<int16_t> sound;
    std::vector<arrival> sound_arrivals;
    std::string odd_byte;
    bool terminal_closed = false;
    // How often the reader has found the capture empty.
    uint64_t capture_emptied = 0;
};

// Open JTalk's own reading of one line of UTF-8 text, as the program runs it:
// the speech's length in seconds from its first loud sample to its last.
double engine_voice_seconds(const std::string& line);

// The start prompt as the terminal shows it, in UTF-8.
extern const std::string start_prompt;
// The hidden start notice for a number of minutes, as the engine reads it.
std::string start_notice(int minutes);
// How long the engine's reading of that notice lasts (made once for each number).
double notice_seconds(int minutes);
// Waits for the start prompt and then for the notice, read while the prompt
// waits, to have been heard to its end, so that all heard after the start key
// is the text's: when the prompt was shown, or -1 when either never came.
double prompt_after_notice(voice_session& s, int minutes = 15);

// Whether the engine, dictionary and voice of a stock Debian installation are
// there; the tests of reading aloud need them (scripts/setup.sh installs them).
bool engine_installed();

// Debian's libfaketime, wherever the machine's architecture puts it; empty
// when it is not installed.
std::string clock_shifter();

// Code page 932 of a UTF-8 text, for files and expectations written readably.
std::string cp932_of(const std::string& utf8);
// A UTF-8 text in another encoding (EUC-JP), up to a character it cannot hold.
std::string encoded_as(const char* encoding, const std::string& utf8);
