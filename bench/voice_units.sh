#!/usr/bin/env bash
# How the voice cuts real texts into what a reader takes as one (a sentence, an
# item, a row), at their line ends: Debian's Japanese FAQ (debian-faq), the
# Debian New Maintainers' Guide (maint-guide-ja, when installed), GnuPG's
# Japanese help (gnupg-l10n), and ls(1), crontab(5), sources.list(5) as man
# renders them (manpages-ja, MANWIDTH=80, through col -b, which starts lines
# with tabs). Each text goes through the splitter as the display shows it, in
# code page 932; at each line end between two lines with words it counts:
#
# - cuts inside a word: a piece ends at the line end where MeCab (with Open
#   JTalk's dictionary) reads the two lines' meeting characters as one word (aim 0);
# - cuts inside a sentence: a piece ends at a line end with no stop, where the
#   layout shows nothing that begins a unit (below);
# - separate lines run together: no piece ends where the layout shows one
#   begins: the next line begins with a bullet, a prompt ($ #) or a table's
#   sign (| +-), the line ends a prompt or a row, the line holds only an option
#   (-d, --directory) with its description indented under it, the next begins with an item's
#   number and the line ends short of the width, or the line is shorter than
#   half the width, has no stop and the next is not indented under an option
#   (aim 0);
# - glued Latin words: the line ends in a letter, a digit, a comma or a closing
#   bracket, the next begins with a letter, a digit or an opening bracket, and
#   the unit has no blank between them (aim 0);
# - the rests at the line ends that were cut, and the rests as set.
#
#   bench/voice_units.sh [--examples N] [build directory, build by default]
set -euo pipefail
cd "$(dirname "$0")/.."
examples=0
if [ "${1:-}" = --examples ]; then
    examples=${2:-5}
    shift 2
fi
built=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Open JTalk's dictionary as MeCab reads it: the same files, with the settings file MeCab wants.
jdic=/var/lib/mecab/dic/open-jtalk/naist-jdic
mkdir "$work/dic"
for f in "$jdic"/*; do ln -s "$f" "$work/dic/"; done
printf 'cost-factor = 800\nbos-feature = BOS/EOS,*,*,*,*,*,*,*,*\neval-size = 8\nunk-eval-size = 4\nconfig-charset = UTF-8\n' \
    >"$work/dic/dicrc"

texts=()
add() { [ -s "$work/$1.txt" ] && texts+=("$1"); }
zcat /usr/share/doc/debian/FAQ/debian-faq.ja.txt.gz >"$work/faq.txt" 2>/dev/null || true
add faq
zcat /usr/share/doc/maint-guide-ja/maint-guide.ja.txt.gz >"$work/maint-guide.txt" 2>/dev/null || true
add maint-guide
cp /usr/share/gnupg/help.ja.txt "$work/gnupg-help.txt" 2>/dev/null || true
add gnupg-help
for page in ls crontab sources.list; do
    MANWIDTH=80 man -L ja "$page" 2>/dev/null | col -b >"$work/man-$page.txt" || true
    add "man-$page"
done

# The splitter as scripts/build.sh built it.
driver=$built/bench/voice_units
[ -x "$driver" ] || { echo "$driver is missing: scripts/build.sh builds it" >&2; exit 1; }

for t in "${texts[@]}"; do
    # Characters code page 932 lacks (no-break spaces) are left out, as the program's conversion does.
    iconv -c -f UTF-8 -t CP932 "$work/$t.txt" >"$work/$t.sjis"
    "$driver" "$work/$t.sjis" "$work/dic" >"$work/$t.pairs"
done

python3 - "$work" "$examples" "${texts[@]}" <<'PY'
import re, sys, unicodedata, collections
work, examples, texts = sys.argv[1], int(sys.argv[2]), sys.argv[3:]

def columns(s):
    n = 0
    for ch in s:
        n = (n // 8 + 1) * 8 if ch == '\t' else n + (2 if unicodedata.east_asian_width(ch) in 'WF' else 1)
    return n

bullet = re.compile(r'^([*+o・●○■□◆◇-])[ \t\u3000]')
prompt = re.compile(r'^[$#] ')
table = re.compile(r'^(\||\+[-=+])')
number = re.compile(r'^((\d{1,3}|[A-Z])\.(\d{1,3}\.)*[ \t]|\(\d{1,3}\)|[\u2460-\u2473])')
stop = re.compile(r'[。．？！.?!:：][」』）)"\']*$')
# A line that holds only an option (-d, --directory), its description under it.
option_alone = re.compile(r'^-{1,2}[\w-]+(?:[ =][\w<>\[\]=-]+)?(?:, +-{1,2}[\w-]+(?:[ =][\w<>\[\]=-]+)?)*$')
latin_end = re.compile(r'[A-Za-z0-9,;)\]]$')
latin_start = re.compile(r'^[A-Za-z0-9(\[]')

totals = collections.Counter()
rests = collections.Counter()
shown = collections.defaultdict(list)
print(f"{'text':<18}{'line ends':>10}{'in a word':>11}{'in a sentence':>15}{'run together':>14}{'glued Latin':>13}")
for t in texts:
    text_lines = open(f"{work}/{t}.txt", encoding='utf-8', errors='replace').read().split('\n')
    widths = [columns(l.rstrip()) for l in text_lines if l.strip()]
    wide = collections.Counter(w for w in widths if w > 40)
    width = max(wide, key=lambda w: (wide[w], w)) if wide else 80
    c = collections.Counter()
    for row in open(f"{work}/{t}.pairs", encoding='utf-8', errors='replace'):
        f = row.rstrip('\n').split('\x1f')
        if len(f) < 8:
            continue
        cut, rest, blank, word = f[2] == '1', f[3], f[4] == '1', f[5] == '1'
        a_full, b_full = f[6].rstrip(), f[7].rstrip()
        a, b = a_full.lstrip(' \t\u3000'), b_full.lstrip(' \t\u3000')
        a_indent, b_indent = columns(a_full) - columns(a), columns(b_full) - columns(b)
        short = columns(a_full) < width // 2
        separate = bool(bullet.match(b) or prompt.match(b) or table.match(b) or prompt.match(a) or table.match(a)
                        or (number.match(b) and columns(a_full) < width - 8)
                        or (option_alone.match(a) and b_indent > a_indent)
                        or (short and not stop.search(a) and not (a.startswith('-') and b_indent > a_indent)))
        c['line ends'] += 1
        if cut:
            rests[rest] += 1
        if cut and word:
            c['in a word'] += 1
            shown[(t, 'in a word')].append((a, b))
        if cut and not separate and not stop.search(a):
            c['in a sentence'] += 1
            shown[(t, 'in a sentence')].append((a, b))
        if separate and not cut:
            c['run together'] += 1
            shown[(t, 'run together')].append((a, b))
        if not cut and not blank and latin_end.search(a) and latin_start.match(b):
            c['glued Latin'] += 1
            shown[(t, 'glued Latin')].append((a, b))
    totals.update(c)
    print(f"{t:<18}{c['line ends']:>10}{c['in a word']:>11}{c['in a sentence']:>15}{c['run together']:>14}{c['glued Latin']:>13}")
c = totals
print(f"{'all':<18}{c['line ends']:>10}{c['in a word']:>11}{c['in a sentence']:>15}{c['run together']:>14}{c['glued Latin']:>13}")
print("rests at the line ends cut:", ', '.join(f"{k} {v}" for k, v in rests.most_common()))
if examples:
    for (t, what), pairs in sorted(shown.items()):
        for a, b in pairs[:examples]:
            print(f"  {t} {what}: {a[-30:]} | {b[:30]}")
PY

# The rests as set, with the margins the engine's sound keeps around the words.
grep -E 'constexpr int (lead_margin|tail_margin|rest_after_stop|rest_after_comma|paragraph_rest)_ms' \
    machine/host/voice/voice_settings.h | sed -E 's/.*int ([a-z_]+) = ([0-9]+).*/\1 \2/' >"$work/rests"
