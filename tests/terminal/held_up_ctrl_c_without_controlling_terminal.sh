# Started by setsid, with no controlling terminal, the program still ends by
# Ctrl-C at the start prompt and during the display, the terminal restored.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
python3 "$(dirname "$0")/lib/pty_faults.py" "$velkorn" "$work" ctrl_c_without_controlling_terminal || fail "see above"
echo PASS
