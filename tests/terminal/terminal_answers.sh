# Answers to the program's queries that are long, broken, unterminated or cut
# after their final ESC, on a pseudo-terminal the test controls (see
# lib/terminal_answers.py): none of their bytes is ever a key.
source "$(dirname "$0")/lib/tmux.bash"
python3 "$(dirname "$0")/lib/terminal_answers.py" "$velkorn" "$work" || fail "see above"
echo PASS
