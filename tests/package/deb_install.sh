#!/usr/bin/env bash
# The Debian package: built with CPack from the build directory, its dependencies
# found from the binary, installed on this machine with apt-get, and the
# installed program run from PATH on the installed sample text with the start key
# from a pipe; the man page found and rendered; everything removed again.
# Usage: deb_install.sh BUILD_DIR SOURCE_DIR. Needs root (or sudo without a
# password): skipped (77) otherwise, and when a velkorn package was already installed.
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d)
export LANG=C.UTF-8 LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive
unset COMSPEC VELKORN_SPEECH_DEVICE VELKORN_VOICE

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || { echo "SKIP: installing a package needs root"; exit 77; }
    as_root=(sudo -n)
fi

lock_wait=(-o DPkg::Lock::Timeout=120)
installed=0
cleanup() {
    if [ "$installed" = 1 ]; then
        "${as_root[@]}" apt-get "${lock_wait[@]}" remove -y -q --purge velkorn >/dev/null 2>&1 ||
            "${as_root[@]}" dpkg --purge velkorn >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The machine's packages are one for all: a run of this test elsewhere on the
# machine (another checkout's suite) goes first, and another apt's lock is
# waited for.
lock_file=/tmp/velkorn-package-test.lock
[ -e "$lock_file" ] || : >"$lock_file"
exec {machine_lock}<"$lock_file"
flock -w 120 "$machine_lock" || fail "another run of this test held the machine for two minutes"
if dpkg-query -W -f='${Status}' velkorn 2>/dev/null | grep -q 'install ok installed'; then
    echo "SKIP: a velkorn package is installed already; it is left alone"
    exit 77
fi

sjis() {
    printf '%s' "$1" | iconv -f UTF-8 -t CP932
}

# ----- The package ----------------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(find "$work/package" -maxdepth 1 -name 'velkorn_*.deb' | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libasound2 libc6 libstdc++6; do
    grep -q "\\b$library\\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for path in ./usr/bin/velkorn ./usr/share/man/man1/velkorn.1.gz ./usr/share/doc/velkorn/examples/sample.txt; do
    grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done

# ----- Installed -----------------------------------------------------------------------
installed=1
"${as_root[@]}" apt-get "${lock_wait[@]}" install -y -q --no-install-recommends "$deb" \
    >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get could not install the package"; }
[ "$(command -v velkorn)" = /usr/bin/velkorn ] || fail "velkorn is not on PATH as /usr/bin/velkorn"
sample=/usr/share/doc/velkorn/examples/sample.txt
cmp -s "$sample" "$source_dir/samples/sample.txt" || fail "the installed sample differs from samples/sample.txt"

cd "$work"
status=0
printf '\r' | velkorn 1 "$sample" >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "the installed program ended with status $status, not 1"
{
    sjis " 時間指定で一時停止&段落でトーン VELKORN"
    printf '\r\n\e[16m\e[>5h 1'
    sjis "ﾌﾝｺﾞﾄﾆﾖﾐｱｹﾞｦﾃｲｼｼﾏｽ ﾘﾀｰﾝｷｰﾃﾞｼﾞｯｺｰ ｴｽｹｰﾌﾟｷｰﾃﾞﾁｭｳﾀﾞﾝ"
    printf '\e[>5l\e[m'
    sjis "  リターンキーでスタート"
    printf '\r'
    sjis "        ファイルは  $sample"
    printf '\r\n'
    # Text mode: the data ends at a 1Ah, carriage returns are dropped, each line
    # feed goes out as CR LF.
    perl -0777 -pe 's/\x1a.*//s; s/\r//g; s/\n/\r\n/g' "$sample"
    printf '\e[>5l\e[>1l'
} >"$work/expected"
if ! cmp -s "$work/expected" "$work/err"; then
    cmp "$work/expected" "$work/err" >&2 || true
    fail "the installed program's error stream is not the start screen and the sample"
fi
[ ! -s "$work/out" ] || fail "standard output got bytes without a prompt or a paragraph"

man_path=$(man -w velkorn 2>/dev/null) || fail "man finds no page for velkorn"
[ "$man_path" = /usr/share/man/man1/velkorn.1.gz ] || fail "man finds $man_path"
MANWIDTH=80 man --warnings velkorn >"$work/man.txt" 2>"$work/man.err" || fail "man velkorn failed"
[ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "the man page renders with warnings"; }
for section in SYNOPSIS ARGUMENTS KEYS SCREEN ENVIRONMENT "EXIT STATUS" EXAMPLES VELKORN_SPEECH_DEVICE; do
    grep -q "$section" "$work/man.txt" || fail "the man page has no $section"
done

# ----- Removed -------------------------------------------------------------------------
"${as_root[@]}" apt-get "${lock_wait[@]}" remove -y -q --purge velkorn >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get could not remove the package"; }
installed=0
[ ! -e /usr/bin/velkorn ] || fail "/usr/bin/velkorn is still there after the removal"
echo "package installed, run, and removed"
