# NO_COLOR set: no colours at all, while secret text stays hidden and reverse
# stays reverse. Unset (or empty), the file's red is red.
source "$(dirname "$0")/lib/tmux.bash"
printf 'plain \e[31mred\e[m \e[7mreverse\e[m \e[16msecret\e[m end\r\n' >"$work/attributes.txt"

# text_row_with_attributes SETTING: the text's row, with its attributes, in a run with that
# environment setting.
text_row_with_attributes() {
    stop_server
    rm -f "$work/status"
    run_script_in_pane 80 25 "$1 velkorn 15 attributes.txt"
    wait_for "リターンキーでスタート"
    screen_with_attributes | sed -n 2p | grep -qF $'\e[8m'"    " || fail "$1: the notice is not concealed"
    keys Enter
    [ "$(wait_for_end)" = 1 ] || fail "$1: status not 1"
    tm capture-pane -p -e -t test -S 1 -E 1
}

colour=$'\e\[([0-9]+;)*(3[0-7]|38)[;m]'  # a foreground colour in tmux's rendering
for setting in "NO_COLOR=1" "NO_COLOR=yes"; do
    shown=$(text_row_with_attributes "$setting")
    ! [[ "$shown" =~ $colour ]] || fail "$setting: a colour is shown: $(printf %q "$shown")"
    [[ "$shown" == *$'\e[7mreverse'* ]] || fail "$setting: reverse is gone: $(printf %q "$shown")"
    [[ "$shown" == *$'\e[8m      '* && "$shown" != *secret* ]] ||
        fail "$setting: the secret text is not hidden: $(printf %q "$shown")"
done
for setting in "NO_COLOR=" "unset NO_COLOR;"; do
    shown=$(text_row_with_attributes "$setting")
    [[ "$shown" == *$'\e[31mred'* ]] || fail "$setting: red is not red: $(printf %q "$shown")"
done
