"""The built program on a pseudo-terminal that the test controls: a terminal
that stops reading, one that goes away, a stop and continue from outside, a lone
Escape, and pipes that came non-blocking. Run by held_up_channels.sh."""
import errno
import fcntl
import os
import pty
import select
import signal
import sys
import termios
import time

velkorn, work = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what, file=sys.stderr)


def long_text(lines=20000):
    path = os.path.join(work, "long.txt")
    with open(path, "w") as f:
        for i in range(lines):
            f.write("line %d of a long text to show\n" % i)
    return path


def start(arguments):
    pid, master = pty.fork()
    if pid == 0:
        os.environ["LANG"] = "C.UTF-8"
        os.execv(velkorn, [velkorn] + arguments)
    return pid, master


def read_for(master, seconds):
    got = b""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select([master], [], [], max(0.0, end - time.monotonic()))
        if not ready:
            break
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        got += chunk
    return got


def read_until(master, text, seconds=10):
    got = b""
    end = time.monotonic() + seconds
    while text not in got and time.monotonic() < end:
        got += read_for(master, 0.05)
    return got


def ended_within(pid, seconds):
    """The wait status when the process ended within seconds, else None."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done == pid:
            return status
        time.sleep(0.005)
    return None


def reap(pid, seconds=60):
    """Waits for a run that must end by itself; one that has not within
    seconds is a failure, and is killed."""
    if ended_within(pid, seconds) is None:
        check(False, "a run still going after %d s" % seconds)
        kill_quietly(pid)


def state_of(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def canonical(master):
    return termios.tcgetattr(master)[3] & termios.ICANON != 0


def kill_quietly(pid):
    try:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    except OSError:
        pass


text = long_text()
restore = b"\x1b[m\x1b[?25h"

# ----- SIGTERM while the terminal reads nothing -----------------------------------
# The terminal's buffer fills and the program is held in its write; the signal
# still ends it at once, and the screen is put right once the terminal reads.
pid, master = start(["15", text])
read_until(master, "スタート".encode())
os.write(master, b"\r")
time.sleep(1.0)
os.kill(pid, signal.SIGTERM)
status = ended_within(pid, 1.0)
check(status is not None, "SIGTERM with the terminal not reading: still running after a second")
if status is None:
    kill_quietly(pid)
else:
    check(os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGTERM,
          "SIGTERM with the terminal not reading: not ended by the signal (status %d)" % status)
check(canonical(master), "SIGTERM with the terminal not reading: the terminal's mode is not restored")
rest = read_for(master, 3.0)
check(rest.endswith(restore), "SIGTERM with the terminal not reading: the restore sequence never came; "
      "the last bytes: %r" % rest[-40:])
os.close(master)

# ----- The terminal goes away during the display ----------------------------------
pid, master = start(["15", text])
read_until(master, "スタート".encode())
os.write(master, b"\r")
read_for(master, 0.3)
os.close(master)
gone_at = time.monotonic()
status = ended_within(pid, 2.0)
took = time.monotonic() - gone_at
check(status is not None and took < 0.5, "terminal gone: the program took %.3f s to end" % took)
if status is None:
    check(cpu_seconds(pid) < 0.5, "terminal gone: the program spins")
    kill_quietly(pid)
else:
    check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1 or os.WIFSIGNALED(status),
          "terminal gone: status %d" % status)

# ----- Any signal whose default ends a process restores the terminal first ---------
for number in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGALRM, signal.SIGVTALRM, signal.SIGXCPU,
               signal.SIGRTMIN, signal.SIGRTMAX):
    name = signal.Signals(number).name if number in signal.Signals._value2member_map_ else str(number)
    pid, master = start(["15", text])
    read_until(master, "スタート".encode())
    os.kill(pid, number)
    status = ended_within(pid, 3.0)
    check(status is not None and os.WIFSIGNALED(status) and os.WTERMSIG(status) == number,
          "%s at the start prompt: not ended by the signal (status %r)" % (name, status))
    if status is None:
        kill_quietly(pid)
    check(canonical(master), "%s at the start prompt: the terminal's mode is not restored" % name)
    rest = read_for(master, 3.0)
    check(rest.endswith(restore), "%s at the start prompt: no restore sequence; the last bytes: %r" % (name, rest[-40:]))
    os.close(master)

# ----- Keys typed while a speech device holds the run up -----------------------------
# The keys wait in a queue of 512 bytes; one that does not fit is dropped whole,
# so that an Escape typed after many others still ends the run, and the first
# byte of an arrow never stands alone to be taken for one.
def held_by_speech_device(typed):
    """Starts a run whose speech device (a FIFO of one page that is never read)
    fills up, types the keys, and gives the wait status within a second, or None."""
    fifo = os.path.join(work, "frames.fifo")
    if os.path.exists(fifo):
        os.unlink(fifo)
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    filler = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
    fcntl.fcntl(reader, 1031, 4096)  # F_SETPIPE_SZ
    try:
        while True:
            os.write(filler, b"\0" * 4096)
    except BlockingIOError:
        pass  # full: the run's first frame waits
    paragraphs = os.path.join(work, "paragraphs.txt")
    with open(paragraphs, "w") as f:
        f.write("x\n" * 2000)
    os.environ["VELKORN_SPEECH_DEVICE"] = fifo
    pid, master = start(["15", "/dx", paragraphs])
    del os.environ["VELKORN_SPEECH_DEVICE"]
    read_until(master, "スタート".encode())
    os.write(master, b"\r")
    # Held up at the first paragraph's frames: the line before it is shown.
    read_until(master, b"x")
    read_for(master, 0.2)
    os.write(master, typed)
    status = None
    end = time.monotonic() + 1.0
    while status is None and time.monotonic() < end:
        read_for(master, 0.02)  # the terminal keeps reading, as a terminal does
        status = ended_within(pid, 0.01)
    if status is None:
        kill_quietly(pid)
    os.close(master)
    os.close(reader)
    os.close(filler)
    return status


down = b"\x1b[B"
status = held_by_speech_device(down * 200 + b"\x1b")
check(status is not None and os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1,
      "Escape after 200 arrows with the speech device full: the run did not end (status %r)" % status)
status = held_by_speech_device(b"a" + down * 170 + down)
check(status is None, "an arrow that did not fit in the key queue was taken for Escape (status %r)" % status)

# ----- A stop from outside hands the terminal back; continue takes it again --------
pid, master = start(["15", text])
read_until(master, "スタート".encode())
check(not canonical(master), "at the start prompt the terminal is not in the run's mode")
os.kill(pid, signal.SIGTSTP)
for _ in range(100):
    if state_of(pid) == "T":
        break
    time.sleep(0.01)
check(state_of(pid) == "T", "SIGTSTP: the program did not stop")
check(canonical(master), "SIGTSTP: the terminal was not handed back while stopped")
os.kill(pid, signal.SIGCONT)
read_for(master, 0.5)
check(not canonical(master), "SIGCONT: the run's mode is not set again")

# ----- A lone Escape ends the start prompt at once ----------------------------------
pressed = time.monotonic()
os.write(master, b"\x1b")
status = ended_within(pid, 3.0)
took = time.monotonic() - pressed
check(status is not None and os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1,
      "Escape at the start prompt: status %r" % status)
check(took < 0.4, "Escape at the start prompt: %.3f s before the run ended (a lone Escape waits "
      "only a moment for the rest of a sequence)" % took)
if status is None:
    kill_quietly(pid)
os.close(master)

# ----- Channels that came non-blocking lose nothing ----------------------------------
def run_to(out_fd, err_fd):
    child = os.fork()
    if child == 0:
        os.dup2(out_fd, 1)
        os.dup2(err_fd, 2)
        keys = os.open(os.path.join(work, "keys"), os.O_RDONLY)
        os.dup2(keys, 0)
        os.execv(velkorn, [velkorn, "15", text])
    return child


with open(os.path.join(work, "keys"), "wb") as f:
    f.write(b"\r")
text = long_text(5000)
expected_err = os.path.join(work, "expected.err")
expected_out = os.path.join(work, "expected.out")
with open(expected_out, "wb") as o, open(expected_err, "wb") as e:
    reap(run_to(o.fileno(), e.fileno()))
for name in ("the error stream", "standard output"):
    r, w = os.pipe()
    fcntl.fcntl(w, fcntl.F_SETFL, fcntl.fcntl(w, fcntl.F_GETFL) | os.O_NONBLOCK)
    sink = os.open(os.devnull, os.O_WRONLY)
    child = run_to(w, sink) if name == "standard output" else run_to(sink, w)
    os.close(w)
    os.close(sink)
    got = b""
    while True:
        time.sleep(0.005)  # a slow reader: the pipe is full again and again
        chunk = os.read(r, 1024)
        if not chunk:
            break
        got += chunk
    os.close(r)
    reap(child)
    with open(expected_out if name == "standard output" else expected_err, "rb") as f:
        want = f.read()
    check(got == want, "%s through a non-blocking pipe: %d bytes of %d arrived" % (name, len(got), len(want)))

sys.exit(1 if failures else 0)
