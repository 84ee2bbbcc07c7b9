"""The colours the program draws, by what the terminal's description says it
can draw and by the background the terminal answers with. The program runs on a
pseudo-terminal that answers its cursor queries at once and its background
query as each case says. Run by terminal_colours.sh."""
import os
import re
import subprocess
import sys
import time

from pty_run import check, ended_within, failures, kill_quietly, read_for, read_until, start

velkorn, work = sys.argv[1], sys.argv[2]


# The file's text in the PC-98's yellow, cyan and red: the colours of the
# continue prompt, the line number and the time-up announcement.
text = os.path.join(work, "colours.txt")
with open(text, "wb") as f:
    f.write(b"\x1b[33mgold \x1b[36mteal \x1b[31mred \x1b[m.\r\n")

background_query = b"\x1b]11;?\x1b\\"
cursor_query = b"\x1b[6n"
black = b"\x1b]11;rgb:0000/0000/0000\x1b\\"
white = b"\x1b]11;rgb:ffff/ffff/ffff\x07"
start_prompt = "スタート".encode()

# An entry without colours, in a terminfo directory of the test's own.
terminfo = os.path.join(work, "terminfo")
with open(os.path.join(work, "mono.src"), "w") as f:
    f.write("velkorn-mono|a VT100 without colours,\n\tuse=vt100,\n")
subprocess.run(["tic", "-x", "-o", terminfo, os.path.join(work, "mono.src")], check=True)


def run(environment, answer=None, late=False):
    """Shows the file; the terminal answers the background query with answer
    (None: no answer), at once or, late, once the start prompt is shown. Gives
    everything the program drew and whether it asked for the background."""
    quiet = {"COLORTERM": None, "COLORFGBG": None, "NO_COLOR": None, "TERMINFO": None, "STY": None, "TMUX": None}
    pid, master = start(velkorn, ["15", text], {**quiet, **environment})
    shown = b""
    answered_cursor = 0
    late_answer_sent = False
    end = time.monotonic() + 20
    while time.monotonic() < end:
        chunk = read_for(master, 0.05)
        shown += chunk
        if answer is not None and not late and background_query in chunk:
            os.write(master, answer)
        for _ in range(shown.count(cursor_query) - answered_cursor):
            os.write(master, b"\x1b[1;1R")
            answered_cursor += 1
        if start_prompt in shown and not late_answer_sent:
            late_answer_sent = True
            if late:
                os.write(master, answer)
                # The answer was no key: the start prompt still waits, and
                # Escape ends the run there.
                os.write(master, b"\x1b")
                break
            os.write(master, b"\r")
        if b"." in shown[shown.find(b"red"):] and b"red" in shown:
            break
    shown += read_for(master, 10)  # what it draws to its end
    status = ended_within(pid, 10)
    if status is None:
        check(False, "%r: the run did not end" % environment)
        kill_quietly(pid)
    elif late:
        check(os.WIFEXITED(status) and os.WEXITSTATUS(status) == 1 and b"gold" not in shown,
              "%r: the late background answer was taken for keys (status %d)" % (environment, status))
    os.close(master)
    return shown, background_query in shown


def drawn_as(shown, word):
    """The SGR parameters the word is drawn in, or None when it is not shown."""
    found = re.search(rb"\x1b\[([0-9;]*)m" + word, shown)
    return found.group(1).decode() if found else None


palette = ("0;33", "0;36", "0;31")
indexed = ("0;38;5;136", "0;38;5;30", "0;31")
plain = ("0", "0", "0")

