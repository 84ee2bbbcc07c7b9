# SIGTERM and SIGHUP while the alarm melody plays: the tone sounding at the
# signal is the last one heard, and it stops there, not played to its end nor
# followed by more of the melody (checked in the captured sound); the program
# dies of the signal and leaves the terminal as it found it.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/timer.bash"
announcement="  指定の 1分が経過しました  スペースキーを押すと音が止まります"

# The sound goes to a WAV file through ALSA's file plugin, paced in real time by
# the program itself.
cat >"$work/asound.conf" <<CONF
pcm.!default { type file; slave.pcm { type null }; file "$work/sound.wav"; format "wav" }
CONF

# last_tone FILE: "MS HZ" of the last tone in a 48 kHz 16-bit mono WAV: how
# long it sounded and its pitch. The tone is told from the one before it by the
# length of its half-waves. The data runs to the end of the file, whatever its
# header says (the header is finished only when the device is closed).
last_tone() {
    perl -e '
        local $/; open my $f, "<:raw", $ARGV[0] or die "no sound file\n"; my $w = <$f>;
        my $at = index($w, "data"); die "no data chunk\n" if $at < 0;
        my @s = unpack("s<*", substr($w, $at + 8));
        my ($sign, @steps) = (0);
        for my $i (0 .. $#s) {
            next if abs($s[$i]) <= 200;
            my $now = $s[$i] > 0 ? 1 : -1;
            if ($now != $sign) { push @steps, $i; $sign = $now }
        }
        die "no tone at all\n" if @steps < 30;
        my $half = ($steps[-1] - $steps[-21]) / 20;
        my $k = $#steps;
        $k-- while $k > 0 && abs(($steps[$k] - $steps[$k - 1]) - $half) <= $half / 10;
        my $seconds = ($steps[-1] - $steps[$k]) / 48000;
        printf "%d %d\n", $seconds * 1000, 48000 / $half / 2;' "$1"
}

# sound_ms: how many milliseconds of sound the device has been given so far
# (the file plugin writes the WAV as it goes; its header is 44 bytes).
sound_ms() {
    local size=0
    [ -f "$work/sound.wav" ] && size=$(stat -c %s "$work/sound.wav")
    echo $(((size > 44 ? size - 44 : 0) / 96))
}

# wait_for_sound_ms MS: until the device has been given that much sound.
wait_for_sound_ms() {
    local i
    for ((i = 0; i < 1000; i++)); do
        (($(sound_ms) >= $1)) && return 0
        sleep 0.01
    done
    fail "the sound never reached $1 ms"
}

for signal in TERM HUP; do
    stop_server
    rm -f "$work/status" "$work/pid" "$work/after" "$work/sound.wav"
    move_clock_to 0
    make_feed text.fifo
    run_script_in_pane 80 25 "stty -a >before; ALSA_CONFIG_PATH=$(printf %q "$work/asound.conf") $(faked_clock) velkorn 1T text.fifo; s=\$?; stty -a >after; (exit \$s)"
    open_feed text.fifo
    feed 'one\ntw'
    wait_for "リターンキーでスタート"
    keys Enter
    wait_for_row 2 "tw"
    move_clock_to 61
    feed 'o\n'
    wait_for "$announcement"
    # The melody's rising phrase ends in a tone of 1760 Hz from 750 to 1250 ms.
    # The signal comes once the captured sound is 900 ms long, early in that
    # tone, whenever the program got there.
    wait_for_sound_ms 900
    pid=$(cat "$work/pid")
    kill -"$signal" "$pid"
    at_signal=$(sound_ms)
    status=$(wait_for_end)
    close_feed
    [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "$signal: status $status"
    cmp -s "$work/before" "$work/after" || fail "$signal: stty -a differs: $(diff "$work/before" "$work/after")"
    [ "$(pane_value '#{cursor_flag}')" = 1 ] || fail "$signal: cursor hidden afterwards"
    [ ! -e "/proc/$pid" ] || fail "$signal: the program is still there"

    read -r ms hz <<<"$(last_tone "$work/sound.wav")"
    # The last tone heard is the one the signal came in, and it stopped there: it
    # did not sound out its 500 ms.
    ((hz > 1700 && hz < 1820)) || fail "$signal: the last tone heard is $hz Hz, not the 1760 Hz one sounding at the signal"
    ((ms < 450)) || fail "$signal: the tone sounded on for $ms ms after the signal, to its end"
    after=$(($(sound_ms) - at_signal))
    ((after < 100)) || fail "$signal: $after ms of sound were written after the signal"
done
