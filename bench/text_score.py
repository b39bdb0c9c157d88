"""The scoring of the bench scripts and the replay tests: a text read from a picture against the
text drawn, as the character error rate (Levenshtein distance over the length of the expected
text), blanks at both ends and runs of blanks made one, empty lines dropped; totals per class,
the part of a picture's name before the first "-".

Invented characters are those the reading has beyond the text drawn: the insertions and
substitutions of the alignment (for a picture without text, every character read). They are
what a reader must keep near zero on pictures it cannot read.

Run as a program it scores files (each command prints what the bench scripts show):
  text_score.py classes OUTPUT... [--timing FILE]
      batch outputs of 'qlet recognize' ("== PATH ==" before each picture's reading) against
      each PATH's NAME.txt, per class; with --timing also the times of 'qlet recognize --timing'
  text_score.py tesseract CORPUS OUT START END
      Tesseract's OUT/NAME.txt against CORPUS/NAME.txt, per class, and the seconds it took
  text_score.py dialogs CORPUS QLET_OUTPUT TESSERACT_DIR
      per picture: the characters, and the tool's and Tesseract's error rate and invented ones
  text_score.py cer REFERENCE READING
      "EDITS CHARACTERS RATE" of two text files, counted in bytes
  text_score.py invented OUTPUT PICTURE...
      the characters invented in the batch readings of the pictures, in total"""
import os
import re
import sys


def normalise(text):
    lines = (re.sub(r"\s+", " ", line).strip() for line in text.splitlines())
    return "\n".join(line for line in lines if line)


def normalise_bytes(data):
    """normalise for a text taken as bytes: only ASCII blanks are blanks and only a newline ends
    a line, as sed and awk see a file in the C locale (bench/ocr-compare.sh has always counted
    so, and a UTF-8 character is then as many edits as it has bytes)."""
    lines = (re.sub(rb"\s+", b" ", line).strip() for line in data.split(b"\n"))
    return b"\n".join(line for line in lines if line)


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


def batch_readings(path):
    """The output of one 'qlet recognize' of several pictures, split at its "== PATH ==" headers:
    {PATH: reading}, line ends made "\\n". Under Wine the tool may name the pictures in Windows
    form: the drive is dropped and the separators made "/"."""
    readings, picture = {}, None
    with open(path, encoding="latin-1") as f:
        for line in f:
            line = line.rstrip("\r\n") + "\n"
            header = re.fullmatch(r"== (.*) ==\n", line)
            if header:
                picture = re.sub(r"^[A-Za-z]:", "", header.group(1).replace("\\", "/"))
                readings[picture] = ""
            elif picture is not None:
                readings[picture] += line
    return readings


def read_text(path, encoding="latin-1", missing_ok=False):
    """The text of a file (undecodable bytes replaced); with missing_ok "" when there is none, a
    reading that was not written. A text drawn must be there: its absence is an error."""
    try:
        with open(path, encoding=encoding, errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        if missing_ok:
            return ""
        raise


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


def print_misses(misses):
    if misses:
        print("not read exactly:")
        print("\n".join(misses))


def score_classes(args):
    timing = None
    if "--timing" in args:
        at = args.index("--timing")
        timing = args[at + 1]
        args = args[:at] + args[at + 2:]
    readings = []
    for output in args:
        for path, got in sorted(batch_readings(output).items()):
            readings.append((os.path.basename(path), read_text(os.path.splitext(path)[0] + ".txt"), got))
    misses = print_scores(readings)
    if timing:
        print_timing(timing)
    print_misses(misses)


def print_timing(path):
    """The start-up and the recognition times that 'qlet recognize --timing' wrote."""
    times = []
    with open(path) as f:
        for line in f:
            m = re.search(r"^(.*): ([0-9.]+) ms$", line.strip())
            if m:
                times.append((m.group(1), float(m.group(2))))
    startup = [t for name, t in times if name == "start-up"]
    pictures = [t for name, t in times if name != "start-up"]
    if startup:
        print(f"start-up {startup[0]:.1f} ms; recognition {sum(pictures):.1f} ms for {len(pictures)} pictures")


def score_tesseract(corpus, out, start, end):
    names = [n[:-4] for n in sorted(os.listdir(corpus)) if n.endswith(".png")]
    readings = [(name + ".png", read_text(os.path.join(corpus, name + ".txt")),
                 read_text(os.path.join(out, name + ".txt"), "utf-8")) for name in names]
    misses = print_scores(readings)
    print(f"{float(end) - float(start):.1f} s for {len(readings)} pictures (scaling and start-up included)")
    print_misses(misses)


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


def score_dialogs(corpus, qlet_output, tesseract):
    qlet = {os.path.splitext(os.path.basename(path))[0]: got for path, got in batch_readings(qlet_output).items()}
    names = sorted(os.path.splitext(n)[0] for n in os.listdir(corpus) if n.endswith(".png"))
    print(f"{'picture':<24} {'chars':>6} {'Q-Let CER':>9} {'invented':>8} {'Tess CER':>9} {'invented':>8}")
    totals = [0, 0, 0, 0, 0]
    misses = []
    for name in names:
        want = normalise(read_text(os.path.join(corpus, name + ".txt"), missing_ok=True))
        ours = edits_and_invented(want, normalise(qlet.get(name, "")))
        theirs = edits_and_invented(want, normalise(read_text(os.path.join(tesseract, name + ".txt"), missing_ok=True)))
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


def score_cer(reference, reading):
    with open(reference, "rb") as f:
        want = normalise_bytes(f.read())
    with open(reading, "rb") as f:
        got = normalise_bytes(f.read())
    edits = edits_and_invented(want, got)[0]
    print(f"{edits} {len(want)} {100 * edits / len(want) if want else 0:.2f}")


def count_invented(output, pictures):
    readings = batch_readings(output)
    print(sum(invented(read_text(picture[:-4] + ".txt"), readings.get(picture, "")) for picture in pictures))


COMMANDS = {
    "classes": (score_classes, None),
    "tesseract": (score_tesseract, 4),
    "dialogs": (score_dialogs, 3),
    "cer": (score_cer, 2),
}


def main(argv):
    if len(argv) >= 2 and argv[0] == "invented":
        count_invented(argv[1], argv[2:])
        return 0
    command, args = (argv[0], argv[1:]) if argv else ("", [])
    if command not in COMMANDS or (COMMANDS[command][1] not in (None, len(args))) or not args:
        print(__doc__, file=sys.stderr)
        return 2
    function, _ = COMMANDS[command]
    if command == "classes":
        function(args)
    else:
        function(*args)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
