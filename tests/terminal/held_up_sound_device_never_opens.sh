# A sound device whose open never ends: signals and Ctrl-C end the run while it
# waits, and after a few seconds it is taken as no device (the beeper silent,
# reading aloud says there is none).
# On a pseudo-terminal the test controls: see lib/pty_faults.py.
source "$(dirname "$0")/lib/tmux.bash"
pty_scenario sound_device_never_opens
echo PASS
