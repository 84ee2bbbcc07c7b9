# The colours drawn by what the terminal can draw (its terminfo entry; COLORTERM,
# which changes nothing; NO_COLOR) and by the background it answers with (or COLORFGBG), on a
# pseudo-terminal the test controls (see lib/terminal_colours.py).
source "$(dirname "$0")/lib/tmux.bash"
python3 "$(dirname "$0")/lib/terminal_colours.py" "$velkorn" "$work" || fail "see above"
echo PASS
