"""The scoring of the bench scripts: a text read from a picture against the text drawn, as the
character error rate (Levenshtein distance over the length of the expected text), blanks at
both ends and runs of blanks made one, empty lines dropped; totals per class, the part of a
picture's name before the first "-"."""
import re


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


def print_scores(readings):
    """readings: (picture name, expected text, text read) in order. Prints the table per class
    and returns the lines naming each picture that was not read exactly."""
    classes, misses = {}, []
    for name, want, got in readings:
        want, got = normalise(want), normalise(got)
        edits = levenshtein(want, got)
        total = classes.setdefault(name.split("-")[0], [0, 0, 0, 0])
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
    return misses
