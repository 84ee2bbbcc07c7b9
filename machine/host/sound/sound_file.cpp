// The WAV file of VELKORN_SOUND_FILE. The render thread writes it, the
// program's thread ends it on a normal end, and a signal's way out ends it from
// its handler: one atomic word says who holds it, so that the handler never
// writes the header while a write is half done, and nothing writes after the end.
#include "machine/host/sound/sound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "machine/host/sound/audio.h"
#include "machine/host/system/messages.h"
#include "machine/host/system/monotonic.h"
#include "machine/host/system/worker_io.h"

namespace {

constexpr const char* file_variable = "VELKORN_SOUND_FILE";
constexpr size_t header_bytes = 44;
constexpr int bytes_per_frame = 2;
// The RIFF size, 36 bytes more than the data, must fit in 32 bits: some 12
// hours of sound. Past that the file keeps what it has.
constexpr uint64_t most_data_bytes = 0xFFFF'FFFFu - 36 - 1;
// A write that stands this much later than the end of the one before follows a
// stretch in which nothing was rendered (the output slept, or skipped ahead):
// the stretch is kept as silence. Smaller steps are the stream's own drift.
constexpr int64_t gap_frames = sample_rate / 100;

enum holder : int { none, free_to_write, writing, ended };
std::atomic<int> state{none};
static_assert(std::atomic<int>::is_always_lock_free, "sound_file_end_now runs in signal handlers");

// Only the holder of the file (state writing, or ended by whoever ended it)
// touches these.
int fd = -1;
int64_t origin_ns = 0;        // the moment the first frame stands for
uint64_t data_bytes = 0;      // the sound's bytes, silence kept as a hole included
std::string path;             // for the notice of a failed write
int failure = 0;              // the errno of a write that failed; nothing is written after it
uint64_t failed_at_bytes = 0;

bool put_all(const void* bytes, size_t count, uint64_t offset)
{
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t n = pwrite(fd, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failure = n < 0 ? errno : ENOSPC;
            return false;
        }
        p += n;
        count -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

void put_le(unsigned char* at, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Async-signal-safe: a buffer on the stack and one pwrite.
bool write_header()
{
    unsigned char h[header_bytes] = {};
    uint32_t data = static_cast<uint32_t>(data_bytes);
    std::memcpy(h, "RIFF", 4);
    put_le(h + 4, 36 + data, 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put_le(h + 16, 16, 4);                                   // the format's size
    put_le(h + 20, 1, 2);                                    // PCM
    put_le(h + 22, 1, 2);                                    // mono
    put_le(h + 24, sample_rate, 4);
    put_le(h + 28, sample_rate * bytes_per_frame, 4);        // bytes a second
    put_le(h + 32, bytes_per_frame, 2);                      // bytes a frame
    put_le(h + 34, 16, 2);                                   // bits a sample
    std::memcpy(h + 36, "data", 4);
    put_le(h + 40, data, 4);
    return put_all(h, header_bytes, 0);
}

bool take(int from, int to)
{
    return state.compare_exchange_strong(from, to, std::memory_order_acquire);
}

// Waits, spinning, for a write under way to finish, then holds the file as
// ended; false when it was ended already (or never opened). A write takes
// microseconds; one held up far longer (a stuck file system) is not waited for.
bool take_for_end()
{
    int64_t give_up = monotonic_ns() + 200'000'000;
    for (;;) {
        int seen = free_to_write;
        if (state.compare_exchange_strong(seen, ended, std::memory_order_acquire))
            return true;
        if (seen != writing || monotonic_ns() >= give_up)
            return false;
        poll_until(nullptr, 0, monotonic_ns() + 100'000);
    }
}

// Silence up to the frame that stands for at_ns, as a hole in the file.
void keep_silence_until(int64_t at_ns)
{
    if (at_ns <= origin_ns)
        return;
    int64_t d = at_ns - origin_ns;
    uint64_t frame = static_cast<uint64_t>(d / ns_per_second * sample_rate + d % ns_per_second * sample_rate / ns_per_second);
    uint64_t at = std::min(frame * bytes_per_frame, most_data_bytes);
    if (at > data_bytes + gap_frames * bytes_per_frame)
        data_bytes = at;
}

void note_failure()
{
    if (failure != 0 && failed_at_bytes == 0)
        failed_at_bytes = data_bytes + 1;
}

}  // namespace

void sound_file_start()
{
    const char* value = std::getenv(file_variable);
    if (value == nullptr || *value == '\0')
        return;
    path = value;
    // Not blocking: a FIFO without a reader must not hold up the start.
    fd = open(value, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        refuse_to_start(std::string(file_variable) + " is " + path + ", which cannot be written (" + std::strerror(errno)
                        + "): set it to a file in a directory you may write to.");
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        refuse_to_start(std::string(file_variable) + " is " + path
                        + ", which is not a regular file: the sound is kept as a WAV file, whose header is written "
                          "again as it grows, so it must name a file.");
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (ftruncate(fd, 0) != 0 || !write_header())
        refuse_to_start(std::string(file_variable) + " is " + path + ", which cannot be written ("
                        + std::strerror(failure != 0 ? failure : errno) + ").");
    origin_ns = monotonic_ns();
    state.store(free_to_write, std::memory_order_release);
}

bool sound_file_on()
{
    return state.load() != none;
}

void sound_file_write(const int16_t* samples, size_t frames, int64_t first_ns)
{
    if (!take(free_to_write, writing))
        return;
    keep_silence_until(first_ns);
    size_t room = static_cast<size_t>((most_data_bytes - data_bytes) / bytes_per_frame);
    size_t count = std::min(frames, room);
    if (count > 0 && failure == 0) {
        if (put_all(samples, count * bytes_per_frame, header_bytes + data_bytes)) {
            data_bytes += count * bytes_per_frame;
            write_header();
        }
        note_failure();
    }
    state.store(free_to_write, std::memory_order_release);
}

void sound_file_end()
{
    if (!take_for_end())
        return;
    if (failure == 0) {
        keep_silence_until(monotonic_ns());
        // The silence at the end is a hole the file must reach.
        if (ftruncate(fd, static_cast<off_t>(header_bytes + data_bytes)) != 0)
            failure = errno;
        write_header();
        note_failure();
    }
    close(fd);
    if (failure == 0)
        return;
    uint64_t seconds = (failed_at_bytes - 1) / bytes_per_frame / sample_rate;
    std::string notice = "velkorn: the sound file " + shown_safely(path) + " could not be written on after "
        + std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s (" + std::strerror(failure)
        + "): it holds the sound until then.\n";
    // Never waited for: a full or lost error stream must not hold up the end.
    int error = 0;
    write_what_is_taken(STDERR_FILENO, notice.data(), notice.size(), error);
}

void sound_file_end_now()
{
    if (!take_for_end())
        return;
    if (failure == 0)
        write_header();
    close(fd);
}
