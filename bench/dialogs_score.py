"""Per picture and in total: the characters of each picture's text, and for the tool's batch
reading and Tesseract's the character error rate and the invented characters (text_score.py).

Usage: dialogs_score.py CORPUS QLET_OUTPUT TESSERACT_DIR
  CORPUS         the folder of NAME.png with NAME.txt
  QLET_OUTPUT    the output of one 'qlet recognize CORPUS --format text' ("== PATH ==" headers)
  TESSERACT_DIR  Tesseract's NAME.txt for each picture (bench/tesseract-read.sh)"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from text_score import edits_and_invented, normalise  # noqa: E402


def batch_readings(path):
    """The batch output split at its headers, by picture name."""
    readings, name = {}, None
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\r\n") + "\n"
            header = re.fullmatch(r"== (.*) ==\n", line)
            if header:
                # Under Wine the tool names the pictures in Windows form.
                name = os.path.splitext(re.split(r"[\\/]", header.group(1))[-1])[0]
                readings[name] = ""
            elif name is not None:
                readings[name] += line
    return readings


def read(path):
    try:
        with open(path, encoding="latin-1") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def row_misses(want, got):
    """Each row of the text that was not read exactly, beside the row of the reading nearest to
    it (each reading row used once), and the reading's rows left over: the reading order of the
    tool and of the corpus may differ where rows of two columns interleave."""
    rows = got.split("\n") if got else []
    used, misses = set(), []
    for row in want.split("\n") if want else []:
        nearest = min(((edits_and_invented(row, rows[i])[0], i) for i in range(len(rows)) if i not in used),
                      default=(len(row), None))
        if nearest[1] is not None and nearest[0] < len(row):
            used.add(nearest[1])
            if nearest[0]:
                misses.append(f"    {row!r} read {rows[nearest[1]]!r}")
        else:
            misses.append(f"    {row!r} not read")
    misses += [f"    read beyond the text: {rows[i]!r}" for i in range(len(rows)) if i not in used]
    return misses


def main():
    corpus, qlet_output, tesseract = sys.argv[1:4]
    qlet = batch_readings(qlet_output)
    names = sorted(os.path.splitext(n)[0] for n in os.listdir(corpus) if n.endswith(".png"))
    print(f"{'picture':<24} {'chars':>6} {'Q-Let CER':>9} {'invented':>8} {'Tess CER':>9} {'invented':>8}")
    totals = [0, 0, 0, 0, 0]
    misses = []
    for name in names:
        want = normalise(read(os.path.join(corpus, name + ".txt")))
        ours = edits_and_invented(want, normalise(qlet.get(name, "")))
        theirs = edits_and_invented(want, normalise(read(os.path.join(tesseract, name + ".txt"))))
        chars = max(len(want), 1)
        rows = row_misses(want, normalise(qlet.get(name, "")))
        if rows:
            misses += [f"  {name}:"] + rows
        print(f"{name:<24} {len(want):>6} {100 * ours[0] / chars:>8.1f}% {ours[1]:>8} "
              f"{100 * theirs[0] / chars:>8.1f}% {theirs[1]:>8}")
        totals = [a + b for a, b in zip(totals, (len(want), *ours, *theirs))]
    chars = max(totals[0], 1)
    print(f"{'total':<24} {totals[0]:>6} {100 * totals[1] / chars:>8.1f}% {totals[2]:>8} "
          f"{100 * totals[3] / chars:>8.1f}% {totals[4]:>8}")
    print(f"invented: Q-Let {100 * totals[2] / chars:.1f} %, Tesseract {100 * totals[4] / chars:.1f} % of the characters")
    if misses:
        print("rows the tool did not read exactly:")
        print("\n".join(misses))
    missing = [name for name in names if name not in qlet]
    if missing:
        print("not in the tool's output: " + " ".join(missing))


if __name__ == "__main__":
    main()
