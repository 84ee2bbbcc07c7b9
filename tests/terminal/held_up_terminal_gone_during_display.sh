# The terminal goes away while the text is shown: the run ends at once and does
# not spin.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
python3 "$(dirname "$0")/lib/pty_faults.py" "$velkorn" "$work" terminal_gone_during_display || fail "see above"
echo PASS
