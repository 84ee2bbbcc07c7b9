# On a terminal that answers no query, Shift-F3 (ESC [ 1 ; 2 R, shaped like a
# cursor answer) pressed during the alarm melody is a key: the melody goes on
# until the space.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario shift_f3_during_melody
echo PASS
