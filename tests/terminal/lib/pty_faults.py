"""The built program on a pseudo-terminal that the test controls, in channels
that hold it up or go away: a terminal that stops reading, one that goes away,
a stop and continue from outside, a lone Escape, keys that look like the answer
of a terminal that never answers, an answer that comes late and cut in two,
pipes that came non-blocking, channels that cannot be opened again, a sound
device whose open never ends, Ctrl-C and SIGTERM with no controlling terminal,
and an error stream that is a pseudo-terminal's master side.

    pty_faults.py PROGRAM WORK_DIRECTORY SCENARIO

runs one scenario (the tests held_up_*.sh, one each); its exit status is 1 when
a check failed."""
import ctypes
import errno
import fcntl
import os
import select
import signal
import socket
import struct
import sys
import termios
import time
import tty

import pty_run
from pty_run import check, ended_within, failures, kill_quietly, read_for, read_until

velkorn, work = sys.argv[1], sys.argv[2]
restore = b"\x1b[m\x1b[?25h"
skipped = []  # the cases this machine cannot try


def left_out(what):
    """A case this machine cannot try: said, and the scenario counts as skipped."""
    print("SKIPPED: " + what, file=sys.stderr)
    skipped.append(what)


def long_text(lines=20000):
    path = os.path.join(work, "long.txt")
    with open(path, "w") as f:
        for i in range(lines):
            f.write("line %d of a long text to show\n" % i)
    return path


def start(arguments, environment=None, controlling=True):
    """The program on a new pseudo-terminal: its controlling terminal, or (not
    controlling) in a session of its own that has none, as setsid starts it."""
    if controlling:
        return pty_run.start(velkorn, arguments, environment)
    master, slave = os.openpty()
    pid = os.fork()
    if pid == 0:
        os.setsid()
        os.close(master)
        for fd in (0, 1, 2):
            os.dup2(slave, fd)
        os.close(slave)
        os.environ["LANG"] = "C.UTF-8"
        os.environ.update(environment or {})
        os.execv(velkorn, [velkorn] + arguments)
    os.close(slave)
    return pid, master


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


def bytes_read_by(pid):
    """What the program's reads have taken so far, from any descriptor."""
    with open("/proc/%d/io" % pid) as f:
        return int(f.read().split("rchar:")[1].split()[0])


def canonical(master):
    return termios.tcgetattr(master)[3] & termios.ICANON != 0


