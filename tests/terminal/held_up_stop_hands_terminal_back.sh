# A stop from outside at the start prompt hands the terminal back; continue
# takes it again, and the prompt still hears Escape.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
python3 "$(dirname "$0")/lib/pty_faults.py" "$velkorn" "$work" stop_hands_terminal_back || fail "see above"
echo PASS
