// Running Open JTalk for one sentence. It loads its dictionary and voice before
// it reads its input, so it can be started ahead; it reads only the first line
// and writes its WAV only once the whole sentence is made, so a sentence costs
// one process and one read of the pipe to its end.
#include "machine/host/voice/voice_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "machine/host/system/messages.h"
#include "machine/host/system/monotonic.h"
#include "machine/host/system/worker_io.h"
#include "machine/host/processes/processes.h"
#include "machine/host/text/encodings.h"
#include "machine/host/voice/voice_settings.h"
#include "machine/host/voice/voice_wav.h"

extern char** environ;

namespace {

// The last shortage (an errno) that kept an engine from starting, or 0.
std::atomic<int> start_shortage{0};

// False, with the shortage kept when the system ran short of something.
bool not_started()
{
    int error = errno;
    if (!shortage_named(error).empty())
        start_shortage.store(error);
    return false;
}

// An engine ends as soon as it has written its sound; one that has not within
// this is taken to hang.
constexpr int64_t engine_exit_bound_ns = 1'000'000'000;

void close_both(int fds[2])
{
    close(fds[0]);
    close(fds[1]);
}

// A child that stopped reading is its own business: what it said is judged by its output.
void write_text(int fd, const std::string& text)
{
    write_all_from_worker(fd, text.data(), text.size());
}

pid_t start_engine(const engine_settings& settings, int input, int output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    // Its warnings (a line with nothing to say, for one) are not for the screen.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::string rate_text = settings.rate;
    std::string sample_rate = std::to_string(engine_rate);
    const char* arguments[] = {
        settings.program.c_str(), "-x", settings.dictionary.c_str(), "-m", settings.voice.c_str(),
        "-r", rate_text.c_str(), "-s", sample_rate.c_str(), "-ow", "/dev/stdout", nullptr,
    };
    pid_t child = start_child(settings.program.c_str(), const_cast<char* const*>(arguments), &actions);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// Takes what the engine has written, to the end of what the pipe holds; an
// engine that writes faster than this reads is stopped by its bound of size.
void take_output(engine_process& engine)
{
    char buffer[65536];
    for (;;) {
        ssize_t n = read(engine.output, buffer, sizeof buffer);
        if (n > 0) {
            engine.wav.append(buffer, static_cast<size_t>(n));
            if (engine.wav.size() > engine.most_bytes) {
                engine.state = engine_state::too_much;
                return;
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN)
            engine.state = engine_state::written;
        return;
    }
}

// Closes the pipes, ends the engine (at once unless it has written all) and
// whatever it started, and reaps it; whether it ended by itself, and how.
bool reap(engine_process& engine, int& status)
{
    if (engine.input >= 0)
        close(engine.input);
    close(engine.output);
    // One that has written all its sound and does not end (a wrapper that
    // hangs after it) is ended, and its sound kept.
    bool ended = engine.state == engine_state::written
        && child_ended_by(engine.pid, status, monotonic_ns() + engine_exit_bound_ns, false);
    // A wrapper's own children go with it.
    end_child(engine.pid);
    return ended;
}

// Open JTalk's answer to a line with nothing to say (a rule of box-drawing
// characters, a lone middle dot): status 1, and not a byte written.
bool said_nothing(int status, const std::string& wav)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 1 && wav.empty();
}

}  // namespace

bool engine_begin(const engine_settings& settings, engine_process& engine)
{
    engine = engine_process{};
    int to_engine[2];
    int from_engine[2];
    if (pipe2(to_engine, O_CLOEXEC) != 0)
        return not_started();
    if (pipe2(from_engine, O_CLOEXEC) != 0) {
        int error = errno;
        close_both(to_engine);
        errno = error;
        return not_started();
    }
    pid_t child = start_engine(settings, to_engine[0], from_engine[1]);
    int error = errno;
    close(to_engine[0]);
    close(from_engine[1]);
    if (child < 0) {
        close(to_engine[1]);
        close(from_engine[0]);
        errno = error;
        return not_started();
    }
    engine.pid = child;
    engine.input = to_engine[1];
    engine.output = from_engine[0];
    engine.speaking_rate = std::max(std::strtod(settings.rate.c_str(), nullptr), slowest_rate);
    fcntl(engine.output, F_SETFL, O_NONBLOCK);
    return true;
}

void engine_give(engine_process& engine, const std::string& line)
{
    engine.most_bytes = most_wav_bytes(line, engine.speaking_rate);
    // A sentence is far shorter than a pipe holds, so this write never waits.
    write_text(engine.input, line + "\n");
    close(engine.input);
    engine.input = -1;
}

void engine_deadline_start(engine_deadline& deadline, int64_t bound_ns)
{
    deadline.last_look = monotonic_ns();
    deadline.at = deadline.last_look + bound_ns;
}

namespace {

// Far more than a wait overshoots what it asked for, far less than a jump that
// would make an engine look slow.
constexpr int64_t clock_jump_ns = 1'000'000'000;

// Looks at the clock now, asked_ns after the last look was meant to be: a step
// far beyond that is the clock jumping, and the whole step moves the deadline.
int64_t look_at_clock(engine_deadline& deadline, int64_t asked_ns)
{
    int64_t now = monotonic_ns();
    int64_t step = now - deadline.last_look;
    if (deadline.at != no_deadline && step > asked_ns + clock_jump_ns)
        deadline.at += step;
    deadline.last_look = now;
    return now;
}

}  // namespace

bool engine_follow(engine_process& engine, engine_deadline& deadline, int wake)
{
    if (engine.pid < 0 || engine.state != engine_state::writing)
        return false;
    int64_t now = look_at_clock(deadline, 0);
    int64_t asked = std::max<int64_t>(0, deadline.at - now);
    pollfd fds[2] = {{engine.output, POLLIN, 0}, {wake, POLLIN, 0}};
    poll_until(fds, 2, deadline.at);
    if (fds[0].revents != 0)
        take_output(engine);
    // However fast its bytes come, the engine has no more time than the bound.
    if (engine.state == engine_state::writing && look_at_clock(deadline, asked) >= deadline.at)
        engine.state = engine_state::too_slow;
    return engine.state == engine_state::writing;
}

engine_result engine_end(engine_process& engine, std::vector<int16_t>& samples)
{
    samples.clear();
    if (engine.pid < 0)
        return engine_result::failed;
    int status = 0;
    bool ended_itself = reap(engine, status);
    engine_state state = engine.state;
    std::string wav = std::move(engine.wav);
    engine = engine_process{};
    if (state == engine_state::too_slow)
        return engine_result::too_slow;
    if (state == engine_state::too_much)
        return engine_result::too_much;
    if (state != engine_state::written)
        return engine_result::failed;  // ended before it had written all
    if (ended_itself && said_nothing(status, wav))
        return engine_result::sound;
    std::vector<int16_t> all;
    if ((ended_itself && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) || !wav_samples(wav, all))
        return engine_result::failed;
    samples = trimmed_to_words(all);
    return engine_result::sound;
}

void engine_discard(engine_process& engine)
{
    if (engine.pid < 0)
        return;
    engine.state = engine_state::writing;  // whatever it wrote is not wanted
    int status = 0;
    reap(engine, status);
    engine = engine_process{};
}

int engine_start_shortage()
{
    return start_shortage.load();
}

engine_result synthesize(const engine_settings& settings, const std::string& line, std::vector<int16_t>& samples,
                         int bound_ms)
{
    engine_process engine;
    if (!engine_begin(settings, engine)) {
        samples.clear();
        return engine_result::failed;
    }
    engine_give(engine, line);
    // This runs before the program starts (or in a benchmark), where no signal
    // is to be acted on: it waits on the pipe alone.
    engine_deadline deadline;
    engine_deadline_start(deadline, int64_t{bound_ms} * 1'000'000);
    while (engine_follow(engine, deadline, -1)) {
    }
    return engine_end(engine, samples);
}

std::vector<int16_t> trimmed_to_words(const std::vector<int16_t>& samples)
{
    auto loud = [](int16_t v) { return v > silence_level || v < -silence_level; };
    auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end())
        return {};
    auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    size_t begin = static_cast<size_t>(first - samples.begin());
    size_t end = static_cast<size_t>(last - samples.begin());
    size_t lead = static_cast<size_t>(engine_rate) * lead_margin_ms / 1000;
    size_t tail = static_cast<size_t>(engine_rate) * tail_margin_ms / 1000;
    begin = begin > lead ? begin - lead : 0;
    end = std::min(samples.size(), end + tail);
    return {samples.begin() + static_cast<long>(begin), samples.begin() + static_cast<long>(end)};
}

std::string utf8_of_cp932(const std::string& cp932)
{
    return cp932_to_utf8(cp932);
}

bool cp932_converter_present()
{
    return cp932_to_utf8_available();
}
