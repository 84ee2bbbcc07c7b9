# Started by setsid, with no controlling terminal, the program still ends by
# Ctrl-C at the start prompt and during the display, the terminal restored.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario ctrl_c_without_controlling_terminal
echo PASS
