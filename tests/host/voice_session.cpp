/*
 * Runs a program on a pseudo-terminal with its ALSA output led into a FIFO, and records its text
 * and 16-bit samples with their arrival times on one clock, so that a test can ask when something
 * was shown or heard. The constructor prepares the FIFO and the sound configuration, start()
 * launches the child and then a reader thread that fills the buffers, and the waiting methods poll
 * those buffers under the shared lock. The free functions at the end run the speech engine
 * directly, to learn how long a line should sound.
 */
#include "tests/host/voice_session.h"

#include <fcntl.h>
#include <glob.h>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

#include "tests/host/program_run.h"
#include "tests/host/wav_analysis.h"

namespace {

// Each 16-bit value counts as 1/48000 s, so the captured stream has to be one channel at this rate
// for sample times to be right.
constexpr double rate = 48000.0;
// Louder than this is sound; the engine's quietest words stay well above it.
constexpr int loud = 400;
constexpr char cursor_query[] = "\x1B[6n";

int64_t monotonic_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

const char* const debian_engine = "/usr/bin/open_jtalk";
const char* const debian_dictionary = "/var/lib/mecab/dic/open-jtalk/naist-jdic";
const char* const debian_voice = "/usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice";

}  // namespace

voice_session::voice_session()
{
    char name[] = "/tmp/velkorn-speech-XXXXXX";
    // mkdtemp replaces the X's in place, so the name has to be a writable array and not a literal.
    dir = mkdtemp(name);
    mkfifo(file("sound.fifo").c_str(), 0600);
    // Held for reading and writing, so that it never reads as ended while the
    // program's audio is not yet open or between two of its opens.
    capture = open(file("sound.fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    // Raw format writes no header, so every byte in the FIFO belongs to a sample. The child finds
    // this file through ALSA_CONFIG_PATH, set in start().
    std::ofstream(file("asound.conf")) << "pcm.!default { type file; slave.pcm { type null }; file \""
                                       << file("sound.fifo") << "\"; format \"raw\" }\n";
}

voice_session::~voice_session()
{
    // A negative status means the exit has not been collected yet; the kill is followed by a wait
    // so that no zombie is left.
    if (child > 0 && status < 0) {
        kill(child, SIGKILL);
        wait_exit(5);
    }
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    // The reader polls both descriptors, so it must have finished before they are closed.
    if (reader.joinable())
        reader.join();
    if (terminal >= 0)
        close(terminal);
    close(capture);
    std::string command = "rm -rf '" + dir + "'";
    if (std::system(command.c_str()) != 0)
        return;
}

void voice_session::start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    winsize size{25, 80, 0, 0};
    // Taken before the fork, so that the program's own start-up counts in every time reported by
    // now().
    start_ns = monotonic_ns();
    child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child == 0) {
        // From here to the _exit this is the child. It leaves by _exit and not exit, so that
        // handlers and buffers copied from the test process are not run or flushed a second time.
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        unsetenv("COMSPEC");
        unsetenv("VELKORN_SPEECH_DEVICE");
        setenv("LANG", "C.UTF-8", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("TERM", "xterm", 1);
        setenv("VELKORN_VOICE", "jtalk", 1);
        // The user's own pronunciations and caches are not the test's.
        setenv("XDG_CONFIG_HOME", file("config").c_str(), 1);
        setenv("XDG_CACHE_HOME", file("cache").c_str(), 1);
        setenv("ALSA_CONFIG_PATH", file("asound.conf").c_str(), 1);
        // Applied after the defaults above, so the caller's entries have the last word.
        apply_environment(environment);
        std::vector<char*> argv{program_path.data()};
        // The pointers refer to the caller's strings, which live until execv replaces the process.
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program_path.c_str(), argv.data());
        _exit(127);
    }
    // Non-blocking, so that a read in collect() returns EAGAIN instead of holding up the capture
    // of sound.
    fcntl(terminal, F_SETFL, fcntl(terminal, F_GETFL) | O_NONBLOCK);
    reader = std::thread([this] { collect(); });
}

double voice_session::now() const
{
    return static_cast<double>(monotonic_ns() - start_ns) / 1e9;
}

