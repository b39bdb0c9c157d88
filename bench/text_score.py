"""The scoring of the bench scripts: a text read from a picture against the text drawn, as the
character error rate (Levenshtein distance over the length of the expected text), blanks at
both ends and runs of blanks made one, empty lines dropped; totals per class, the part of a
picture's name before the first "-".

Invented characters are those the reading has beyond the text drawn: the insertions and
substitutions of the alignment (for a picture without text, every character read). They are
what a reader must keep near zero on pictures it cannot read."""
import re


def normalise(text):
    lines = (re.sub(r"\s+", " ", line).strip() for line in text.splitlines())
    return "\n".join(line for line in lines if line)


def edits_and_invented(a, b):
    """The Levenshtein distance from a to b and, of its cheapest alignments, the fewest
    characters of b that are inserted or substituted."""
    prev = [(j, j) for j in range(len(b) + 1)]
    for i, ca in enumerate(a, 1):
        cur = [(i, 0)]
        for j, cb in enumerate(b, 1):
            deletion = (prev[j][0] + 1, prev[j][1])
            insertion = (cur[j - 1][0] + 1, cur[j - 1][1] + 1)
            match = (prev[j - 1][0] + (ca != cb), prev[j - 1][1] + (ca != cb))
            cur.append(min(deletion, insertion, match))
        prev = cur
    return prev[-1]


def invented(want, got):
    """The characters of the reading got beyond the text want (both normalised first)."""
    return edits_and_invented(normalise(want), normalise(got))[1]


def print_scores(readings):
    """readings: (picture name, expected text, text read) in order. Prints the table per class
    and returns the lines naming each picture that was not read exactly."""
    classes, misses = {}, []
    for name, want, got in readings:
        want, got = normalise(want), normalise(got)
        edits, made_up = edits_and_invented(want, got)
        total = classes.setdefault(name.split("-")[0], [0, 0, 0, 0, 0])
        total[0] += edits
        total[1] += len(want)
        total[2] += 1
        total[3] += edits == 0
        total[4] += made_up
        if edits:
            misses.append(f"  {name}: expected {want!r}, read {got!r}")
    print(f"{'class':<12} {'pictures':>8} {'exact':>6} {'edits':>11} {'CER':>8} {'invented':>8}")
    sums = [0, 0, 0, 0, 0]
    for cls, total in sorted(classes.items()):
        print(score_line(cls, *total))
        sums = [a + b for a, b in zip(sums, total)]
    print(score_line("total", *sums))
    return misses


def score_line(cls, edits, chars, pictures, exact, made_up):
    # A class of pictures without text has no error rate, only what was invented.
    rate = f"{100 * edits / chars:>7.2f}%" if chars else f"{'-':>8}"
    return f"{cls:<12} {pictures:>8} {exact:>6} {f'{edits}/{chars}':>11} {rate} {made_up:>8}"
