# After a SIGTERM on a terminal that never reads, the writer that puts the screen
# back waits for it for a minute and then gives up: one writer, and it ends.
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario restore_writer_gives_up
echo PASS
