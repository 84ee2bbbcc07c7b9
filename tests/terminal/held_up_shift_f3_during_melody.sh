# On a terminal that answers no query, Shift-F3 (ESC [ 1 ; 2 R, shaped like a
# cursor answer) pressed during the alarm melody is a key: the melody goes on
# until the space.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
python3 "$(dirname "$0")/lib/pty_faults.py" "$velkorn" "$work" shift_f3_during_melody || fail "see above"
echo PASS
