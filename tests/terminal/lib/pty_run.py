"""The built program on a pseudo-terminal of the test's own: starting it,
reading what it draws, and the record of the checks that failed."""
import os
import pty
import select
import signal
import sys
import time

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL: " + what, file=sys.stderr)


def start(velkorn, arguments, environment=None):
    """Forks the program on a new pseudo-terminal, in a UTF-8 locale, with the
    environment's changes (a value of None removes the variable); gives its
    process id and the terminal's master side."""
    pid, master = pty.fork()
    if pid == 0:
        os.environ["LANG"] = "C.UTF-8"
        for name, value in (environment or {}).items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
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
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done == pid:
            return status
        if time.monotonic() >= end:
            return None
        time.sleep(0.005)


def kill_quietly(pid):
    try:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    except OSError:
        pass
