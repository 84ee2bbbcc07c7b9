#!/usr/bin/env bash
# Installs what building, running and testing VELKORN needs on Debian 12.
set -euo pipefail
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)

packages=(
    build-essential cmake pkg-config
    libgtest-dev          # unit tests
    libasound2-dev        # the beeper's sound through ALSA
    libuchardet-dev       # telling the encoding of a text file (UTF-8, EUC-JP, ISO-2022-JP)
    libncurses-dev        # the terminal's terminfo entry through libtinfo: which colours it draws
    tmux                  # real-terminal tests
    ncurses-term          # the terminfo entries the colour tests draw for (xterm-direct, xterm-16color)
    locales               # localedef and the ja_JP source for the Shift-JIS locale test
    faketime              # moving the clock on in real-terminal tests
    alsa-utils            # aplay and friends for the audio tests' device configuration
    open-jtalk            # reading aloud: the speech engine
    open-jtalk-mecab-naist-jdic       # its dictionary
    hts-voice-nitech-jp-atr503-m001   # its voice (Debian's contrib component)
    libmecab-dev          # looking a Latin word up in the engine's own dictionary
    edict                 # Latin words said as the Japanese loanword for them
    festlex-cmu           # English pronunciations, for a Latin word no loanword is listed for
    clang                 # fuzz targets (libFuzzer) in the hardening checks
    libclang-rt-14-dev    # libFuzzer and the sanitizer runtimes for clang
    dpkg-dev              # dpkg-shlibdeps: the .deb's library dependencies
    man-db                # checking the installed man page
    time                  # peak memory of a run in the fault tests
    python3               # tests of the built program on a pseudo-terminal the test controls
    strace                # the system calls of a run: how standard output is written
    debian-faq-ja manpages-ja maint-guide-ja   # Japanese texts for the benchmarks
    less valgrind         # the benchmarks' anchor for the start (less -E) and their instruction counts
    lintian               # checking the Debian package the way Debian checks one
)
if [ -n "${VELKORN_SETUP_EXTRA:-}" ]; then
    # shellcheck disable=SC2206
    packages+=(${VELKORN_SETUP_EXTRA})
fi

# The voice is packaged in contrib, which a stock Debian 12 leaves out. Adds
# contrib next to main wherever Debian's archive is listed with main, in deb822
# sources and in classic lists alike (a stock system has debian.sources; a system
# made by debootstrap or mmdebstrap names its files otherwise); lines that already
# have it are left as they are, so running this again changes nothing.
enable_contrib() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && grep -qE '^URIs:.*/debian(-security)?/?([[:space:]]|$)' "$f" || continue
        "${as_root[@]}" sed -i -E '/^Components:.*[[:space:]]main([[:space:]]|$)/{/[[:space:]]contrib([[:space:]]|$)/!s/[[:space:]]*$/ contrib/}' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        "${as_root[@]}" sed -i -E '/^deb(-src)?[[:space:]].*\/debian(-security)?\/?[[:space:]].*[[:space:]]main([[:space:]]|$)/{/[[:space:]]contrib([[:space:]]|$)/!s/[[:space:]]*$/ contrib/}' "$f"
    done
}

# A package whose triggers another apt run left pending (man-db's, often) is
# installed and configured: only its triggers are still to run.
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null |
        grep -qE '^install ok (installed|triggers-pending|triggers-awaited)$' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    enable_contrib
    export DEBIAN_FRONTEND=noninteractive
    # Another apt (unattended upgrades, say) may hold dpkg's lock or the lists'
    # lock for a while: wait for it rather than fail. install waits for dpkg's
    # itself; update does not wait for the lists' lock, so it is tried again.
    lock_wait=(-o DPkg::Lock::Timeout=900)
    tries=0
    until "${as_root[@]}" apt-get "${lock_wait[@]}" update -q; do
        tries=$((tries + 1))
        [ "$tries" -lt 90 ] || exit 1
        echo "apt-get update failed; trying again in 10 s (another apt may hold its lock)" >&2
        sleep 10
    done
    "${as_root[@]}" apt-get "${lock_wait[@]}" install -y -q "${missing[@]}"
fi