void voice_session::pause(double seconds)
{
    // Splits into whole seconds and nanoseconds: 1.25 becomes 1 and 250000000. An interrupted
    // nanosleep leaves the remainder in t, and the loop sleeps just that.
    timespec t{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
    while (nanosleep(&t, &t) != 0) {
    }
}

void voice_session::type(const std::string& keys)
{
    if (write(terminal, keys.data(), keys.size()) < 0)
        return;
}

void voice_session::hang_up()
{
    // Closing the master side hangs up the child's terminal. The -1 makes collect() leave the
    // terminal out of its poll and keeps the destructor from closing the descriptor twice.
    std::lock_guard<std::mutex> hold(lock);
    if (terminal >= 0)
        close(terminal);
    terminal = -1;
}

void voice_session::send_signal(int number)
{
    kill(child, number);
}

// The terminal's side: the view asks once where the cursor stands.
void voice_session::take_output(const char* bytes, size_t count)
{
    std::lock_guard<std::mutex> hold(lock);
    size_t before = output.size();
    output.append(bytes, count);
    output_arrivals.push_back({now(), output.size()});
    // The query is four bytes, so at most three of them can lie in earlier reads. With 10 bytes
    // before, the search starts at 7: a split query is found, while one that ended at 10 began at
    // 6 and is not answered again.
    size_t from = before >= 3 ? before - 3 : 0;
    if (output.find(cursor_query, from) != std::string::npos && write(terminal, "\x1B[1;1R", 6) < 0)
        return;
}

void voice_session::collect()
{
    char buffer[65536];
    bool terminal_open = true;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (stopping)
                return;
        }
        int shown_fd;
        {
            std::lock_guard<std::mutex> hold(lock);
            shown_fd = terminal_open ? terminal : -1;
        }
        // poll ignores a negative descriptor, so sound is still collected after the terminal is
        // gone. The 10 ms limit lets the loop notice stopping and count an empty FIFO even when
        // nothing arrives.
        pollfd waits[2] = {{capture, POLLIN, 0}, {shown_fd, POLLIN, 0}};
        poll(waits, 2, 10);
        ssize_t n = (waits[0].revents & POLLIN) ? read(capture, buffer, sizeof buffer) : 0;
        if (n > 0) {
            std::lock_guard<std::mutex> hold(lock);
            // A read may end in the middle of a sample. Of 5 bytes, 4 make two samples, low byte
            // first, and the fifth is put in front of the next read.
            std::string bytes = odd_byte + std::string(buffer, static_cast<size_t>(n));
            size_t whole = bytes.size() / 2 * 2;
            for (size_t i = 0; i < whole; i += 2)
                sound.push_back(static_cast<int16_t>(static_cast<unsigned char>(bytes[i])
                                                     | static_cast<unsigned char>(bytes[i + 1]) << 8));
            odd_byte = bytes.substr(whole);
            sound_arrivals.push_back({now(), sound.size()});
        } else {
            std::lock_guard<std::mutex> hold(lock);
            // Counts the rounds in which the FIFO had nothing to give; all_received() relies on
            // this count.
            ++capture_emptied;
        }
        if (shown_fd >= 0 && (waits[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
            ssize_t got = read(shown_fd, buffer, sizeof buffer);
            if (got > 0)
                take_output(buffer, static_cast<size_t>(got));
            else if (got == 0 || errno != EAGAIN) {
                terminal_open = false;  // the program has ended: the terminal's other side is closed
                std::lock_guard<std::mutex> hold(lock);
                terminal_closed = true;
            }
        }
    }
}

// Tells whether all the text and sound of an ended program is in the buffers. wait_exit() must
// have collected the exit first, otherwise this returns false at once.
bool voice_session::all_received(double timeout)
{
    if (status < 0)
        return false;
    uint64_t emptied;
    {
        std::lock_guard<std::mutex> hold(lock);
        emptied = capture_emptied;
    }
    // The first time it is found empty after this may have been looked at
    // before the program's last write; the second was looked at after it.
    double until = now() + timeout;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock);
            if (terminal_closed && capture_emptied >= emptied + 2)
                return true;
        }
        if (now() > until)
            return false;
        pause(0.005);
    }
}

// Gives the time at which the first occurrence of the text was complete, or -1 on timeout. Text at
// byte 100 and 11 long ends at 111; with reads ending at 105 and 300, the second one's time is
// returned. The search runs over raw output, so an escape sequence inside the text prevents a
// match.
double voice_session::when_shown(const std::string& text, double timeout)
{
    double until = now() + timeout;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock);
            size_t at = output.find(text);
            if (at != std::string::npos) {
                size_t end = at + text.size();
                for (const arrival& a : output_arrivals)
                    if (a.end >= end)
                        return a.at;
            }
        }
        if (now() > until)
            return -1;
        pause(0.005);
    }
}

