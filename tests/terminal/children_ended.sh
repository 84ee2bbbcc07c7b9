# The programs the run starts end with it: a COMSPEC program that hangs, with a
# child of its own, and an engine wrapper's child. Each runs in a process group
# of its own, which every way out ends, so nothing is left in the terminal's
# foreground group after SIGTERM.
source "$(dirname "$0")/lib/tmux.bash"
cd "$work"
printf 'one x\ntwo\n' >text.txt

# A command processor that starts a child and then hangs: each writes its pid.
cat >comspec.sh <<'SCRIPT'
#!/bin/sh
sleep 1000 </dev/null >/dev/null 2>&1 &
echo $! >>"$CHILDREN"
echo $$ >>"$CHILDREN"
exec sleep 1000
SCRIPT
chmod +x comspec.sh

# left_over: the pids in the children file that still run (zombies aside).
left_over() {
    local p left=""
    for p in $(cat children 2>/dev/null); do
        [ -e "/proc/$p" ] && [ "$(awk '{print $3}' "/proc/$p/stat" 2>/dev/null)" != Z ] && left+=" $p"
    done
    echo "${left# }"
}

# expect_none_left WHOSE: once the program has ended, its children go within
# seconds (a signal takes a moment to land on a loaded machine); left alone
# they would sleep on for a quarter of an hour.
expect_none_left() {
    local i left
    wait_for_end >/dev/null
    for ((i = 0; i < 100; i++)); do
        left=$(left_over)
        [ -z "$left" ] && return 0
        sleep 0.05
    done
    kill -KILL $left 2>/dev/null
    fail "left running after SIGTERM: $1 $left"
}

: >children
rm -f status
run_script_in_pane 80 25 "CHILDREN=$work/children COMSPEC=$work/comspec.sh velkorn 15 /dx text.txt"
wait_for "リターンキーでスタート"
keys Enter
for _ in $(seq 1 100); do [ "$(wc -l <children)" -ge 2 ] && break; sleep 0.05; done
[ "$(wc -l <children)" -ge 2 ] || fail "the command processor never started"
kill -TERM "$(cat pid)"
expect_none_left "the command processor's"

# An engine wrapper that leaves a child behind while it reads aloud. Without
# the engine this part cannot run: the test says it was skipped (77), not passed.
if ! command -v open_jtalk >/dev/null; then
    echo "SKIP: the engine wrapper's part needs open_jtalk (scripts/setup.sh installs it)" >&2
    exit 77
fi
cat >engine.sh <<'SCRIPT'
#!/bin/sh
sleep 1000 </dev/null >/dev/null 2>&1 &
echo $! >>"$CHILDREN"
exec open_jtalk "$@"
SCRIPT
chmod +x engine.sh
printf 'pcm.!default { type file; slave.pcm { type null }; file "%s/sound.wav"; format "wav" }\n' "$work" >asound.conf
: >children
rm -f status
stop_server
run_script_in_pane 80 25 "ALSA_CONFIG_PATH=$work/asound.conf CHILDREN=$work/children VELKORN_VOICE=jtalk VELKORN_JTALK=$work/engine.sh velkorn 15 text.txt"
wait_for "リターンキーでスタート" 20
[ -s children ] || fail "the engine wrapper never ran"
kill -TERM "$(cat pid)"
expect_none_left "the engine wrapper's"
echo PASS
