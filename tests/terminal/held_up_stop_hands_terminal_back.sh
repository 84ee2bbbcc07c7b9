# A stop from outside at the start prompt hands the terminal back; continue
# takes it again, and the prompt still hears Escape.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario stop_hands_terminal_back
echo PASS
