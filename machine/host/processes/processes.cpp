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
#include <unistd.h>


extern char** environ;

namespace {

// Every child the program has not yet waited for: the engines at work and
// started ahead (started by the voice's worker), a command run and the restore
// writer (by the program's thread). A few slots are plenty, and a fixed table of
// lock-free atomics is safe to share and to read from a signal handler.
constexpr int most_children = 8;
// Where the kernel gives no descriptor for a child's end, how often it is looked at.
constexpr int64_t child_look_ns = 5'000'000;
// A killed child is gone in a moment; one that is not within this long (held in
// a device that does not answer) is left to be reaped with the program, so that
// no end hangs on it.
constexpr int64_t killed_child_bound_ns = 2'000'000'000;
std::atomic<pid_t> children[most_children];
static_assert(std::atomic<pid_t>::is_always_lock_free, "end_children runs in signal handlers");

// A child is started on one thread while the end may begin on another: the
// end waits for a start under way to be remembered, and a start that finds
// the end begun ends its child itself, so that none slips between the two.
std::atomic<int> starts_under_way{0};
std::atomic<bool> ending{false};
static_assert(std::atomic<int>::is_always_lock_free, "end_children runs in signal handlers");
// How long the end waits for a start under way: far more than a spawn takes.
constexpr int64_t start_wait_ns = 100'000'000;
constexpr int64_t start_wait_step_ns = 1'000'000;

bool remember(pid_t child)
{
    for (auto& slot : children) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, child))
            return true;
    }
    return false;
}

// Takes the child out of the table: whether it was there, so that of two ends
// of the same child (the end path and its owner) only one goes on.
bool forget(pid_t child)
{
    bool found = false;
    for (auto& slot : children) {
        pid_t known = child;
        found = slot.compare_exchange_strong(known, 0) || found;
    }
    return found;
}

// The two steps of every end of a child: its whole group killed at once, so
// that whatever it started goes with it, and the child reaped. A writer just
// forked has no group of its own until its setsid: it is killed by its id.
void kill_group(pid_t child)
{
    if (kill(-child, SIGKILL) != 0)
        kill(child, SIGKILL);
}

void reap_by(pid_t child, int64_t deadline)
{
    int status = 0;
    child_ended_by(child, status, deadline, false);
}

void kill_and_reap(pid_t child)
{
    kill_group(child);
    reap_by(child, monotonic_ns() + killed_child_bound_ns);
}

// A child just started is kept in the table, or, when the table is full or (for
// a program started) the end has begun, ended at once: none runs that the end
// cannot find.
pid_t kept_or_ended(pid_t child, bool remembered, bool end_begun)
{
    if (!remembered) {
        kill_and_reap(child);
        return -1;
    }
    if (end_begun) {
        end_child(child);
        return -1;
    }
    return child;
}

}  // namespace

void child_reaped(pid_t child)
{
    forget(child);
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
    if (failed != 0) {
        errno = failed > 0 ? failed : ECANCELED;
        return -1;
    }
    return kept_or_ended(child, remembered, ending.load());
}

pid_t fork_child()
{
    // _Fork runs no fork handlers, so it is safe in a signal handler too. The
    // end path itself starts the restore writer: the end begun refuses none.
    pid_t child = _Fork();
    if (child <= 0)
        return child;
    return kept_or_ended(child, remember(child), false);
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
    if (forget(child))
        kill_and_reap(child);
}

void end_children()
{
    ending.store(true);
    // Not the program's wait, which would act on the ending signal that brought
    // the program here: this runs in signal handlers and with every signal
    // blocked, so it waits through the raw primitive.
    int64_t give_up = monotonic_ns() + start_wait_ns;
    for (int64_t now = monotonic_ns(); starts_under_way.load() > 0 && now < give_up; now = monotonic_ns())
        poll_until(nullptr, 0, std::min(give_up, now + start_wait_step_ns));
    // Every group killed before any is waited for, so that they go together.
    pid_t ended[most_children];
    for (int i = 0; i < most_children; ++i) {
        ended[i] = children[i].exchange(0);
        if (ended[i] != 0)
            kill_group(ended[i]);
    }
    int64_t deadline = monotonic_ns() + killed_child_bound_ns;
    for (pid_t child : ended)
        if (child != 0)
            reap_by(child, deadline);
}
