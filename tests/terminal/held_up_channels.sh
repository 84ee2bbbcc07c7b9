# Channels that hold the program up or go away, on a pseudo-terminal the test
# controls (see lib/pty_faults.py): a terminal that stops reading and SIGTERM, a
# terminal that goes away during the display, a stop and continue from outside
# (also while the terminal is full), a lone Escape, pipes that came non-blocking,
# channels that cannot be opened again, a sound device whose open never ends,
# Ctrl-C and SIGTERM with no controlling terminal, and an error stream that is a
# pseudo-terminal's master side.
# It takes a minute: the restore bytes' writer is waited for until it gives up.
source "$(dirname "$0")/lib/tmux.bash"
python3 "$(dirname "$0")/lib/pty_faults.py" "$velkorn" "$work" || fail "see above"
echo PASS
