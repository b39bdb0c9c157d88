#!/usr/bin/env bash
# Scores the reading of antialiased text that another program drew (tests/smooth_drawn: Pillow
# with its default antialiasing; generate.py there), before and after the greyscale patterns,
# beside Tesseract on the same pictures.
#
# Pillow hints glyphs with FreeType's default target, whatever fontconfig says; the database
# must be built with the rendering settings that drew the text, so this run passes a fontconfig
# file that includes the system one and asks for full hinting (the desktop's own settings are
# what the tool follows otherwise).
#
# "before": the same tool and database with Recognition|Greyscale=0 (the monochrome reading
# alone); "after": the greyscale patterns on. Tesseract (installed when missing, as root) reads
# each picture scaled 3x, which suits it better, with --psm 6.
#
# Not part of CI. Usage: bench/smooth-drawn.sh [WORKDIR]   (default build/smooth-drawn)
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-build/smooth-drawn}
corpus=tests/smooth_drawn
mkdir -p "$work"
work=$(cd "$work" && pwd)

cat >"$work/fonts.conf" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="font">
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
  </match>
</fontconfig>
CONF
export FONTCONFIG_FILE=$work/fonts.conf

[ -f build/native/CMakeCache.txt ] || cmake --preset native >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; exit 1; }
cmake --build --preset native --target qlet >"$work/build.log" 2>&1 || { cat "$work/build.log" >&2; exit 1; }
tool=$(pwd)/build/native/tools/qlet/qlet

# The tool with the greyscale patterns switched off for recognition.
cat >"$work/qlet-before" <<WRAP
#!/bin/sh
if [ "\$1" = recognize ]; then
  args=""
  for a in "\$@"; do :; done
  ini=""
  prev=""
  for a in "\$@"; do [ "\$prev" = --ini ] && ini=\$a; prev=\$a; done
  if [ -n "\$ini" ]; then
    cp "\$ini" "\$ini.before"
    "$tool" config --ini "\$ini.before" set "Recognition|Greyscale" 0 >/dev/null
    shift
    exec "$tool" recognize "\$@" --ini "\$ini.before"
  fi
fi
exec "$tool" "\$@"
WRAP
chmod +x "$work/qlet-before"

echo "##### before: the monochrome reading alone"
QLET=$work/qlet-before bench/other-drawn.sh "$work" "$corpus" | tee "$work/before.txt"
echo "##### after: with the greyscale patterns"
QLET=$tool bench/other-drawn.sh "$work" "$corpus" | tee "$work/after.txt"

echo "##### Tesseract"
if ! command -v tesseract >/dev/null || ! command -v convert >/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q tesseract-ocr imagemagick >/dev/null ||
    { DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -q tesseract-ocr imagemagick >/dev/null; }
fi
mkdir -p "$work/tesseract"
start=$(date +%s.%N)
for picture in "$corpus"/*.png; do
  name=$(basename "$picture" .png)
  convert "$picture" -scale 300% "$work/tesseract/$name.png"
  tesseract "$work/tesseract/$name.png" "$work/tesseract/$name" --psm 6 >/dev/null 2>&1
done
end=$(date +%s.%N)
/usr/bin/env python3 - "$corpus" "$work/tesseract" "$start" "$end" <<'PY'
import os, re, sys

def normalise(text):
    lines = (re.sub(r"\s+", " ", line).strip() for line in text.splitlines())
    return "\n".join(line for line in lines if line)

def levenshtein(a, b):
    prev = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        cur = [i]
        for j, cb in enumerate(b, 1):
            cur.append(min(prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (ca != cb)))
        prev = cur
    return prev[-1]

corpus, out, start, end = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
classes = {}
for name in sorted(os.listdir(corpus)):
    if not name.endswith(".png"):
        continue
    stem = name[:-4]
    want = normalise(open(os.path.join(corpus, stem + ".txt"), encoding="latin-1").read())
    got = normalise(open(os.path.join(out, stem + ".txt"), encoding="utf-8", errors="replace").read())
    edits = levenshtein(want, got)
    total = classes.setdefault(stem.split("-")[0], [0, 0, 0, 0])
    total[0] += edits; total[1] += len(want); total[2] += 1; total[3] += edits == 0
print(f"{'class':<10} {'pictures':>8} {'exact':>6} {'edits':>11} {'CER':>8}")
e = c = p = x = 0
for cls, (edits, chars, pictures, exact) in sorted(classes.items()):
    print(f"{cls:<10} {pictures:>8} {exact:>6} {f'{edits}/{chars}':>11} {100 * edits / chars:>7.2f}%")
    e += edits; c += chars; p += pictures; x += exact
print(f"{'total':<10} {p:>8} {x:>6} {f'{e}/{c}':>11} {100 * e / max(c, 1):>7.2f}%")
print(f"{end - start:.1f} s for {p} pictures (scaling and start-up included)")
PY
