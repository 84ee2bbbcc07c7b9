#!/usr/bin/env bash
# How often the built program finds the encoding of a text of a few
# characters, too short for uchardet: pieces of 1 to 6 characters of Debian's
# Japanese FAQ (300 in UTF-8, 600 in Shift-JIS, 300 in EUC-JP), and 200
# Shift-JIS texts of half-width katakana and kanji that are valid UTF-8 as well.
# A file counts as found when the program shows it exactly as it does with
# VELKORN_FILE_ENCODING naming its true encoding. The same pieces every run.
#
# Needs the Debian package debian-faq-ja.
#
#   bench/short_text_detection.sh [path/to/velkorn]
set -euo pipefail
cd "$(dirname "$0")/.."
velkorn=$(realpath "${1:-build/velkorn}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
faq=/usr/share/doc/debian/FAQ/debian-faq.ja.txt.gz
[ -f "$faq" ] || { echo "needs debian-faq-ja" >&2; exit 1; }

python3 - "$faq" "$work" <<'PY'
import gzip, random, re, sys
text = gzip.open(sys.argv[1]).read().decode("utf-8")
work = sys.argv[2]
runs = [r for r in re.findall(r"[^\x00-\x7f]+", text) if len(r) >= 6]
random.seed(31)
def piece():
    while True:
        r = random.choice(runs)
        k = random.randint(1, 6)
        s = random.randint(0, len(r) - k)
        t = r[s:s + k]
        try:
            t.encode("cp932"), t.encode("euc-jp")
            return t
        except UnicodeEncodeError:
            pass
for name, count, encoding in (("utf8", 300, "utf-8"), ("sjis", 600, "cp932"), ("eucjp", 300, "euc-jp")):
    for i in range(count):
        open("%s/%s-%03d" % (work, name, i), "wb").write((piece() + "\n").encode(encoding))
chars = [chr(c) for c in range(0xFF61, 0xFFA0)] + list("日本語の文章です。テスト漢字読み上げ髙橋①")
n = 0
while n < 200:
    t = "".join(random.choice(chars) for _ in range(random.randint(2, 8)))
    b = (t + "\n").encode("cp932")
    try:
        b.decode("utf-8")
    except UnicodeDecodeError:
        continue
    open("%s/sjis_also_utf8-%03d" % (work, n), "wb").write(b)
    n += 1
PY

shown() {  # file [VELKORN_FILE_ENCODING]: the error stream of a run on it
    printf '\r' | env ${2:+VELKORN_FILE_ENCODING=$2} "$velkorn" 15 "$1" 2>&1 >/dev/null || true
}

echo "| texts | found |"
echo "|---|---|"
for kind in utf8:UTF-8 sjis:SHIFT_JIS eucjp:EUC-JP sjis_also_utf8:SHIFT_JIS; do
    name=${kind%%:*} setting=${kind#*:} n=0 found=0
    for f in "$work/$name"-*; do
        n=$((n + 1))
        if cmp -s <(shown "$f") <(shown "$f" "$setting"); then
            found=$((found + 1))
        else
            echo "not found: $(basename "$f"): $(iconv -f "$setting" -t UTF-8 "$f" | tr -d '\n')" >&2
        fi
    done
    echo "| $name | $found/$n |"
done
