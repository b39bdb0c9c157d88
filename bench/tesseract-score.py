#!/usr/bin/env python3
"""Scores Tesseract's output like bench/other-drawn.sh scores the tool's: per class (the part of
a picture's name before the first "-"), the character error rate (Levenshtein distance over
the length of the expected text), blanks at both ends and runs of blanks made one, empty lines
dropped.

Usage: tesseract-score.py CORPUS OUTPUT START END
  CORPUS  pictures NAME.png with their text in NAME.txt
  OUTPUT  Tesseract's NAME.txt for each picture
  START, END  seconds (date +%s.%N) around the Tesseract runs, for the time taken
"""
import os
import re
import sys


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
classes, misses = {}, []
for name in sorted(os.listdir(corpus)):
    if not name.endswith(".png"):
        continue
    stem = name[:-4]
    want = normalise(open(os.path.join(corpus, stem + ".txt"), encoding="latin-1").read())
    got = normalise(open(os.path.join(out, stem + ".txt"), encoding="utf-8", errors="replace").read())
    edits = levenshtein(want, got)
    total = classes.setdefault(stem.split("-")[0], [0, 0, 0, 0])
    total[0] += edits
    total[1] += len(want)
    total[2] += 1
    total[3] += edits == 0
    if edits:
        misses.append(f"  {name}: expected {want!r}, read {got!r}")
print(f"{'class':<10} {'pictures':>8} {'exact':>6} {'edits':>11} {'CER':>8}")
e = c = p = x = 0
for cls, (edits, chars, pictures, exact) in sorted(classes.items()):
    print(f"{cls:<10} {pictures:>8} {exact:>6} {f'{edits}/{chars}':>11} {100 * edits / chars:>7.2f}%")
    e += edits
    c += chars
    p += pictures
    x += exact
print(f"{'total':<10} {p:>8} {x:>6} {f'{e}/{c}':>11} {100 * e / max(c, 1):>7.2f}%")
print(f"{end - start:.1f} s for {p} pictures (scaling and start-up included)")
if misses:
    print("not read exactly:")
    print("\n".join(misses))
