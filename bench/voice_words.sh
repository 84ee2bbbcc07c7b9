#!/usr/bin/env bash
# What the engine's dictionary knows of the Latin words in real Japanese texts:
# Debian's Japanese FAQ (debian-faq-ja) and the Japanese manual page of bash
# (manpages-ja). Each run of two or more ASCII letters is given to Open JTalk
# as the program gives it (as it stands); a word the dictionary knows is read
# as a word, any other is spelled out letter by letter (Open JTalk marks it a
# filler). Counts are of distinct words and of occurrences in the text.
#
#   bench/voice_words.sh [text in UTF-8 ...]
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dictionary=/var/lib/mecab/dic/open-jtalk/naist-jdic
voice=/usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice
texts=("$@")
if [ ${#texts[@]} -eq 0 ]; then
    zcat /usr/share/doc/debian/FAQ/debian-faq.ja.txt.gz >"$work/faq.txt"
    MANWIDTH=76 man -l /usr/share/man/ja/man1/bash.1.gz 2>/dev/null | col -b >"$work/bash.txt"
    texts=("$work/faq.txt" "$work/bash.txt")
fi
for text in "${texts[@]}"; do
    grep -oE '[A-Za-z]{2,}' "$text" | sort | uniq -c | sort -rn >"$work/words"
    : >"$work/readings"
    # Twenty words to a line (the engine dies on long Latin lines), apart by 、 so that each is one token.
    awk '{print $2}' "$work/words" | paste -sd'\n' | awk 'ORS=(NR%20==0)?"\n":"、"' >"$work/lines"
    echo >>"$work/lines"
    while IFS= read -r line; do
        [ -n "$line" ] || continue
        printf '%s\n' "$line" | open_jtalk -x "$dictionary" -m "$voice" -ow /dev/null -ot "$work/trace"
        sed -n '/\[Text analysis result\]/,/\[Output label\]/p' "$work/trace" | grep -v '^\[' | grep -v '^、' |
            grep . >>"$work/readings" || true
    done <"$work/lines"
    # Readings come in full-width letters: fold them back to ASCII to match.
    python3 - "$work/words" "$work/readings" "$text" <<'PY'
import sys, unicodedata
counts = {}
for line in open(sys.argv[1]):
    n, w = line.split()
    counts[w] = int(n)
known, spelled = {}, {}
for line in open(sys.argv[2]):
    f = line.rstrip('\n').split(',')
    word = unicodedata.normalize('NFKC', f[0])
    if word not in counts:
        continue
    (spelled if f[1] == 'フィラー' else known)[word] = f[9] if len(f) > 9 else ''
total = sum(counts.values())
k_occ = sum(counts[w] for w in known)
s_occ = sum(counts[w] for w in spelled)
print(f"{sys.argv[3]}: {len(counts)} distinct Latin words, {total} occurrences")
print(f"  read as words: {len(known)} distinct, {k_occ} occurrences ({100*k_occ/max(total,1):.0f} %)")
print(f"  spelled out:   {len(spelled)} distinct, {s_occ} occurrences ({100*s_occ/max(total,1):.0f} %)")
top = lambda d: ', '.join(f"{w} ({d[w]}, {counts[w]}x)" for w in sorted(d, key=lambda w: -counts[w])[:12])
print("  most frequent read as words:", top(known))
print("  most frequent spelled out:  ", top(spelled))
PY
done
