#!/usr/bin/env bash
# Checks, before any test runs, that this machine has every program, terminfo
# entry, locale source and data file the tests use, and names what is missing
# with the Debian package that has it. A missing part found here is one line
# at the start; found by a test, it would be a wrong colour or a skipped sound
# minutes later. scripts/setup.sh installs all of them.
set -uo pipefail

# kind  what  package. Kinds: program (on PATH), terminfo (an entry infocmp
# finds), file (a path; a glob is taken when it matches).
needs='
program cmake            cmake
program c++              build-essential
program pkg-config       pkg-config
program clang++          clang
program tmux             tmux
program script           bsdutils
program python3          python3
program strace           strace
program faketime         faketime
program aplay            alsa-utils
program open_jtalk       open-jtalk
program tic              ncurses-bin
program localedef        libc-bin
program man              man-db
program lintian          lintian
program dpkg-shlibdeps   dpkg-dev
program iconv            libc-bin
program timeout          coreutils
program setsid           util-linux
program taskset          util-linux
program zcat             gzip
program less             less
program valgrind         valgrind
terminfo xterm           ncurses-base
terminfo xterm-256color  ncurses-base
terminfo screen          ncurses-base
terminfo screen-256color ncurses-base
terminfo tmux-256color   ncurses-base
terminfo vt100           ncurses-base
terminfo linux           ncurses-base
terminfo dumb            ncurses-base
terminfo xterm-direct    ncurses-term
terminfo xterm-16color   ncurses-term
file /usr/bin/time                                    time
file /usr/lib/*/faketime/libfaketime.so.1             libfaketime
file /usr/lib/*/libasound.so                          libasound2-dev
file /usr/include/uchardet/uchardet.h                 libuchardet-dev
file /usr/include/mecab.h                             libmecab-dev
file /usr/include/curses.h                            libncurses-dev
file /usr/include/gtest/gtest.h                       libgtest-dev
file /usr/lib/llvm-14/lib/clang/14*/lib/linux/libclang_rt.fuzzer-x86_64.a  libclang-rt-14-dev
file /usr/share/i18n/locales/ja_JP                    locales
file /usr/share/i18n/charmaps/SHIFT_JIS.gz            locales
file /var/lib/mecab/dic/open-jtalk/naist-jdic/sys.dic open-jtalk-mecab-naist-jdic
file /usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice  hts-voice-nitech-jp-atr503-m001
file /usr/share/edict/edict                           edict
file /usr/share/festival/dicts/cmu/cmudict-0.4.out    festlex-cmu
file /usr/share/doc/debian/FAQ/debian-faq.ja.txt.gz   debian-faq-ja
file /usr/share/doc/maint-guide-ja/html               maint-guide-ja
file /usr/share/man/ja/man1/ls.1.gz                   manpages-ja
'

missing=0
while read -r kind what package; do
    [ -n "$kind" ] || continue
    case $kind in
    program) command -v "$what" >/dev/null ;;
    terminfo) infocmp -x "$what" >/dev/null 2>&1 ;;
    # shellcheck disable=SC2086 # the glob is meant
    file) compgen -G "$what" >/dev/null ;;
    esac || {
        echo "missing: the $kind $what (Debian package $package; scripts/setup.sh installs it)"
        missing=1
    }
done <<<"$needs"
[ "$missing" -eq 0 ] && echo "every program, terminfo entry, locale and data file the tests use is here"
exit "$missing"
