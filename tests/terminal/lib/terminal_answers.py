"""Answers to the program's start-up queries that are long, broken or cut
short: whatever the terminal sends in answer is never a key. The program runs
on a pseudo-terminal that answers its background query with the case's bytes
and its cursor queries at once. Run by terminal_answers.sh."""
import os
import select
import sys
import time

from pty_run import check, ended_within, failures, kill_quietly, read_for, start

velkorn, work = sys.argv[1], sys.argv[2]

text = os.path.join(work, "answers.txt")
with open(text, "wb") as f:
    f.write(b"the text itself\r\n")

background_query = b"\x1b]11;?\x1b\\"
cursor_query = b"\x1b[6n"
start_prompt = "スタート".encode()


def send(master, data, seconds=20):
    """Writes all of data as the program reads it (a terminal's input holds
    only a few KB), reading what it draws meanwhile; gives that."""
    shown = b""
    end = time.monotonic() + seconds
    while data and time.monotonic() < end:
        readable, writable, _ = select.select([master], [master], [], 0.05)
        if readable:
            try:
                shown += os.read(master, 65536)
            except OSError:
                break
        if writable:
            data = data[os.write(master, data[:4096]):]
    check(not data, "the program stopped reading the terminal's answer with %d bytes of it unread" % len(data))
    return shown


def run(answer, at_prompt):
    """Runs the program, answering the background query with answer; once the
    start prompt is shown, types at_prompt. Gives what it drew and its wait
    status (None when it did not end)."""
    environment = {"TERM": "xterm-256color", "COLORTERM": None, "COLORFGBG": None, "NO_COLOR": None,
                   "TERMINFO": None}
    pid, master = start(velkorn, ["15", text], environment)
    shown = b""
    answered_cursor = 0
    background_answered = False
    typed = False
    end = time.monotonic() + 30
    while time.monotonic() < end and not typed:
        shown += read_for(master, 0.05)
        if not background_answered and background_query in shown:
            background_answered = True
            shown += send(master, answer)
        for _ in range(shown.count(cursor_query) - answered_cursor):
            os.write(master, b"\x1b[1;1R")
            answered_cursor += 1
        if start_prompt in shown:
            typed = True
            os.write(master, at_prompt)
    shown += read_for(master, 10)
    status = ended_within(pid, 10)
    if status is None:
        kill_quietly(pid)
    os.close(master)
    check(background_answered, "%r: the background was not asked for" % answer[:40])
    return shown, status


def zeros(n):
    return b"0" * n


unreadable = [
    b"\x1b]11;rgb:" + zeros(60) + b"\x1b\\",             # past the bound, terminated
    b"\x1b]11;rgb:" + zeros(3000) + b"\x07",              # 3 KB
    b"\x1b]11;rgb:" + zeros(10000) + b"\x1b\\",           # 10 KB
    b"\x1b]11;rgb:" + zeros(1 << 20) + b"\x07",           # 1 MB
    b"\x1b]11;rgb:" + zeros(1 << 20),                     # 1 MB with no terminator before the cursor's answer
    b"\x1b]11;rgb:\xff\xfe\x80/0000/0000\x1b\\",          # bytes that are not text
    b"\x1b]11;rgb:\x9b1;1R/\x90q/0000\x9c",               # C1 controls, ended by the C1 ST
    b"\x1b]11;rgb:0000/0000/0000",                        # no terminator before the cursor's answer
    b"\x1b]11;" + b"x\r y\n" * 20 + b"\x07",              # control bytes a key would be
]
for answer in unreadable:
    # Escape at the prompt: the run ends there, the text never shown. A key
    # made of the answer would have passed the prompt first.
    shown, status = run(answer, b"\x1b")
    what = "%r (%d bytes)" % (answer[:24], len(answer))
    check(status is not None and os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1,
          "%s: the run did not end with status 1 at Escape" % what)
    check(b"the text itself" not in shown, "%s: the answer was taken for keys that passed the start prompt" % what)

# Cut after its final ESC: the answer as it stands, and no Escape. Return at the
# prompt shows the text to its end.
for answer in (b"\x1b]11;rgb:0000/0000/0000\x1b", b"\x1b]11;rgb:" + zeros(100) + b"\x1b"):
    shown, status = run(answer, b"\r")
    what = "%r (%d bytes)" % (answer[:24], len(answer))
    check(b"the text itself" in shown, "%s: the final ESC ended the run as Escape" % what)
    check(status is not None and os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1,
          "%s: the run did not end with status 1 at the text's end" % what)

sys.exit(1 if failures else 0)
