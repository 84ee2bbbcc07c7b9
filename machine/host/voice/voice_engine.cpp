// Running Open JTalk for one sentence. It loads its dictionary and voice before
// it reads its input, so it can be started ahead; it reads only the first line
// and writes its WAV only once the whole sentence is made, so a sentence costs
// one process and one read of the pipe to its end.
#include "machine/host/voice/voice_engine.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "machine/host/system/monotonic.h"
#include "machine/host/system/processes.h"
#include "machine/host/voice/voice_settings.h"

extern char** environ;

namespace {

constexpr int output_rate = 48000;
// An engine ends as soon as it has written its sound; one that has not within
// this is taken to hang.
constexpr int64_t engine_exit_bound_ns = 1'000'000'000;

uint32_t little_endian(const std::string& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// Straight lines between the samples: the engine makes 48 kHz when asked, so
// this only guards against a voice that insists on a rate of its own.
std::vector<int16_t> resampled(const std::vector<int16_t>& in, uint32_t rate)
{
    if (rate == output_rate || in.empty())
        return in;
    size_t count = static_cast<size_t>(static_cast<double>(in.size()) * output_rate / rate);
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        double at = static_cast<double>(i) * rate / output_rate;
        size_t j = static_cast<size_t>(at);
        double f = at - static_cast<double>(j);
        int a = in[std::min(j, in.size() - 1)];
        int b = in[std::min(j + 1, in.size() - 1)];
        out[i] = static_cast<int16_t>(a + (b - a) * f);
    }
    return out;
}

void close_both(int fds[2])
{
    close(fds[0]);
    close(fds[1]);
}

// Writes all of text, going on after signals; a child that stopped reading is
// its own business.
void write_text(int fd, const std::string& text)
{
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= static_cast<size_t>(n);
    }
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
    std::string sample_rate = std::to_string(output_rate);
    const char* arguments[] = {
        settings.program.c_str(), "-x", settings.dictionary.c_str(), "-m", settings.voice.c_str(),
        "-r", rate_text.c_str(), "-s", sample_rate.c_str(), "-ow", "/dev/stdout", nullptr,
    };
    pid_t child = start_child(settings.program.c_str(), const_cast<char* const*>(arguments), &actions);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

}  // namespace

bool engine_begin(const engine_settings& settings, engine_process& engine)
{
    engine = engine_process{};
    int to_engine[2];
    int from_engine[2];
    if (pipe2(to_engine, O_CLOEXEC) != 0)
        return false;
    if (pipe2(from_engine, O_CLOEXEC) != 0) {
        close_both(to_engine);
        return false;
    }
    pid_t child = start_engine(settings, to_engine[0], from_engine[1]);
    close(to_engine[0]);
    close(from_engine[1]);
    if (child < 0) {
        close(to_engine[1]);
        close(from_engine[0]);
        return false;
    }
    engine.pid = child;
    engine.input = to_engine[1];
    engine.output = from_engine[0];
    fcntl(engine.output, F_SETFL, O_NONBLOCK);
    return true;
}

void engine_give(engine_process& engine, const std::string& line)
{
    // A sentence is far shorter than a pipe holds, so this write never waits.
    write_text(engine.input, line + "\n");
    close(engine.input);
    engine.input = -1;
}

bool engine_take_output(engine_process& engine)
{
    char buffer[65536];
    for (;;) {
        ssize_t n = read(engine.output, buffer, sizeof buffer);
        if (n > 0) {
            engine.wav.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && errno == EAGAIN;
    }
}

engine_result engine_end(engine_process& engine, std::vector<int16_t>& samples, bool in_time)
{
    samples.clear();
    if (engine.pid < 0)
        return engine_result::failed;
    if (engine.input >= 0)
        close(engine.input);
    close(engine.output);
    if (!in_time)
        kill(engine.pid, SIGKILL);
    int status = 0;
    // One that has written all its sound and does not end (a wrapper that
    // hangs after it) is ended, and its sound kept.
    bool ended = child_ended_by(engine.pid, status, in_time ? monotonic_ns() + engine_exit_bound_ns : no_deadline, false);
    if (!ended) {
        kill(engine.pid, SIGKILL);
        child_ended_by(engine.pid, status, no_deadline, false);
    }
    // A wrapper's own children go with it.
    kill(-engine.pid, SIGKILL);
    child_reaped(engine.pid);
    std::string wav = std::move(engine.wav);
    engine = engine_process{};
    if (!in_time)
        return engine_result::too_slow;
    std::vector<int16_t> all;
    if (ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return engine_result::sound;  // silenced
    if ((ended && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) || !wav_samples(wav, all))
        return engine_result::failed;
    samples = trimmed_to_words(all);
    return engine_result::sound;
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
    // is to be acted on: it waits on the pipe alone, and a silence ends the
    // engine, which closes the pipe.
    int64_t deadline = monotonic_ns() + int64_t{bound_ms} * 1'000'000;
    bool in_time = true;
    pollfd from{engine.output, POLLIN, 0};
    while (engine_take_output(engine))
        if (poll_until(&from, 1, deadline) == 0) {
            in_time = false;
            break;
        }
    return engine_end(engine, samples, in_time);
}

bool wav_samples(const std::string& wav, std::vector<int16_t>& samples)
{
    if (wav.size() < 12 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0)
        return false;
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint32_t bits = 0;
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        std::string id = wav.substr(at, 4);
        size_t size = little_endian(wav, at + 4, 4);
        size_t body = at + 8;
        if (id == "fmt " && body + 16 <= wav.size()) {
            if (little_endian(wav, body, 2) != 1)
                return false;  // not plain PCM
            channels = little_endian(wav, body + 2, 2);
            rate = little_endian(wav, body + 4, 4);
            bits = little_endian(wav, body + 14, 2);
        } else if (id == "data") {
            if (channels == 0 || bits != 16 || rate == 0)
                return false;
            // A size beyond what came is taken to the end of what came.
            size_t end = std::min(wav.size(), body + size);
            size_t frame = 2 * channels;
            std::vector<int16_t> first_channel;
            first_channel.reserve((end - body) / frame);
            for (size_t p = body; p + frame <= end; p += frame)
                first_channel.push_back(static_cast<int16_t>(little_endian(wav, p, 2)));
            samples = resampled(first_channel, rate);
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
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
    size_t lead = static_cast<size_t>(output_rate) * lead_margin_ms / 1000;
    size_t tail = static_cast<size_t>(output_rate) * tail_margin_ms / 1000;
    begin = begin > lead ? begin - lead : 0;
    end = std::min(samples.size(), end + tail);
    return {samples.begin() + static_cast<long>(begin), samples.begin() + static_cast<long>(end)};
}

std::string utf8_of_cp932(const std::string& cp932)
{
    // One converter for the run; it keeps a state between calls.
    static iconv_t converter = iconv_open("UTF-8", "CP932");
    static std::mutex lock;
    std::string out;
    if (converter == reinterpret_cast<iconv_t>(-1))
        return out;
    std::lock_guard<std::mutex> hold(lock);
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> in(cp932.begin(), cp932.end());
    char* from = in.data();
    size_t from_left = in.size();
    char buffer[1024];
    while (from_left > 0) {
        char* to = buffer;
        size_t to_left = sizeof buffer;
        size_t result = iconv(converter, &from, &from_left, &to, &to_left);
        out.append(buffer, static_cast<size_t>(to - buffer));
        if (result == static_cast<size_t>(-1) && (errno == EILSEQ || errno == EINVAL)) {
            ++from;
            --from_left;
        }
    }
    return out;
}

bool cp932_converter_present()
{
    iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(converter);
    return true;
}
