# A cursor answer that comes late and cut in two is neither the Escape key nor
# any key: the start prompt still waits for Return.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario late_answer_in_two_pieces
echo PASS
