# Keys typed while a full speech device holds the run up: Escape after many
# arrows still ends it, and an arrow that does not fit in the key queue is
# dropped whole, never read as Escape.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario keys_while_speech_device_full
echo PASS
