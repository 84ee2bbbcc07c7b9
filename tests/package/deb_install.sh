#!/usr/bin/env bash
# The Debian package: built with CPack from the build directory, its dependencies
# found from the binary, its copyright file and changelog as Debian has them,
# passed by lintian; then installed on this machine with apt-get, and the
# installed program run from PATH on the installed sample text with the start key
# from a pipe; the man page found and rendered; everything removed again.
# Usage: deb_install.sh BUILD_DIR SOURCE_DIR. Installing needs root (or sudo
# without a password): without, the package is checked and the rest skipped (77),
# as it is when a velkorn package was already installed.
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d)
export LANG=C.UTF-8 LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive
unset COMSPEC VELKORN_SPEECH_DEVICE VELKORN_VOICE

as_root=()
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

# ----- The package ----------------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(find "$work/package" -maxdepth 1 -name 'velkorn_*.deb' | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"

depends=$(dpkg-deb -f "$deb" Depends)
for library in libasound2 libc6 libstdc++6; do
    grep -q "\\b$library\\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for path in ./usr/bin/velkorn ./usr/share/man/man1/velkorn.1.gz ./usr/share/doc/velkorn/examples/sample.txt \
        ./usr/share/doc/velkorn/copyright ./usr/share/doc/velkorn/changelog.Debian.gz; do
    grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done

# The copyright file in the machine-readable format, under the MIT licence
# (Expat, as the format names it) with its whole text; the changelog a gzip
# file with no name or time in its header, whose latest entry is this version.
dpkg-deb -x "$deb" "$work/tree"
doc=$work/tree/usr/share/doc/velkorn
head -n 1 "$doc/copyright" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
grep -qx 'License: Expat' "$doc/copyright" || fail "the copyright file names no Expat (MIT) licence"
# The licence text is the paragraph under the last "License: Expat" line.
licence_text=$(awk '/^License: Expat$/ { text = ""; on = 1; next } on { text = text $0 "\n" } END { printf "%s", text }' \
    "$doc/copyright" | sed 's/^ //; s/^\.$//')
expected_text=$(sed '1,/^Copyright/d' "$source_dir/LICENSE" | sed '1{/^$/d}')
[ "$licence_text" = "$expected_text" ] || fail "the copyright file's licence text is not that of LICENSE"
gzip -t "$doc/changelog.Debian.gz" || fail "changelog.Debian.gz is no gzip file"
[ "$(od -An -tx1 -j4 -N4 "$doc/changelog.Debian.gz" | tr -d ' ')" = 00000000 ] ||
    fail "changelog.Debian.gz holds a time in its header (gzip -n)"
version=$(dpkg-deb -f "$deb" Version)
zcat "$doc/changelog.Debian.gz" | head -n 1 | grep -q "^velkorn ($version) " ||
    fail "the changelog's latest entry is not version $version"

# lintian, Debian's own check of a package: no error and no warning (what does
# not apply here is overridden in the package, each with its reason).
command -v lintian >/dev/null || fail "lintian is missing (scripts/setup.sh installs it)"
lintian_status=0
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
if [ "$lintian_status" -ne 0 ] || grep -qE '^[EW]: ' "$work/lintian.log"; then
    cat "$work/lintian.log" >&2
    fail "lintian finds errors or warnings in the package"
fi

# ----- Installing needs root ------------------------------------------------------------
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || { echo "SKIP: the package passes its checks; installing it needs root"; exit 77; }
    as_root=(sudo -n)
fi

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
