#!/usr/bin/env bash
# How often the built program finds the encoding of a text file, on real
# Japanese prose: Debian's Japanese FAQ (cut into pieces of 300 lines), the New
# Maintainers' Guide (its chapters, markup taken out) and Japanese manual pages
# (as man shows them), each converted with iconv from UTF-8 into Shift-JIS,
# UTF-8 with and without a byte order mark, EUC-JP and ISO-2022-JP. Characters
# that ISO-2022-JP cannot hold are left out of every text first.
#
# A file counts as found when the program shows it exactly as it does with
# VELKORN_FILE_ENCODING naming the true encoding; for Shift-JIS that means byte
# for byte. Each file is tried whole and cut to its first kilobyte (the files
# not found are named on standard error). Beside it,
# for comparison, how often uchardet alone names the encoding (on the whole
# file or the kilobyte; Shift-JIS counts as found when uchardet says SHIFT_JIS,
# UTF-8 with a byte order mark when it says UTF-8).
#
# Needs the Debian packages debian-faq-ja, maint-guide-ja and manpages-ja.
#
#   bench/encoding_detection.sh [path/to/velkorn] [manual pages] [FAQ pieces] [guide chapters]
#
# The last two keep only the first so many pieces of each (0, the default: all).
set -euo pipefail
cd "$(dirname "$0")/.."
velkorn=$(realpath "${1:-build/velkorn}")
pages=${2:-200}
faq_pieces=${3:-0}
guide_chapters=${4:-0}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

uchardet_name=$(dirname "$velkorn")/bench/uchardet_name
[ -x "$uchardet_name" ] || { echo "$uchardet_name is missing: scripts/build.sh builds it" >&2; exit 1; }

# The texts, in UTF-8.
mkdir "$work/texts"
faq=/usr/share/doc/debian/FAQ/debian-faq.ja.txt.gz
guide=/usr/share/doc/maint-guide-ja/html
[ -f "$faq" ] && [ -d "$guide" ] && [ -d /usr/share/man/ja ] ||
    { echo "needs debian-faq-ja, maint-guide-ja and manpages-ja" >&2; exit 1; }
zcat "$faq" | split -l 300 -d -a 3 - "$work/texts/faq-"
if [ "$faq_pieces" -gt 0 ]; then
    find "$work/texts" -name 'faq-*' | sort | tail -n +$((faq_pieces + 1)) | xargs -r rm -f
fi
chapters=0
for f in "$guide"/*.html; do
    [ "$guide_chapters" -eq 0 ] || [ "$chapters" -lt "$guide_chapters" ] || break
    chapters=$((chapters + 1))
    sed -e 's/<[^>]*>//g' -e 's/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g; s/&nbsp;/ /g' "$f" | cat -s \
        >"$work/texts/guide-$(basename "$f" .html)"
done
find /usr/share/man/ja -type f -name '*.gz' | sort | awk -v n="$pages" 'NR % 4 == 1 && ++k <= n' |
    while read -r page; do
        LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | col -bx >"$work/texts/man-$(basename "$page" .gz)" || true
    done

# Only what every encoding can hold (ISO-2022-JP holds the least).
for t in "$work"/texts/*; do
    iconv -c -f UTF-8 -t ISO-2022-JP "$t" 2>/dev/null | iconv -f ISO-2022-JP -t UTF-8 >"$t.held" || true
    mv "$t.held" "$t"
done

# Each text in each encoding: name | iconv name | VELKORN_FILE_ENCODING | uchardet's name
encodings='sjis|CP932|SHIFT_JIS|SHIFT_JIS
utf8|UTF-8|UTF-8|UTF-8
bom|UTF-8|UTF-8|UTF-8
eucjp|EUC-JP|EUC-JP|EUC-JP
jis|ISO-2022-JP|ISO-2022-JP|ISO-2022-JP'
mkdir "$work/files"
texts=0
for t in "$work"/texts/*; do
    [ -s "$t" ] || continue
    name=$(basename "$t")
    ok=1
    while IFS='|' read -r e iconv_name _ _; do
        iconv -f UTF-8 -t "$iconv_name" "$t" >"$work/files/$name.$e" 2>/dev/null || ok=0
        [ "$e" = bom ] && { printf '\xef\xbb\xbf'; cat "$t"; } >"$work/files/$name.$e"
    done <<<"$encodings"
    if [ "$ok" = 0 ]; then
        rm -f "$work/files/$name".*
        continue
    fi
    texts=$((texts + 1))
done

shown() {  # file [VELKORN_FILE_ENCODING]: the error stream of a run on it
    printf '\r' | env ${2:+VELKORN_FILE_ENCODING=$2} "$velkorn" 15 "$1" 2>&1 >/dev/null || true
}

echo "texts: $texts ($(ls "$work/texts" | grep -c '^man-') manual pages, $(ls "$work/texts" | grep -c '^faq-') FAQ pieces, $(ls "$work/texts" | grep -c '^guide-') guide chapters)"
echo
echo "| encoding | program, whole file | program, first KB | uchardet alone, whole file | uchardet alone, first KB |"
echo "|---|---|---|---|---|"
while IFS='|' read -r e _ setting uchardet_says; do
    found_whole=0 found_kb=0 named_whole=0 named_kb=0 n=0
    for f in "$work"/files/*."$e"; do
        n=$((n + 1))
        head -c 1024 "$f" >"$work/kb"
        if cmp -s <(shown "$f") <(shown "$f" "$setting"); then
            found_whole=$((found_whole + 1))
        else
            echo "not found: $(basename "$f")" >&2
        fi
        if cmp -s <(shown "$work/kb") <(shown "$work/kb" "$setting"); then
            found_kb=$((found_kb + 1))
        else
            echo "not found in the first kilobyte: $(basename "$f") (uchardet: $("$uchardet_name" <"$work/kb"))" >&2
        fi
        [ "$("$uchardet_name" <"$f")" = "$uchardet_says" ] && named_whole=$((named_whole + 1))
        [ "$("$uchardet_name" <"$work/kb")" = "$uchardet_says" ] && named_kb=$((named_kb + 1))
    done
    percent() { awk -v a="$1" -v b="$n" 'BEGIN { printf "%.1f %% (%d/%d)", 100 * a / b, a, b }'; }
    label=$(case $e in sjis) echo Shift-JIS ;; utf8) echo UTF-8 ;; bom) echo "UTF-8 with BOM" ;;
        eucjp) echo EUC-JP ;; jis) echo ISO-2022-JP ;; esac)
    echo "| $label | $(percent $found_whole) | $(percent $found_kb) | $(percent $named_whole) | $(percent $named_kb) |"
done <<<"$encodings"
