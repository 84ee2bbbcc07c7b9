#!/usr/bin/env bash
# How the engine says what the voice gives it, judged by the engine's own
# analysis (open_jtalk -ot, each sound's length): Debian's Japanese FAQ
# (debian-faq-ja), the New Maintainers' Guide (maint-guide-ja) and manual
# pages (manpages-ja) as man renders them, each cut into pieces as reading
# aloud cuts it and each piece said by the engine at rate 1.0. It reports:
#
# - pieces with a drawn-out sound: any sound but a pause over 300 ms (aim 0);
# - the longest stretch without a pause, in accent phrases;
# - pauses per English word, in the lines that hold English prose;
# - pieces with nothing to say that would still start an engine (aim 0);
# - kanji and kana of the text that the engine is never given (aim 0; the
#   technical words given in their readings left out);
# - seconds of speech in all, and the longest piece.
#
#   bench/voice_breath.sh [build directory] [parallel engines]
#
# VELKORN_BENCH_EXAMPLES=N shows the first N pieces with a drawn-out sound.
set -euo pipefail
cd "$(dirname "$0")/.."
built=$(realpath "${1:-build}")
jobs=${2:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
driver=$built/bench/voice_lines
[ -x "$driver" ] || { echo "$driver is missing: scripts/build.sh builds it" >&2; exit 1; }

texts=()
add() { [ -s "$work/$1.txt" ] && texts+=("$1"); }
zcat /usr/share/doc/debian/FAQ/debian-faq.ja.txt.gz >"$work/faq.txt" 2>/dev/null || true
add faq
zcat /usr/share/doc/maint-guide-ja/maint-guide.ja.txt.gz >"$work/maint-guide.txt" 2>/dev/null || true
add maint-guide
for page in ls cp chmod gzip grep apt-get 5:passwd 5:fstab 5:crontab; do
    section=${page%%:*}; name=${page#*:}; [ "$section" = "$page" ] && section=""
    MANWIDTH=80 man -L ja $section "$name" 2>/dev/null | col -b >"$work/man-$name.txt" || true
    add "man-$name"
done

jdic=/var/lib/mecab/dic/open-jtalk/naist-jdic
voice=/usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice
for t in "${texts[@]}"; do
    iconv -c -f UTF-8 -t CP932 "$work/$t.txt" >"$work/$t.sjis"
    "$driver" "$work/$t.sjis" >"$work/$t.lines"
    mkdir "$work/$t.d"
    cut -f1 "$work/$t.lines" | split -l 1 -a 5 -d - "$work/$t.d/"
done
find "$work" -path '*.d/*' -type f | xargs -P "$jobs" -I{} \
    open_jtalk -x "$jdic" -m "$voice" -r 1.0 -ot {}.ot -ow /dev/null {} 2>/dev/null || true

python3 - "$work" "${VELKORN_BENCH_EXAMPLES:-0}" "${texts[@]}" <<'PY'
import glob, os, re, sys
work, examples, texts = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
shown = []
label = re.compile(r'^(\d+) (\d+) \S*?-(\S+?)\+\S*?/F:[^@]*@(\w+)_')
said = re.compile(r'[0-9A-Za-z\u3041-\u3096\u30a1-\u30fa\u4e00-\u9fff\uff10-\uff19\uff21-\uff3a\uff41-\uff5a]')
english = re.compile(r"[A-Za-z][A-Za-z']*(?: +[A-Za-z][A-Za-z']*){3,}")
print(f"{'text':<16}{'pieces':>8}{'drawn out':>11}{'share %':>9}{'longest stretch':>17}{'empty':>7}{'speech s':>10}{'longest s':>11}")
total = dict(pieces=0, drawn=0, empty=0, speech=0.0, longest=0.0, stretch=0)
english_words = english_pauses = 0
japanese = re.compile(r'[\u3041-\u3096\u30a1-\u30fa\u4e00-\u9fff]')
read_as_katakana = set('行値読書込末各番号単位先頭複数最終')
import collections
unsaid_total = written_total = 0
for t in texts:
    # What a piece as written holds that none of its lines does.
    rows = [row.rstrip('\n').partition('\t') for row in open(f"{work}/{t}.lines", encoding='utf-8', errors='replace')]
    groups = []
    for spoken, _, written in rows:
        if groups and groups[-1][1] == written:
            groups[-1][0].append(spoken)
        else:
            groups.append(([spoken], written))
    for spoken_lines, written in groups:
        have = collections.Counter(c for c in ''.join(spoken_lines) if japanese.match(c))
        want = collections.Counter(c for c in written if japanese.match(c) and c not in read_as_katakana)
        written_total += sum(want.values())
        unsaid_total += sum((want - have).values())
    # English prose: pieces as written that are four or more English words
    # and nothing else; the pauses the engine is given inside them.
    for row in open(f"{work}/{t}.lines", encoding='utf-8', errors='replace'):
        spoken, _, written = row.rstrip('\n').partition('\t')
        prose = written.strip().rstrip('.,;:')
        if english.fullmatch(prose):
            english_words += len(prose.split())
            english_pauses += spoken.count('、')
    pieces = drawn = empty = stretch = 0
    speech = longest = 0.0
    for path in sorted(glob.glob(f"{work}/{t}.d/*[0-9]")):
        line = open(path, encoding='utf-8', errors='replace').read().strip()
        pieces += 1
        if not said.search(line):
            empty += 1
        if not os.path.exists(path + '.ot'):
            continue
        length = 0.0
        long_sound = False
        for row in open(path + '.ot', encoding='utf-8', errors='replace'):
            m = label.match(row)
            if not m:
                continue
            ms = (int(m.group(2)) - int(m.group(1))) / 1e4
            sound, phrase = m.group(3), m.group(4)
            if sound not in ('sil', 'pau'):
                long_sound = long_sound or ms > 300
                if phrase != 'xx':
                    stretch = max(stretch, int(phrase))
            if sound != 'sil':
                length += ms
        drawn += long_sound
        if long_sound and len(shown) < examples:
            shown.append(line)
        speech += length / 1000
        longest = max(longest, length / 1000)
    print(f"{t:<16}{pieces:>8}{drawn:>11}{100 * drawn / max(pieces, 1):>9.1f}{stretch:>17}{empty:>7}{speech:>10.0f}{longest:>11.1f}")
    for k, v in (('pieces', pieces), ('drawn', drawn), ('empty', empty), ('speech', speech)):
        total[k] += v
    total['longest'] = max(total['longest'], longest)
    total['stretch'] = max(total['stretch'], stretch)
print(f"{'all':<16}{total['pieces']:>8}{total['drawn']:>11}{100 * total['drawn'] / max(total['pieces'], 1):>9.1f}"
      f"{total['stretch']:>17}{total['empty']:>7}{total['speech']:>10.0f}{total['longest']:>11.1f}")
for line in shown:
    print('drawn out:', line)
print(f"kanji and kana never given to the engine: {unsaid_total} of {written_total}")
print(f"English prose: {english_words} words, {english_pauses} pauses inside, "
      f"{english_pauses / max(english_words, 1):.2f} pauses per word")
PY