def unread_bytes(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def terminal_side(pid, fd=1):
    """The program's own side of its terminal, opened again (no controlling
    terminal taken) to look at its queues; the caller closes it."""
    return os.open(os.readlink("/proc/%d/fd/%d" % (pid, fd)), os.O_RDWR | os.O_NOCTTY)


def writable(fd):
    ready = select.poll()
    ready.register(fd, select.POLLOUT)
    return bool(ready.poll(0))


def held_up(pid, writer, seconds=10):
    """Whether, within seconds, the program sleeps with its channel full: the
    channel's writing side (a descriptor of the same terminal, socket or
    master side as the program's) takes no more, and the program sleeps."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not writable(writer) and state_of(pid) == "S":
            return True
        time.sleep(0.02)
    return False


def terminal_held_up(pid, seconds=10):
    """held_up for the program's standard output, its terminal."""
    try:
        side = terminal_side(pid)
    except OSError:
        return False
    try:
        return held_up(pid, side, seconds)
    finally:
        os.close(side)


def keys_taken(pid, before, count, seconds=5):
    """Whether, within seconds, the program has read count bytes since its
    reads had taken before, its terminal holds none of them any more, and it
    sleeps again: it has done with them what it does. False once it has ended."""
    try:
        side = terminal_side(pid, 0)
    except OSError:
        return False
    try:
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            state = state_of(pid)
            if state == "Z":
                return False
            if bytes_read_by(pid) - before >= count and unread_bytes(side) == 0 and state == "S":
                return True
            time.sleep(0.002)
        return False
    finally:
        os.close(side)


def is_non_blocking(pid, fd):
    with open("/proc/%d/fdinfo/%d" % (pid, fd)) as f:
        flags = int(f.read().split("flags:")[1].split()[0], 8)
    return flags & os.O_NONBLOCK != 0


def children_named(name):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        comm = stat.split("(", 1)[1].rsplit(")", 1)[0]
        if comm == name and int(stat.rsplit(")", 1)[1].split()[1]) == os.getpid():
            found.append(int(entry))
    return found


def ended_by(status, number):
    return status is not None and os.WIFSIGNALED(status) and os.WTERMSIG(status) == number


def ends_by(pid, number, what, seconds=1.0):
    """Checks that the run ends by signal number within seconds; one that does
    not is killed."""
    status = ended_within(pid, seconds)
    check(ended_by(status, number), "%s: status %r" % (what, status))
    if status is None:
        kill_quietly(pid)


def screen_put_right(master, what):
    """Checks that the terminal has its mode back, and the restore sequence
    once it reads."""
    check(canonical(master), "%s: the terminal's mode is not restored" % what)
    rest = read_for(master, 3.0)
    check(rest.endswith(restore), "%s: the restore sequence never came; the last bytes: %r" % (what, rest[-40:]))
    return rest


def showing(arguments, environment=None, controlling=True):
    """A run past its start prompt, showing the text."""
    pid, master = start(arguments, environment, controlling)
    read_until(master, "スタート".encode())
    os.write(master, b"\r")
    return pid, master


def restore_writer_gives_up():
    """The writer that puts the screen back after a SIGTERM waits for a
    terminal that never reads, and gives up after its minute."""
    # Orphaned once the program has ended, the writer is this process's child,
    # so that it can be found and waited for.
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    pid, master = showing(["15", long_text()])
    if not terminal_held_up(pid):
        check(False, "the terminal that stops reading never filled up")
        kill_quietly(pid)
        return
    os.kill(pid, signal.SIGTERM)
    ends_by(pid, signal.SIGTERM, "SIGTERM before the writer's minute")
    given_up_at = time.monotonic()
    writers = children_named("velkorn")
    check(len(writers) == 1, "SIGTERM with the terminal not reading left %d writers of the restore bytes" % len(writers))
    for writer in writers:
        status = ended_within(writer, max(0.0, given_up_at + 70 - time.monotonic()))
        check(status is not None, "the writer of the restore bytes still waits for the terminal after 70 s")
        if status is None:
            kill_quietly(writer)
    os.close(master)


def sigterm_on_full_terminal():
    """The terminal's buffer fills and the program is held in its write; the
    signal still ends it at once, and the screen is put right once the terminal
    reads. Also where the program made the terminal its controlling one
    (started by setsid), which it lets go of first on its way out."""
    text = long_text()
    for controlling in (True, False):
        how = "SIGTERM with the terminal not reading%s: " % ("" if controlling else " (setsid)")
        pid, master = showing(["15", text], controlling=controlling)
        if not terminal_held_up(pid):
            check(False, how + "the terminal never filled up")
            kill_quietly(pid)
            os.close(master)
            continue
        os.kill(pid, signal.SIGTERM)
        status = ended_within(pid, 1.0)
        check(status is not None, how + "still running after a second")
        if status is None:
            kill_quietly(pid)
        else:
            check(os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGTERM,
                  how + "not ended by the signal (status %d)" % status)
        check(canonical(master), how + "the terminal's mode is not restored")
        rest = read_for(master, 3.0)
        check(rest.endswith(restore), how + "the restore sequence never came; the last bytes: %r" % rest[-40:])
        os.close(master)


def ctrl_c_without_controlling_terminal():
    """Started by setsid, the program has no controlling terminal: Ctrl-C ends
    it all the same, at the start prompt and while a file is shown, with the
    terminal restored."""
    text = long_text()
    for where in ("at the start prompt", "during the display"):
        how = "Ctrl-C %s (setsid)" % where
        pid, master = start(["15", text], controlling=False)
        read_until(master, "スタート".encode())
        if where == "during the display":
            os.write(master, b"\r")
            read_until(master, b"line 200 ")
        os.write(master, b"\x03")
        status = None
        end = time.monotonic() + 2.0
        while status is None and time.monotonic() < end:
            read_for(master, 0.02)  # the terminal keeps reading, as a terminal does
            status = ended_within(pid, 0.01)
        check(ended_by(status, signal.SIGINT), "%s: not ended by SIGINT (status %r)" % (how, status))
        if status is None:
            kill_quietly(pid)
        else:
            check(canonical(master), how + ": the terminal's mode is not restored")
        os.close(master)


def terminal_gone_during_display():
    """The terminal goes away while the text is shown: the run ends at once,
    without spinning."""
    pid, master = showing(["15", long_text()])
    read_until(master, b"line 100 ")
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


def ending_signals_restore_terminal():
    """Any signal whose default ends a process restores the terminal first, and
    then ends the run by that signal."""
    text = long_text()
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
        check(rest.endswith(restore), "%s at the start prompt: no restore sequence; the last bytes: %r"
              % (name, rest[-40:]))
        os.close(master)


def full_speech_device():
    """A FIFO of one page, filled, with its reading side: a speech device that
    holds the run's first frame up until the test reads it."""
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
        pass
    return fifo, reader, filler


def held_by_speech_device(typed):
    """Starts a run whose speech device fills up, types the keys once the run
    is held up, and gives the run, its terminal, the device's reading side and
    whether the run has taken the keys and sleeps again."""
    fifo, reader, filler = full_speech_device()
    paragraphs = os.path.join(work, "paragraphs.txt")
    with open(paragraphs, "w") as f:
        f.write("x\n" * 2000)
    pid, master = showing(["15", "/dx", paragraphs], {"VELKORN_SPEECH_DEVICE": fifo})
    # Held up at the first paragraph's frames: the line before it is shown.
    read_until(master, b"x")
    check(held_up(pid, filler), "the speech device never held the run up")
    os.close(filler)
    before = bytes_read_by(pid)
    os.write(master, typed)
    return pid, master, reader, keys_taken(pid, before, len(typed))


def keys_while_speech_device_full():
    """The keys typed while a speech device holds the run up wait in a queue of
    512 bytes; one that does not fit is dropped whole, so that an Escape typed
    after many others still ends the run, and the first byte of an arrow never
    stands alone to be taken for one."""
    down = b"\x1b[B"
    for typed, escape_typed, what in [
        (down * 200 + b"\x1b", True, "Escape after 200 arrows"),
        (b"a" + down * 170 + down, False, "an arrow that did not fit in the key queue"),
    ]:
        pid, master, reader, taken = held_by_speech_device(typed)
        status = None
        if escape_typed:
            end = time.monotonic() + 1.0
            while status is None and time.monotonic() < end:
                read_for(master, 0.02)  # the terminal keeps reading, as a terminal does
                status = ended_within(pid, 0.01)
            check(status is not None and os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1,
                  "%s with the speech device full: the run did not end (status %r)" % (what, status))
        else:
            check(taken, "%s: the run never took the keys" % what)
            status = ended_within(pid, 0)
            check(status is None, "%s was taken for Escape (status %r)" % (what, status))
            if status is None:
                # Still listening: an Escape now ends it.
                os.write(master, b"\x1b")
                status = ended_within(pid, 2.0)
                check(status is not None and os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1,
                      "%s: an Escape after it did not end the run (status %r)" % (what, status))
        if status is None:
            kill_quietly(pid)
        os.close(master)
        os.close(reader)


def until_canonical(master, wanted, seconds=5):
    """Whether the terminal's mode is canonical (or not) within seconds; the
    terminal reads meanwhile."""
    end = time.monotonic() + seconds
    while canonical(master) != wanted:
        if time.monotonic() > end:
            return False
        read_for(master, 0.01)
    return True


def keys_kept_for_the_pause():
    """The key queue, filled to its last byte while a speech device holds the
    run up, keeps every key for the next prompt: eight Homes of 64 bytes each
    (the longest a key's sequence is) show the line number eight times at the
    time-up prompt, before the Escape typed there."""
    clock_environment, clock = clock_that_jumps()
    if clock is None:
        return
    device, reader, filler = full_speech_device()
    fifo, feed = text_fed_by_test()
    pid, master = showing(["1", "/dx", fifo], dict(clock_environment, VELKORN_SPEECH_DEVICE=device))
    os.write(feed, b"one\nx\n")
    read_until(master, b"one")
    check(held_up(pid, filler), "the speech device never held the run up")
    os.close(filler)
    home = b"\x1b[" + b"1;" * 30 + b"1H"
    typed = home * 8
    check(len(home) == 64 and len(typed) == 512, "the test's keys are not the queue's size")
    before = bytes_read_by(pid)
    os.write(master, typed)
    check(keys_taken(pid, before, len(typed)), "the run never took the keys typed while it was held up")
    jump(clock, 61)
    os.write(feed, b"two\n")
    shown = b""
    end = time.monotonic() + 20
    while b"(END = ESC)" not in shown and time.monotonic() < end:
        try:
            os.read(reader, 65536)  # the speech device takes its frames now
        except BlockingIOError:
            pass
        shown += read_for(master, 0.02)
    check(b"(END = ESC)" in shown, "the time-up prompt never came")
    os.write(master, b"\x1b")
    status = None
    end = time.monotonic() + 30
    while status is None and time.monotonic() < end:
        shown += read_for(master, 0.05)
        status = ended_within(pid, 0)
    shown += read_for(master, 0.5)
    check(status is not None and os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1,
          "Escape after the keys kept at the time-up prompt: status %r" % status)
    if status is None:
        kill_quietly(pid)
    shown_line_number = " 行目 ".encode()
    count = shown.count(shown_line_number)
    check(count == 8, "of eight Homes that filled the key queue, %d showed the line number" % count)
    os.close(master)
    os.close(reader)
    os.close(feed)


def stop_hands_terminal_back():
    """A stop from outside at the start prompt hands the terminal back;
    continue takes it again, and the prompt still hears its keys."""
    pid, master = start(["15", long_text()])
    read_until(master, "スタート".encode())
    check(not canonical(master), "at the start prompt the terminal is not in the run's mode")
    os.kill(pid, signal.SIGTSTP)
    check(until_stopped(pid, True), "SIGTSTP: the program did not stop")
    check(canonical(master), "SIGTSTP: the terminal was not handed back while stopped")
    os.kill(pid, signal.SIGCONT)
    check(until_canonical(master, False), "SIGCONT: the run's mode is not set again")
    os.write(master, b"\x1b")
    status = ended_within(pid, 3.0)
    check(status is not None and os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1,
          "Escape at the start prompt after a stop and continue: status %r" % status)
    if status is None:
        kill_quietly(pid)
    os.close(master)


def lone_escape_at_start():
    """A lone Escape ends the start prompt at once: it waits only a moment for
    the rest of a sequence."""
    pid, master = start(["15", long_text()])
    read_until(master, "スタート".encode())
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


def wav_samples(path):
    """The 16-bit samples of a WAV that is still being written (its header is
    finished only when the device closes, so the data runs to the file's end)."""
    try:
        with open(path, "rb") as f:
            data = f.read()
    except FileNotFoundError:
        return []
    at = data.find(b"data")
    if at < 0:
        return []
    body = data[at + 8:]
    body = body[:len(body) // 2 * 2]
    return memoryview(body).cast("h")


def wait_for_sound_ms(path, ms, seconds=20):
    """Until the device has been given ms of sound (48 kHz mono); false if it never was."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if len(wav_samples(path)) >= ms * 48:
            return True
        time.sleep(0.01)
    return False


def tone_between(path, first_ms, last_ms):
    samples = wav_samples(path)[first_ms * 48:last_ms * 48]
    return any(abs(s) > 200 for s in samples)


def clock_that_jumps():
    """The environment that runs the program on a clock the test moves
    (libfaketime, started at the true time), and the file that sets it; None
    when libfaketime is missing, which fails the test."""
    library = next((line.strip() for line in os.popen("dpkg -L libfaketime 2>/dev/null")
                    if line.strip().endswith("/libfaketime.so.1")), None)
    if library is None:
        check(False, "libfaketime is not installed (scripts/setup.sh installs faketime)")
        return None, None
    clock = os.path.join(work, "clock")
    with open(clock, "w") as f:
        f.write("+0\n")
    return {"LD_PRELOAD": library, "FAKETIME_TIMESTAMP_FILE": clock, "FAKETIME_NO_CACHE": "1"}, clock


def jump(clock, seconds):
    with open(clock + ".new", "w") as f:
        f.write("+%d\n" % seconds)
    os.rename(clock + ".new", clock)


def text_fed_by_test():
    """A FIFO that the run reads its text from, and the test's side of it."""
    fifo = os.path.join(work, "text.fifo")
    os.mkfifo(fifo)
    return fifo, os.open(fifo, os.O_RDWR)


def shift_f3_during_melody():
    """This pseudo-terminal answers no query. Shift-F3 is ESC [ 1 ; 2 R, which
    looks like an answer: pressed during the alarm melody, long after the
    query, it is a key, which the melody passes over, and the melody goes on
    until the space."""
    clock_environment, clock = clock_that_jumps()
    if clock is None:
        return
    sound = os.path.join(work, "sound.wav")
    asound = os.path.join(work, "asound.conf")
    with open(asound, "w") as f:
        f.write('pcm.!default { type file; slave.pcm { type null }; file "%s"; format "wav" }\n' % sound)
    fifo, feed = text_fed_by_test()
    pid, master = start(["1T", fifo], dict(clock_environment, ALSA_CONFIG_PATH=asound))
    os.write(feed, b"one\ntw")
    read_until(master, "スタート".encode())
    os.write(master, b"\r")
    read_until(master, b"tw")
    jump(clock, 61)
    os.write(feed, b"o\n")
    read_until(master, "音が止まります".encode())
    # The rising phrase sounds from 0 to 1250 ms, a rest to 1500, the falling
    # phrase from there. The key comes in the rising phrase's last tone.
    check(wait_for_sound_ms(sound, 900), "the alarm melody never sounded")
    os.write(master, b"\x1b[1;2R")
    check(wait_for_sound_ms(sound, 2400), "the sound stopped after Shift-F3 during the melody")
    check(tone_between(sound, 1600, 2400), "Shift-F3 during the melody: the melody stopped, "
          "the key taken for the terminal's answer and the next key waited for")
    os.write(master, b" ")
    shown = read_until(master, b"(END = ESC)")
    check(b"(END = ESC)" in shown, "the space after Shift-F3 did not end the melody")
    os.write(master, b"\x1b")
    reap(pid)
    os.close(master)
    os.close(feed)


def late_answer_in_two_pieces():
    """An answer that comes after the program stopped waiting for it, cut in
    two as a slow link may cut it: its ESC is not the Escape key, and none of
    it is a key: the start prompt still waits for one."""
    pid, master = start(["15", long_text()])
    read_until(master, "スタート".encode())  # shown once the wait for the answer is over
    before = bytes_read_by(pid)
    os.write(master, b"\x1b")
    # The rest is sent once the program has read the ESC alone, while it
    # waits a moment for the rest.
    if not keys_taken(pid, before, 1):
        check(False, "the program never read the ESC of the answer, or ended (status %r)" % ended_within(pid, 0))
        kill_quietly(pid)
        return
    os.write(master, b"[5;1R")
    taken = keys_taken(pid, before, 6)
    check(taken, "the program never read the rest of the answer")
    status = ended_within(pid, 0)
    check(status is None, "an answer that came late in two pieces ended the run at the start prompt "
          "(its ESC taken for Escape)")
    if status is None:
        shown = read_for(master, 0.01)
        check(b"line 0 of" not in shown, "the rest of an answer that came late in two pieces started the "
              "display (taken for a key)")
        os.write(master, b"\r")
        shown += read_until(master, b"line 0 of")
        check(b"line 0 of" in shown, "after an answer that came late in two pieces, Return did not start "
              "the display")
    kill_quietly(pid)
    os.close(master)


def run_to(out_fd, err_fd, text):
    """The program showing text with its standard output and error on the
    descriptors given, and Return as its keys from a file."""
    with open(os.path.join(work, "keys"), "wb") as f:
        f.write(b"\r")
    child = os.fork()
    if child == 0:
        os.dup2(out_fd, 1)
        os.dup2(err_fd, 2)
        keys = os.open(os.path.join(work, "keys"), os.O_RDONLY)
        os.dup2(keys, 0)
        os.execv(velkorn, [velkorn, "15", text])
    return child


def non_blocking_pipes_lose_nothing():
    """Standard output and error on pipes that came non-blocking, read slowly,
    so that they are full again and again: every byte arrives."""
    text = long_text(5000)
    expected_err = os.path.join(work, "expected.err")
    expected_out = os.path.join(work, "expected.out")
    with open(expected_out, "wb") as o, open(expected_err, "wb") as e:
        reap(run_to(o.fileno(), e.fileno(), text))
    for name in ("the error stream", "standard output"):
        r, w = os.pipe()
        fcntl.fcntl(w, fcntl.F_SETFL, fcntl.fcntl(w, fcntl.F_GETFL) | os.O_NONBLOCK)
        sink = os.open(os.devnull, os.O_WRONLY)
        child = run_to(w, sink, text) if name == "standard output" else run_to(sink, w, text)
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


def read_slowly(master, seconds):
    """Reads as a slow terminal does: 4 KB every 20 ms."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if select.select([master], [], [], 0.02)[0]:
            os.read(master, 4096)
        time.sleep(0.02)


def until_stopped(pid, stopped, reading=None):
    """Whether the program is stopped (or not) within 5 s; a terminal given in
    reading reads slowly meanwhile."""
    end = time.monotonic() + 5
    while (state_of(pid) == "T") != stopped:
        if time.monotonic() > end:
            return False
        if reading is None:
            time.sleep(0.01)
        else:
            read_slowly(reading, 0.02)
    return True


def stop_while_terminal_full():
    """The writer the stop leaves waiting for the full terminal has a file
    description of its own: the program's stays non-blocking, and a SIGTERM
    still ends it at once."""
    pid, master = showing(["15", long_text()])
    if not terminal_held_up(pid):
        check(False, "stop while full: the terminal never filled up")
        kill_quietly(pid)
        return
    os.kill(pid, signal.SIGTSTP)
    check(until_stopped(pid, True), "stop while full: the program did not stop")
    os.kill(pid, signal.SIGCONT)
    check(until_stopped(pid, False), "stop while full: the program did not go on")
    check(is_non_blocking(pid, 2), "stop while full: the program's standard error is blocking after the stop")
    os.kill(pid, signal.SIGTERM)
    ends_by(pid, signal.SIGTERM, "stop while full, then SIGTERM")
    screen_put_right(master, "stop while full, then SIGTERM")
    os.close(master)


def stops_on_slow_terminal():
    """Stops and continues on a terminal that reads slowly, so that the writer
    can finish between a stop and the continue: each is taken, and standard
    error stays non-blocking."""
    pid, master = showing(["15", long_text()])
    for round in range(8):
        read_slowly(master, 0.2)
        os.kill(pid, signal.SIGTSTP)
        stopped = until_stopped(pid, True, master)
        read_slowly(master, 0.1)
        os.kill(pid, signal.SIGCONT)
        if not stopped or not until_stopped(pid, False, master):
            check(False, "stops on a slow terminal: stop %d was not taken" % (round + 1))
            break
        read_slowly(master, 0.1)
        if not is_non_blocking(pid, 2):
            check(False, "stops on a slow terminal: standard error blocking after stop %d" % (round + 1))
            break
    os.kill(pid, signal.SIGTERM)
    ends_by(pid, signal.SIGTERM, "stops on a slow terminal, then SIGTERM")
    os.close(master)


def stderr_on_unread_socket():
    """Standard error on a socket that nobody reads (a journal's stream) cannot
    be opened again, so its writes block: SIGTERM ends the run all the same."""
    ours, theirs = socket.socketpair()
    sink = os.open(os.devnull, os.O_WRONLY)
    child = run_to(sink, theirs.fileno(), long_text())
    os.close(sink)
    check(held_up(child, theirs.fileno()), "standard error on a socket: it never filled up")
    theirs.close()
    os.kill(child, signal.SIGTERM)
    ends_by(child, signal.SIGTERM, "SIGTERM with standard error on a full socket")
    ours.close()


def terminal_not_reopenable():
    """On a terminal the user may not open again (after su), the program's
    writes and the restore bytes go on the terminal's one description, which
    blocks: SIGTERM ends the run all the same, and the screen is put right once
    the terminal reads. Only root can make that user."""
    if os.geteuid() != 0:
        left_out("not root: the run as another user")
        return
    text = long_text()
    master, slave = os.openpty()
    os.chmod(os.ttyname(slave), 0o620)
    os.chmod(work, 0o711)
    os.chmod(text, 0o644)
    pid = os.fork()
    if pid == 0:
        try:
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
            for fd in (0, 1, 2):
                os.dup2(slave, fd)
            os.setgroups([])
            os.setgid(65534)
            os.setuid(65534)
            os.environ["LANG"] = "C.UTF-8"
            os.execv(velkorn, [velkorn, "15", text])
        finally:
            os._exit(127)
    got = read_until(master, "スタート".encode())
    if "スタート".encode() not in got:
        check(ended_within(pid, 1.0) is not None, "the run as another user: it neither started nor ended")
        left_out("the run as another user cannot reach the program")
        kill_quietly(pid)
        os.close(slave)
    else:
        check(not is_non_blocking(pid, 2), "the run as another user opened the terminal again: the case is not tried")
        os.write(master, b"\r")
        full = held_up(pid, slave)
        os.close(slave)
        check(full, "a terminal that cannot be opened again: it never filled up")
        os.kill(pid, signal.SIGTERM)
        what = "SIGTERM on a full terminal that cannot be opened again"
        ends_by(pid, signal.SIGTERM, what)
        screen_put_right(master, what)
    os.close(master)


def opening_the_fifo(pid, seconds=10):
    """Whether, within seconds, a thread of the run waits in the FIFO's open."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            for task in os.listdir("/proc/%d/task" % pid):
                with open("/proc/%d/task/%s/wchan" % (pid, task)) as f:
                    if f.read() == "wait_for_partner":
                        return True
        except OSError:
            return False
        time.sleep(0.01)
    return False


def sound_device_never_opens():
    """ALSA's file plugin writing into a FIFO that nobody reads. While the open
    waits, signals end the run; once a few seconds have passed it is no device:
    the beeper is silent and reading aloud says there is no sound device."""
    fifo = os.path.join(work, "sound.fifo")
    os.mkfifo(fifo)
    config = os.path.join(work, "fifo.conf")
    with open(config, "w") as f:
        f.write('pcm.!default { type file; slave.pcm { type null }; file "%s"; format "raw" }\n' % fifo)
    sound = {"ALSA_CONFIG_PATH": config}
    voice = dict(sound, VELKORN_VOICE="jtalk")
    missing = os.path.join(work, "no such file.txt")
    has_engine = any(os.access(os.path.join(d, "open_jtalk"), os.X_OK) for d in os.environ["PATH"].split(":"))
    # What: the run, its environment, and what ends it while the open waits: a
    # signal, the Ctrl-C key, or nothing.
    cases = [
        ("the beeper's first tone, SIGTERM", sound, signal.SIGTERM),
        ("the beeper's first tone, SIGHUP", sound, signal.SIGHUP),
        ("the beeper's first tone, Ctrl-C", sound, b"\x03"),
        ("the beeper's first tone", sound, None),
    ]
    if not has_engine:
        left_out("open_jtalk is not installed: the cases reading aloud")
    if has_engine:
        cases += [
            ("reading aloud at start, SIGTERM", voice, signal.SIGTERM),
            ("reading aloud at start, Ctrl-C", voice, b"\x03"),
            ("reading aloud at start", voice, None),
        ]
    for what, environment, ending in cases:
        pid, master = start(["15", missing], environment)
        if not opening_the_fifo(pid):
            check(False, "%s: the run never opened the sound device" % what)
            kill_quietly(pid)
            os.close(master)
            continue
        if ending is None:
            status = ended_within(pid, 10.0)
            check(status is not None and os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1,
                  "%s: with a device that never opens, the run did not go on to its end (status %r)" % (what, status))
            if status is None:
                kill_quietly(pid)
        elif isinstance(ending, bytes):
            os.write(master, ending)
            ends_by(pid, signal.SIGINT, what + " while the sound device opens")
        else:
            os.kill(pid, ending)
            ends_by(pid, ending, what + " while the sound device opens")
        if environment is sound:
            screen_put_right(master, what)
        else:
            # Reading aloud opens the device before the terminal is touched.
            check(canonical(master), "%s: the terminal's mode is changed" % what)
            said = read_for(master, 1.0)
            if ending is None:
                check(b"no sound device could be opened" in said, "%s: no word of the missing sound device; it said %r"
                      % (what, said[-200:]))
        os.close(master)


def run_on_master_side(shown):
    """The program with its error stream on a new pseudo-terminal's master side:
    its id, the master side and the other side (raw), which the test reads."""
    with open(os.path.join(work, "keys"), "wb") as f:
        f.write(b"\r")
    master_side, reader_side = os.openpty()
    tty.setraw(reader_side)
    child = os.fork()
    if child == 0:
        keys = os.open(os.path.join(work, "keys"), os.O_RDONLY)
        sink = os.open(os.devnull, os.O_WRONLY)
        os.dup2(keys, 0)
        os.dup2(sink, 1)
        os.dup2(master_side, 2)
        os.execv(velkorn, [velkorn, "15", shown])
    return child, master_side, reader_side


def stderr_on_master_side():
    """The error stream a pseudo-terminal's master side. Opened again by its
    path it would be a new pseudo-terminal: the text must reach the one whose
    other side is read. The master side stays open here too: closed by all, it
    would hang the other side up and drop what that had not read yet. Its
    writes block as they came; when its other side reads nothing, SIGTERM
    still ends the run at once."""
    line = b"a line to show through the master side"
    with open(os.path.join(work, "shown.txt"), "wb") as f:
        f.write(line + b"\n")
    child, master_side, reader_side = run_on_master_side(os.path.join(work, "shown.txt"))
    got = read_until(reader_side, line, 10)
    reap(child)
    check(line in got, "error stream a pseudo-terminal's master side: the text never reached its other side "
          "(%d bytes came)" % len(got))
    os.close(master_side)
    os.close(reader_side)

    child, master_side, reader_side = run_on_master_side(long_text())
    check(held_up(child, master_side), "error stream a master side whose other side reads nothing: it never filled up")
    os.kill(child, signal.SIGTERM)
    ends_by(child, signal.SIGTERM, "SIGTERM with the master side's other side not reading")
    os.close(master_side)
    os.close(reader_side)


scenarios = {scenario.__name__: scenario for scenario in [
    restore_writer_gives_up,
    sigterm_on_full_terminal,
    ctrl_c_without_controlling_terminal,
    terminal_gone_during_display,
    ending_signals_restore_terminal,
    keys_while_speech_device_full,
    keys_kept_for_the_pause,
    stop_hands_terminal_back,
    lone_escape_at_start,
    shift_f3_during_melody,
    late_answer_in_two_pieces,
    non_blocking_pipes_lose_nothing,
    stop_while_terminal_full,
    stops_on_slow_terminal,
    stderr_on_unread_socket,
    terminal_not_reopenable,
    sound_device_never_opens,
    stderr_on_master_side,
]}

if len(sys.argv) != 4 or sys.argv[3] not in scenarios:
    print("usage: pty_faults.py PROGRAM WORK_DIRECTORY SCENARIO, the scenario one of: " + " ".join(scenarios),
          file=sys.stderr)
    sys.exit(2)
scenarios[sys.argv[3]]()
# A case left out is reported as skipped (77), never as passed.
sys.exit(1 if failures else 77 if skipped else 0)
