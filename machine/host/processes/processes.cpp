#include "machine/host/processes/processes.h"
#include "machine/host/system/monotonic.h"
#include "machine/host/system/wait.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <ctime>
#include <unistd.h>


extern char** environ;

namespace {

// The engines at work and started ahead (started by the voice's worker) and a
// command run (by the program's thread): a few slots are plenty, and a fixed
// table of lock-free atomics is safe to share and to read from a signal handler.
constexpr int most_children = 8;
// Where the kernel gives no descriptor for a child's end, how often it is looked at.
constexpr int64_t child_look_ns = 5'000'000;
std::atomic<pid_t> children[most_children];
static_assert(std::atomic<pid_t>::is_always_lock_free, "end_children runs in signal handlers");

// A child is started on one thread while the end may begin on another: the
// end waits for a start under way to be remembered, and a start that finds
// the end begun ends its child itself, so that none slips between the two.
std::atomic<int> starts_under_way{0};
std::atomic<bool> ending{false};
static_assert(std::atomic<int>::is_always_lock_free, "end_children runs in signal handlers");
// How long the end waits for a start under way: far more than a spawn takes.
constexpr int start_wait_steps = 100;
constexpr long start_wait_step_ns = 1'000'000;

bool remember(pid_t child)
{
    for (auto& slot : children) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, child))
            return true;
    }
    return false;
}

}  // namespace

void child_reaped(pid_t child)
{
    for (auto& slot : children) {
        pid_t reaped = child;
        slot.compare_exchange_strong(reaped, 0);
    }
}

pid_t start_child(const char* path, char* const arguments[], const posix_spawn_file_actions_t* actions)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Nothing blocked (the voice's worker blocks every signal), and a closed pipe
    // ending it as usual (the host ignores SIGPIPE).
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTTOU);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t child = -1;
    starts_under_way.fetch_add(1);
    int failed = ending.load() ? -1 : posix_spawn(&child, path, actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    bool remembered = failed == 0 && remember(child);
    starts_under_way.fetch_sub(1);
    if (failed != 0)
        return -1;
    if (!remembered || ending.load()) {
        // A child the end cannot find is not let run.
        kill(-child, SIGKILL);
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        return -1;
    }
    return child;
}

bool child_ended_by(pid_t child, int& status, int64_t deadline, bool on_program_thread)
{
    int ends = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    bool ended = false;
    for (;;) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) {
            ended = true;
            break;
        }
        int64_t now = monotonic_ns();
        if (now >= deadline)
            break;
        // Where the kernel gives no descriptor for the child's end, it is looked at now and then.
        pollfd end{ends, POLLIN, 0};
        int count = ends >= 0 ? 1 : 0;
        int64_t until = ends >= 0 ? deadline : std::min(deadline, now + child_look_ns);
        if (on_program_thread)
            wait_for(&end, count, until);
        else
            poll_until(&end, count, until);
    }
    if (ends >= 0)
        close(ends);
    return ended;
}

void end_child(pid_t child)
{
    kill(-child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    child_reaped(child);
}

void end_children()
{
    ending.store(true);
    for (int i = 0; i < start_wait_steps && starts_under_way.load() > 0; ++i) {
        timespec step{0, start_wait_step_ns};
        nanosleep(&step, nullptr);
    }
    for (auto& slot : children) {
        pid_t child = slot.load();
        if (child != 0)
            kill(-child, SIGKILL);
    }
}