// Returns the exit code, or 128 plus the signal number, so SIGKILL gives 137; -1 means still
// running at the timeout. The result is kept in status, and later calls return it without waiting
// again.
int voice_session::wait_exit(double timeout)
{
    double until = now() + timeout;
    while (status < 0) {
        int raw = 0;
        if (waitpid(child, &raw, WNOHANG) == child)
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        else if (now() > until)
            return -1;
        else
            pause(0.001);  // fine enough for a benchmark to time the end by
    }
    return status;
}

// A period's samples reach the FIFO once they have been played out, the last
// at the moment they arrived.
double voice_session::time_of_sample_locked(size_t index) const
{
    // The caller holds the lock. Finds the read that brought the sample and counts back from its
    // end: if a read arrived at 2.0 and ended at 9600, sample 4800 is at 2.0 - 4800/48000 = 1.9.
    // An index not captured yet gets the last arrival's time, or 0 with no sound.
    auto a = std::upper_bound(sound_arrivals.begin(), sound_arrivals.end(), index,
                              [](size_t i, const arrival& x) { return i < x.end; });
    if (a == sound_arrivals.end())
        return sound_arrivals.empty() ? 0 : sound_arrivals.back().at;
    return a->at - static_cast<double>(a->end - index) / rate;
}

double voice_session::sample_time(size_t index)
{
    std::lock_guard<std::mutex> hold(lock);
    return time_of_sample_locked(index);
}

std::vector<int16_t> voice_session::samples()
{
    std::lock_guard<std::mutex> hold(lock);
    return sound;
}

std::string voice_session::shown()
{
    std::lock_guard<std::mutex> hold(lock);
    return output;
}

// Groups loud samples into spans, bridging quiet gaps of up to join seconds. With join 0.3, loud
// samples at 1.0, 1.2 and 2.0 give the spans 1.0 to 1.2 and 2.0 to 2.0, so a lone click has no
// length.
std::vector<sound_span> voice_session::sounds(double join)
{
    std::lock_guard<std::mutex> hold(lock);
    std::vector<sound_span> spans;
    for (size_t i = 0; i < sound.size(); ++i) {
        if (sound[i] <= loud && sound[i] >= -loud)
            continue;
        double t = time_of_sample_locked(i);
        if (!spans.empty() && t - spans.back().end <= join)
            spans.back().end = t;
        else
            spans.push_back({t, t});
    }
    return spans;
}

double voice_session::captured_until()
{
    std::lock_guard<std::mutex> hold(lock);
    return sound_arrivals.empty() ? 0 : sound_arrivals.back().at;
}

// Returns the start of the first sound at or after the given time, or -1 on timeout. Spans of 20
// ms or less are passed over as clicks.
double voice_session::when_sound_from(double after, double timeout, double lasting, double join)
{
    double until = now() + timeout;
    for (;;) {
        std::vector<sound_span> spans = sounds(join);
        for (const sound_span& span : spans)
            if (span.start >= after && span.end - span.start > 0.02) {
                // Measured to the end of the latest span, gaps included: spans 2.0 to 2.5 and 3.0
                // to 3.4 last 1.4 from 2.0. If that is too short, the loop waits for more sound
                // and does not try a later span, which would report the wrong start.
                if (spans.back().end - span.start >= lasting)
                    return span.start;
                break;
            }
        if (now() > until)
            return -1;
        pause(0.005);
    }
}

double voice_session::when_heard_for(double seconds, double timeout, double join)
{
    // -1 lies before the clock's zero, so sound counts from the session's beginning.
    return when_heard_from(-1, seconds, timeout, join);
}

// Returns when the sound ended, once it has spanned the wanted seconds and then stopped; -1 on
// timeout. A span that began before the given time is dropped whole, even if it runs on past it.
double voice_session::when_heard_from(double after, double seconds, double timeout, double join)
{
    double until = now() + timeout;
    for (;;) {
        std::vector<sound_span> spans = sounds(join);
        spans.erase(spans.begin(), std::find_if(spans.begin(), spans.end(),
                                                [after](const sound_span& s) { return s.start >= after; }));
        double captured_to = captured_until();
        // The silence is judged by captured audio and not by the clock, so a stalled stream is not
        // taken for an end. Spans 1.0 to 2.0 and 2.6 to 4.0 with join 0.5 cover 3 seconds, and 4.0
        // is returned once capture has passed 4.5.
        if (!spans.empty() && spans.back().end - spans.front().start >= seconds && captured_to > spans.back().end + join)
            return spans.back().end;
        if (now() > until)
            return -1;
        pause(0.005);
    }
}

