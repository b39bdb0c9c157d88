#!/usr/bin/env python3
"""Scores Tesseract's output as bench/other-drawn.sh scores the tool's (bench/text_score.py).

Usage: tesseract-score.py CORPUS OUTPUT START END
  CORPUS  pictures NAME.png with their text in NAME.txt
  OUTPUT  Tesseract's NAME.txt for each picture
  START, END  seconds (date +%s.%N) around the Tesseract runs, for the time taken
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from text_score import print_scores  # noqa: E402

corpus, out, start, end = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4])
readings = []
for name in sorted(os.listdir(corpus)):
    if name.endswith(".png"):
        stem = name[:-4]
        want = open(os.path.join(corpus, stem + ".txt"), encoding="latin-1").read()
        got = open(os.path.join(out, stem + ".txt"), encoding="utf-8", errors="replace").read()
        readings.append((name, want, got))
misses = print_scores(readings)
print(f"{end - start:.1f} s for {len(readings)} pictures (scaling and start-up included)")
if misses:
    print("not read exactly:")
    print("\n".join(misses))
