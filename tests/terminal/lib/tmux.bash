# Helpers for the tests of the built program: a private tmux server (its own
# socket, so tests run side by side) with one 80x25 pane, and redirected runs.
# A test script sources this with the program's path as its first argument.
set -euo pipefail

velkorn=$(realpath "$1")
source_dir=${VELKORN_SOURCE_DIR:?VELKORN_SOURCE_DIR is not set}
work=$(mktemp -d)
socket="$work/tmux.socket"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset COMSPEC VELKORN_SPEECH_DEVICE

cleanup() {
    tmux -S "$socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    if [ -S "$socket" ]; then
        echo "--- the pane:" >&2
        tmux -S "$socket" capture-pane -p -t test >&2 2>/dev/null || true
    fi
    exit 1
}

# pty_scenario NAME: one scenario of lib/pty_faults.py on a pseudo-terminal the
# test controls. A case the machine cannot try ends the test as skipped (77).
pty_scenario() {
    local status=0
    python3 "$source_dir/tests/terminal/lib/pty_faults.py" "$velkorn" "$work" "$1" || status=$?
    [ "$status" -eq 77 ] && { echo "SKIPPED (see above)"; exit 77; }
    [ "$status" -eq 0 ] || fail "see above"
}

tm() {
    tmux -S "$socket" "$@"
}

# stop_server: ends this test's tmux server (if any) and waits until it has
# gone. kill-server returns while the server is still exiting, and a client that
# reaches it then fails with "server exited unexpectedly"; a pane started
# afterwards gets a server of its own.
stop_server() {
    local i answer
    tm kill-server 2>/dev/null || true
    for ((i = 0; i < 500; i++)); do
        # Gone: its socket refuses (or was never made).
        answer=$(tm list-sessions 2>&1 || true)
        [[ "$answer" == *"no server running on "* || "$answer" == *"error connecting to "*"(No such file or directory)"* ]] &&
            return 0
        sleep 0.01
    done
    fail "the tmux server did not end"
}

# start_pane WIDTH HEIGHT SCRIPT: runs the shell script text in a new pane, on
# a new server (the one before, if any, ended first). The script runs in $work;
# the pane stays after the script ends.
start_pane() {
    local width=$1 height=$2 script=$3
    stop_server
    cat >"$work/tmux.conf" <<'EOF'
set -g status off
set -g set-clipboard on
set -g allow-rename on
set -g escape-time 0
EOF
    printf 'cd %q\n%s\n' "$work" "$script" >"$work/pane.sh"
    tm -u -f "$work/tmux.conf" new-session -d -x "$width" -y "$height" -s test "bash $work/pane.sh"
}

# run_in_pane ARGUMENTS...: the program in an 80x25 pane; see run_script_in_pane.
run_in_pane() {
    local quoted=""
    [ $# -eq 0 ] || printf -v quoted '%q ' "$@"
    run_script_in_pane 80 25 "velkorn $quoted"
}

# run_script_in_pane WIDTH HEIGHT COMMAND: the shell command in a pane, where
# "velkorn" runs the program. The program's process id goes to $work/pid; its
# status to $work/status when the command ends. The pane stays open after it, so
# the screen is the program's (a dead pane would scroll for tmux's notice).
run_script_in_pane() {
    local script
    script="velkorn() { sh -c 'echo \$\$ >pid; exec \"\$0\" \"\$@\"' $(printf %q "$velkorn") \"\$@\"; }
$3
echo \$? >status
exec sleep 1000"
    start_pane "$1" "$2" "$script"
}

screen() {
    tm capture-pane -p -t test
}

# Screen with the attributes as sequences.
screen_with_attributes() {
    tm capture-pane -p -e -t test
}

pane_value() {
    tm display-message -p -t test "$1"
}

# wait_for TEXT [SECONDS]: until the screen shows TEXT.
wait_for() {
    local text=$1 limit=${2:-10} i
    for ((i = 0; i < limit * 20; i++)); do
        screen | grep -qF -- "$text" && return 0
        sleep 0.05
    done
    fail "the screen never showed: $text"
}

wait_for_file() {
    local name=$1 limit=${2:-10} i
    for ((i = 0; i < limit * 20; i++)); do
        [ -s "$work/$name" ] && return 0
        sleep 0.05
    done
    fail "$name never appeared"
}

# wait_for_text_in NAME TEXT [SECONDS]: until the file $work/NAME holds TEXT.
wait_for_text_in() {
    local name=$1 text=$2 limit=${3:-10} i
    for ((i = 0; i < limit * 20; i++)); do
        grep -qaF -- "$text" "$work/$name" 2>/dev/null && return 0
        sleep 0.05
    done
    fail "$name never held: $text"
}

# wait_for_end [SECONDS]: until the command in the pane has ended; prints its status.
wait_for_end() {
    wait_for_file status "${1:-10}"
    cat "$work/status"
}

keys() {
    tm send-keys -t test "$@"
}

# Row N (0-based) of the screen.
row() {
    screen | sed -n "$(($1 + 1))p"
}

# sjis TEXT: TEXT (UTF-8) in code page 932, as the program writes it.
sjis() {
    printf '%s' "$1" | iconv -f UTF-8 -t CP932
}

expect_equal_files() {
    local what=$1 expected=$2 actual=$3
    if ! cmp -s "$expected" "$actual"; then
        echo "--- expected $what:" >&2
        od -An -tx1 -c "$expected" | head -40 >&2
        echo "--- actual $what:" >&2
        od -An -tx1 -c "$actual" | head -40 >&2
        fail "$what differs"
    fi
}