# ----- What the terminal can draw, background unknown -----------------------------
for environment, want in [
    ({"TERM": "xterm-256color"}, indexed),
    ({"TERM": "tmux-256color"}, indexed),
    ({"TERM": "screen-256color"}, indexed),
    ({"TERM": "xterm"}, palette),
    ({"TERM": "xterm-16color"}, palette),
    ({"TERM": "screen"}, palette),
    ({"TERM": "linux"}, palette),
    ({"TERM": "vt100"}, plain),
    ({"TERM": "dumb"}, plain),
    ({"TERM": "velkorn-mono", "TERMINFO": terminfo}, plain),
    ({"TERM": None}, palette),
    ({"TERM": "no-such-terminal"}, palette),
    # Every colour drawn is one of the 256: sent as its index also where the
    # terminal draws any colour, so that nothing depends on COLORTERM, which
    # GNU screen passes on from the terminal outside and then draws 38;2
    # sequences in one of its 8 colours.
    ({"TERM": "xterm-direct"}, indexed),
    ({"TERM": "xterm-256color", "COLORTERM": "truecolor"}, indexed),
    ({"TERM": "xterm-256color", "COLORTERM": "24bit"}, indexed),
    ({"TERM": "screen-256color", "COLORTERM": "truecolor"}, indexed),
    ({"TERM": "screen-256color", "COLORTERM": "truecolor", "STY": "1234.pts-0.host"}, indexed),
    ({"TERM": "screen", "COLORTERM": "truecolor"}, palette),
    ({"TERM": "screen.xterm-256color", "COLORTERM": "truecolor", "STY": "1234.pts-0.host"}, indexed),
    ({"TERM": "xterm-256color", "NO_COLOR": "1"}, plain),
]:
    shown, asked = run(environment)
    got = tuple(drawn_as(shown, w) for w in (b"gold", b"teal", b"red"))
    check(got == want, "%r: drawn as %r, not %r" % (environment, got, want))
    check(b";38;2;" not in shown, "%r: a colour was sent in direct form" % environment)
    check(asked == (want != plain), "%r: the background %s" % (
        environment, "asked for where no colour is drawn" if asked else "not asked for"))

# ----- What the terminal shows behind them --------------------------------------
bright = ("0;93", "0;96", "0;38;5;203")
bold = ("0;1;33", "0;1;36", "0;1;31")
dark_forms = ("0;38;5;94", "0;38;5;23", "0;38;5;124")
own_bold = ("0;1", "0;1", "0;31")
for environment, answer, want in [
    ({"TERM": "xterm-256color"}, black, bright),
    ({"TERM": "xterm-256color"}, b"\x1b]11;rgb:1c/1c/1c\x1b\\", bright),  # two digits a component
    ({"TERM": "xterm-256color"}, b"\x1b]11;rgb:2020/3030/2020\x07", bright),
    ({"TERM": "xterm-256color"}, white, dark_forms),
    ({"TERM": "xterm-256color"}, b"\x1b]11;rgb:fdf6/f6f6/e3e3\x1b\\", dark_forms),  # a cream
    ({"TERM": "xterm-256color"}, b"\x1b]11;rgb:zz/00/00\x1b\\", indexed),  # unreadable
    ({"TERM": "xterm"}, black, bold),
    ({"TERM": "xterm-16color"}, black, ("0;93", "0;96", "0;91")),
    ({"TERM": "xterm-direct"}, black, bright),
    # The time-up announcement's red inside GNU screen, from a desktop terminal
    # that set COLORTERM: screen 4.9 drew its direct form magenta.
    ({"TERM": "screen-256color", "COLORTERM": "truecolor", "STY": "1234.pts-0.host"}, black, bright),
    ({"TERM": "xterm"}, white, own_bold),
    ({"TERM": "xterm-direct"}, white, dark_forms),
    ({"TERM": "xterm-256color", "COLORTERM": "truecolor"}, white, dark_forms),
    # With no answer, COLORFGBG where set; the answer goes before it.
    ({"TERM": "xterm-256color", "COLORFGBG": "15;0"}, None, bright),
    ({"TERM": "xterm-256color", "COLORFGBG": "0;default;15"}, None, dark_forms),
    ({"TERM": "xterm-256color", "COLORFGBG": "default;default"}, None, indexed),
    ({"TERM": "xterm-256color", "COLORFGBG": "15;0"}, white, dark_forms),
]:
    shown, _ = run(environment, answer)
    got = tuple(drawn_as(shown, w) for w in (b"gold", b"teal", b"red"))
    check(got == want, "%r, answered %r: drawn as %r, not %r" % (environment, answer, got, want))
    check(b"11;rgb" not in shown, "%r: the answer was drawn" % environment)

# An answer that comes after the program stopped waiting for it is taken out of
# the keys all the same.
for answer in (black, white):
    run({"TERM": "xterm-256color"}, answer, late=True)

sys.exit(1 if failures else 0)
