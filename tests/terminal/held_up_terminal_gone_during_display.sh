# The terminal goes away while the text is shown: the run ends at once and does
# not spin.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario terminal_gone_during_display
echo PASS
