#!/usr/bin/env bash
# How the voice says the Latin words, addresses and numbers of real Japanese
# texts: Debian's Japanese FAQ (debian-faq-ja), the Debian New Maintainers'
# Guide (maint-guide-ja, when installed) and the Japanese manual pages ls(1),
# crontab(5) and sources.list(5) as man renders them (manpages-ja, apt).
#
# For each text: the share of Latin word occurrences said as words or spelled
# as the initialisms they are (the rest is spelled though it is no initialism).
# Then Open JTalk says every URL, path and e-mail address, and a sample of the
# lines that hold Latin text, both as written (what the engine was given before
# the voice read words) and as the voice now gives them: seconds of speech
# (the engine's silences at either end left out) per address, median, and in
# all for the sample.
#
#   bench/voice_words.sh [build directory] [every Nth line with Latin text]
#
# VELKORN_BENCH_ADDRESSES=N has the engine say only the first N addresses of
# each kind (all by default).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
every=${2:-25}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

texts=()
zcat /usr/share/doc/debian/FAQ/debian-faq.ja.txt.gz >"$work/debian-faq.txt"
texts+=("$work/debian-faq.txt")
if [ -d /usr/share/doc/maint-guide-ja/html ]; then
    python3 - /usr/share/doc/maint-guide-ja/html/*.ja.html >"$work/maint-guide.txt" <<'PY'
import html.parser, sys
class text(html.parser.HTMLParser):
    skip = 0
    def handle_starttag(self, tag, attrs):
        if tag in ('script', 'style'): self.skip += 1
    def handle_endtag(self, tag):
        if tag in ('script', 'style'): self.skip -= 1
    def handle_data(self, data):
        if not self.skip: sys.stdout.write(data)
for path in sys.argv[1:]:
    text().feed(open(path, encoding='utf-8').read())
PY
    texts+=("$work/maint-guide.txt")
fi
for page in man1/ls.1 man5/crontab.5 man5/sources.list.5; do
    name=$(basename "$page")
    LANG=C.UTF-8 MANWIDTH=80 man -l "/usr/share/man/ja/$page.gz" 2>/dev/null | col -b >"$work/$name.txt"
    texts+=("$work/$name.txt")
done

report=$build/bench/voice_words
[ -x "$report" ] || { echo "$report is missing: scripts/build.sh builds it" >&2; exit 1; }
"$report" "$work/addresses" "$work/sample" "$every" "${texts[@]}" | sed "s|$work/||"

python3 - "$work/addresses" "$work/sample" "$work" "${VELKORN_BENCH_ADDRESSES:-0}" <<'PY'
import concurrent.futures, os, statistics, struct, subprocess, sys, wave
dictionary = '/var/lib/mecab/dic/open-jtalk/naist-jdic'
voice = '/usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice'
work = sys.argv[3]
limit = int(sys.argv[4])

def seconds(job):
    n, line = job
    text, wav = f'{work}/in{n}.txt', f'{work}/out{n}.wav'
    open(text, 'w').write(line + '\n')
    subprocess.run(["open_jtalk", "-x", dictionary, "-m", voice, "-ow", wav, text], check=True, stderr=subprocess.DEVNULL)
    w = wave.open(wav)
    frames = w.readframes(w.getnframes())
    samples = struct.unpack(f'<{len(frames) // 2}h', frames)
    loud = [i for i, s in enumerate(samples) if abs(s) > 1000]
    return (loud[-1] - loud[0]) / w.getframerate() if loud else 0.0

def said(lines):
    jobs = list(enumerate(lines))
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        return list(pool.map(seconds, jobs))

addresses = [l.rstrip('\n').split('\t') for l in open(sys.argv[1], encoding='utf-8') if l.strip()]
for kind in ('url', 'path', 'mail'):
    found = sorted({(a[1], a[2]) for a in addresses if a[0] == kind})
    if limit:
        found = found[:limit]
    if not found:
        continue
    before = said([f[0] for f in found])
    now = said([f[1] for f in found])
    print(f'{kind}: {len(found)} distinct; seconds each, median (longest): '
          f'as written {statistics.median(before):.2f} ({max(before):.1f}), '
          f'now {statistics.median(now):.2f} ({max(now):.1f})')
sample = [l.rstrip('\n').split('\t') for l in open(sys.argv[2], encoding='utf-8') if '\t' in l]
sample = [s for s in sample if s[0].strip()]
before = said([s[0] for s in sample])
now = said([s[1] for s in sample])
if sum(before) == 0:
    sys.exit('the sample of lines with Latin text is empty')
print(f'sample of {len(sample)} lines with Latin text: speech {sum(before):.0f} s as written, '
      f'{sum(now):.0f} s now ({sum(now) / sum(before):.2f} of it)')
PY
