# The key queue filled to its last byte while a full speech device holds the run
# up keeps every key for the next prompt: the time-up prompt hears them all.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario keys_kept_for_the_pause
echo PASS