python3 - "$work/rests" <<'PY'
import sys
r = dict(l.split() for l in open(sys.argv[1]))
r = {k: int(v) for k, v in r.items()}
margins = r['lead_margin_ms'] + r['tail_margin_ms']
stop = r['rest_after_stop_ms'] + margins
print(f"silence after a sentence, an item or a row: {stop} ms; after a paragraph or a heading: "
      f"{stop + r['paragraph_rest_ms']} ms; at a comma cut: {r['rest_after_comma_ms'] + margins} ms")
PY
# The engine's own pause at 、 inside one line, for comparison: the longest
# silence inside each of a few lines with one comma.
if command -v open_jtalk >/dev/null; then
    n=0
    for line in 今日は晴れていますが、明日は雨が降るでしょう このパッケージは、ユーザが選択できます \
        カーネル以外に、システムには通常これがあります それでもわからないときは、意見を参照してください \
        はい、そうです 現在では、GNUプロジェクトの直系の子孫です; do
        n=$((n + 1))
        printf '%s\n' "$line" >"$work/comma$n.txt"
        open_jtalk -x "$jdic" -m /usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice \
            -ow "$work/comma$n.wav" "$work/comma$n.txt"
    done
    python3 - "$work"/comma*.wav <<'PY'
import sys, wave, array, statistics
def longest_inner_silence(path):
    w = wave.open(path)
    rate = w.getframerate()
    s = array.array('h', w.readframes(w.getnframes()))
    loud = [abs(v) > 200 for v in s]  # the level below which the program trims the engine's silence
    first, last = loud.index(True), len(loud) - 1 - loud[::-1].index(True)
    best = run = 0
    for v in loud[first:last]:
        run = 0 if v else run + 1
        best = max(best, run)
    return 1000 * best / rate
pauses = [longest_inner_silence(p) for p in sys.argv[1:]]
print(f"the engine's own pause at 、 inside a line, {len(pauses)} lines: median {statistics.median(pauses):.0f} ms, "
      f"{min(pauses):.0f} to {max(pauses):.0f} ms")
PY
fi
