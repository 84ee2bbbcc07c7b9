# Thousands of file arguments, some of them missing: every file that exists is
# shown once, in the order given, each after its header.
source "$(dirname "$0")/lib/tmux.bash"
source "$(dirname "$0")/lib/fault.bash"
mkdir "$work/files"
cd "$work/files"
names=()
for i in $(seq 1 5000); do
    # Every seventh name has no file behind it (the first one always has).
    printf -v name 'f%04d.txt' $(((i * 7919) % 5000))
    names+=("$name")
    ((i % 7 == 3)) || printf 'text of %s\n' "$name" >"$name"
done

status=0
printf '\r' | "$velkorn" 15 "${names[@]}" >/dev/null 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "status $status, not 1"
header=$(header_bytes "")
{
    start_screen_bytes 15
    for name in "${names[@]}"; do
        [ -e "$name" ] && printf '%s%s\r\ntext of %s\r\n' "${header%$'\r'}" "$name" "$name"
    done
    end_bytes
} >"$work/expected"
expect_equal_files "error stream for 5000 file arguments" "$work/expected" "$work/err"
