# A speech device whose reader has stopped reading holds the run up for as long
# as it does (as a printer that is not ready), but the keyboard and signals act
# meanwhile: Escape ends the run as at a prompt (status 1, nothing more of the
# text shown), Ctrl-C and SIGTERM, SIGHUP and SIGQUIT end it by their signal;
# each leaves the terminal as it was found. The device is a FIFO that the test
# holds open, filled to the brim and never read.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/fault.bash"
printf 'one x\ntwo\n' >"$work/text.txt"

# fill_fifo FD: writes to the FIFO open on FD until it takes no more.
fill_fifo() {
    perl -e 'use Fcntl; open(my $f, ">&=", $ARGV[0]) or die "no fd\n";
             fcntl($f, F_SETFL, fcntl($f, F_GETFL, 0) | O_NONBLOCK) or die "fcntl\n";
             my $block = "z" x 4096; 1 while defined syswrite($f, $block);
             1 while defined syswrite($f, "z");' "$1"
}

# action | what the test does | the status
while IFS='|' read -r action how expected; do
    stop_server
    rm -f "$work/status" "$work/pid" "$work/after" "$work/go" "$work/frames.fifo"
    mkfifo "$work/frames.fifo"
    # The program starts once the test holds the FIFO open, after the tmux
    # server has started, so that only the test keeps it open. The shell after
    # the program survives the interrupt of its foreground group.
    run_script_in_pane 80 25 "trap : INT; while [ ! -e go ]; do sleep 0.05; done; stty -a >before; VELKORN_SPEECH_DEVICE=frames.fifo velkorn 15 /dx text.txt; s=\$?; stty -a >after; (exit \$s)"
    exec {device_fd}<>"$work/frames.fifo"
    fill_fifo "$device_fd"
    touch "$work/go"
    wait_for "リターンキーでスタート"
    keys Enter
    wait_for "one x"
    # Held up at the first frame, for ever.
    ! gone_within 1500 "$(cat "$work/pid")" || fail "$action: the run did not wait for the device"
    case $how in
    key) keys "$action" ;;
    signal) kill -"$action" "$(cat "$work/pid")" ;;
    esac
    status=$(wait_for_end 5)
    exec {device_fd}>&-
    [ "$status" = "$expected" ] || fail "$action: status $status, not $expected"
    cmp -s "$work/before" "$work/after" || fail "$action: stty -a differs: $(diff "$work/before" "$work/after")"
    [ "$(pane_value '#{cursor_flag}')" = 1 ] || fail "$action: cursor hidden afterwards"
    ! screen | grep -q '^two' || fail "$action: the text went on after the device held it up"
done <<'TABLE'
Escape|key|1
C-c|key|130
TERM|signal|143
HUP|signal|129
QUIT|signal|131
TABLE