// Has the engine speak the line into a WAV file and measures from the first loud sample to the
// last, leaving out the silence at both ends. Returns -1 if the engine fails or nothing is loud.
double engine_voice_seconds(const std::string& line)
{
    char name[] = "/tmp/velkorn-engine-XXXXXX";
    std::string dir = mkdtemp(name);
    std::ofstream(dir + "/line.txt") << line << "\n";
    std::string command = std::string(debian_engine) + " -x " + debian_dictionary + " -m " + debian_voice
        + " -r 1.0 -s 48000 -ow " + dir + "/line.wav " + dir + "/line.txt 2>/dev/null";
    wav_sound wav;
    double seconds = -1;
    if (std::system(command.c_str()) == 0 && read_wav(dir + "/line.wav", wav)) {
        auto is_loud = [](int16_t v) { return v > loud || v < -loud; };
        auto first = std::find_if(wav.samples.begin(), wav.samples.end(), is_loud);
        // base() points one past the last loud sample, so loud samples from 100 to 48099 give
        // 48000, one second at 48000 Hz. With none loud, first is the end and last the beginning,
        // and the test below fails.
        auto last = std::find_if(wav.samples.rbegin(), wav.samples.rend(), is_loud).base();
        if (first < last)
            seconds = static_cast<double>(last - first) / wav.rate;
    }
    std::string remove = "rm -rf '" + dir + "'";
    if (std::system(remove.c_str()) != 0)
        return seconds;
    return seconds;
}

const std::string start_prompt = "リターンキーでスタート";

std::string start_notice(int minutes)
{
    return " " + std::to_string(minutes) + "ﾌﾝｺﾞﾄﾆﾖﾐｱｹﾞｦﾃｲｼｼﾏｽ ﾘﾀｰﾝｷｰﾃﾞｼﾞｯｺｰ ｴｽｹｰﾌﾟｷｰﾃﾞﾁｭｳﾀﾞﾝ";
}

double notice_seconds(int minutes)
{
    // Running the engine is slow, so each length is measured once per process; a failed
    // measurement's -1 is kept too.
    static std::map<int, double> made;
    auto found = made.find(minutes);
    if (found == made.end())
        found = made.emplace(minutes, engine_voice_seconds(start_notice(minutes))).first;
    return found->second;
}

// Waits for the prompt and then for the spoken notice to finish, and returns when the prompt was
// shown, or -1. Nine tenths of the engine's own length is enough, so a 10 second notice passes
// from 9 seconds on.
double prompt_after_notice(voice_session& s, int minutes)
{
    double shown = s.when_shown(start_prompt, 30);
    if (shown < 0 || s.when_heard_for(0.9 * notice_seconds(minutes), 30) < 0)
        return -1;
    return shown;
}

// Gives the path of the libfaketime library, or an empty string where it is not installed. The
// wildcard covers the directory named after the machine's architecture.
std::string clock_shifter()
{
    glob_t found;
    std::string path;
    if (glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
        path = found.gl_pathv[0];
    globfree(&found);
    return path;
}

bool engine_installed()
{
    return access(debian_engine, X_OK) == 0 && access((std::string(debian_dictionary) + "/sys.dic").c_str(), R_OK) == 0
        && access(debian_voice, R_OK) == 0;
}

std::string cp932_of(const std::string& utf8)
{
    return encoded_as("CP932", utf8);
}

std::string encoded_as(const char* encoding, const std::string& utf8)
{
    iconv_t converter = iconv_open(encoding, "UTF-8");
    std::vector<char> in(utf8.begin(), utf8.end());
    // iconv moves the pointers and lowers to_left as it writes, so the size less to_left is the
    // length produced. One three-byte kana gets 22 bytes of room; CP932 uses 2, to_left is 20, and
    // the string is cut to 2.
    std::string out(utf8.size() * 2 + 16, '\0');
    char* from = in.data();
    size_t from_left = in.size();
    char* to = out.data();
    size_t to_left = out.size();
    iconv(converter, &from, &from_left, &to, &to_left);
    iconv_close(converter);
    out.resize(out.size() - to_left);
    return out;
}
