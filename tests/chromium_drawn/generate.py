#!/usr/bin/python3
"""Draws the pictures of this folder: pages drawn by headless Chromium (Skia over FreeType with
the desktop's fontconfig settings: greyscale smoothing, slight hinting, glyphs placed at
fractions of a pixel), cut to their text with a margin. Each picture NAME.png has its text in
NAME.txt, one line per text line; the part of NAME before the first "-" is its class, as
bench/text_score.py counts classes:

  light       dark text on white and light backgrounds
  dark        light text on dark backgrounds
  links       underlined links (the browser's own blue) inside a sentence
  colour      words and spans of several colours on one line
  lineheight  several lines at a fractional CSS line-height (1.37 and the like), so that the
              baselines fall at fractions of a pixel

in Liberation Sans, Serif and Mono and DejaVu Sans, Serif and Mono at 11 to 15 pixels
(font-size in px). Needs Debian's python3-pil, chromium and the two font packages:
/usr/bin/python3 generate.py. The pictures are committed; CI does not run this.
"""
import html
import os
import runpy
import sys
import tempfile

from PIL import Image, ImageChops

HERE = os.path.dirname(os.path.abspath(__file__))
screenshot = runpy.run_path(os.path.join(HERE, "..", "chromium_shot.py"))["screenshot"]
MARGIN = 4
WIDTH = 640

FACES = {
    "dejavu-sans": "DejaVu Sans",
    "dejavu-serif": "DejaVu Serif",
    "dejavu-mono": "DejaVu Sans Mono",
    "liberation-sans": "Liberation Sans",
    "liberation-serif": "Liberation Serif",
    "liberation-mono": "Liberation Mono",
}

# A line is a string, or a list of runs: a string, ("a", TEXT) for a link, or (COLOUR, TEXT).
# class, face, size in pixels, colour, background, CSS line-height, lines
PAGES = [
    ("light", "dejavu-sans", 11, "#000000", "#ffffff", "normal",
     ["The meeting starts at 9:30 in room 214.", "Please bring the report for the third quarter."]),
    ("light", "liberation-sans", 12, "#222222", "#ffffff", "normal",
     ["Orders placed before 4 pm ship the same day.", "Call 555-0199 for help with your account."]),
    ("light", "dejavu-serif", 13, "#000000", "#fdfdf5", "normal",
     ["Chapter 12 tells how the old harbour town grew.", "In 1887 the railway reached the valley."]),
    ("light", "liberation-serif", 14, "#333333", "#ffffff", "normal",
     ["A good plan today is better than a perfect plan tomorrow.", "Total sales rose by 17% to 48,250 units."]),
    ("light", "dejavu-mono", 15, "#000000", "#f4f4f4", "normal",
     ["$ tar -xzf backup-2026.tar.gz", "exit status: 0 (took 3.41 s)"]),
    ("light", "liberation-mono", 11, "#202020", "#ffffff", "normal",
     ["Invoice 2026-0413: 3 items, 129.95 EUR", "Due date: 2026-05-01; paid in full."]),
    ("light", "liberation-sans", 15, "#000000", "#eef2f7", "normal",
     ["Free space: 1.2 GB of 64 GB", "Last checked on Monday, 3 March at 08:15."]),
    ("light", "dejavu-sans", 14, "#303030", "#ffffff", "normal",
     ["Settings: Display, Sound (48 kHz) & Network", "Version 4.2.1 was released on 12 June."]),

    ("dark", "dejavu-sans", 13, "#e8e8e8", "#202124", "normal",
     ["Your download is complete (27 files).", "Open the folder or show it in the list?"]),
    ("dark", "liberation-sans", 11, "#ffffff", "#1e1e1e", "normal",
     ["Battery at 82%, about 4 hours left.", "Wi-Fi: connected to \"Office-5G\"."]),
    ("dark", "dejavu-mono", 12, "#d4d4d4", "#1e1e1e", "normal",
     ["for (i = 0; i < n; ++i) sum += a[i];", "return sum / n; // the mean"]),
    ("dark", "liberation-serif", 15, "#f0e6d2", "#2b2b2b", "normal",
     ["It was a bright cold day in April,", "and the clocks were striking thirteen."]),
    ("dark", "dejavu-serif", 14, "#cccccc", "#10161e", "normal",
     ["The museum opens at 10 am on weekdays.", "Tickets cost 12.50 for adults, 6 for children."]),
    ("dark", "liberation-mono", 13, "#9cdcfe", "#1e1e1e", "normal",
     ["user@host:~$ ls -l /var/log", "-rw-r--r-- 1 root 4096 Jan 4 07:12"]),
    ("dark", "liberation-sans", 14, "#bdc1c6", "#303134", "normal",
     ["About 1,370,000 results (0.42 seconds)", "Did you mean: weather in Berlin?"]),

    ("links", "dejavu-sans", 12, "#000000", "#ffffff", "normal",
     [["Read the ", ("a", "release notes"), " before you update."],
      ["See ", ("a", "page 42"), " for the full list of changes."]]),
    ("links", "liberation-sans", 13, "#202020", "#ffffff", "normal",
     [["Forgot your password? ", ("a", "Reset it here"), "."],
      ["New to the site? ", ("a", "Create an account"), " in 2 minutes."]]),
    ("links", "liberation-serif", 11, "#000000", "#ffffff", "normal",
     [["The study (", ("a", "Smith, 2019"), ") found a 12% rise."],
      ["More in ", ("a", "section 3.4"), " and ", ("a", "the appendix"), "."]]),
    ("links", "dejavu-serif", 15, "#111111", "#ffffff", "normal",
     [["Download the ", ("a", "manual (PDF, 2.4 MB)"), " today."]]),
    ("links", "liberation-mono", 14, "#000000", "#ffffff", "normal",
     [["Source: ", ("a", "example.org/docs/setup"), ""],
      ["Mirror: ", ("a", "files.example.net/v3"), ""]]),
    ("links", "dejavu-mono", 11, "#000000", "#ffffff", "normal",
     [["Run ", ("a", "make check"), " after each build."],
      ["Logs are kept in ", ("a", "/var/log/app"), " for 30 days."]]),

    ("colour", "dejavu-sans", 15, "#000000", "#ffffff", "normal",
     [["Status: ", ("#c00000", "failed"), " on 3 of ", ("#008000", "12 servers"), "."]]),
    ("colour", "liberation-sans", 11, "#000000", "#ffffff", "normal",
     [[("#c00000", "Error"), " 404: the page ", ("#1040c0", "/help/faq"), " was not found."],
      [("#806000", "Warning:"), " disk at 91%, ", ("#008000", "backup done"), "."]]),
    ("colour", "dejavu-serif", 12, "#202020", "#ffffff", "normal",
     [["Prices: ", ("#c00000", "-4.2%"), " today, ", ("#008000", "+1.8%"), " this week."],
      [("#7030a0", "Note"), ": markets close at 17:30."]]),
    ("colour", "liberation-mono", 15, "#d4d4d4", "#1e1e1e", "normal",
     [[("#569cd6", "int"), " total = ", ("#b5cea8", "42"), ";"],
      [("#c586c0", "return"), " ", ("#ce9178", "\"done\""), ";"]]),
    ("colour", "dejavu-mono", 14, "#000000", "#ffffff", "normal",
     [[("#0000c0", "def"), " area(r): ", ("#008000", "# circle"), ""],
      ["    ", ("#0000c0", "return"), " 3.14159 * r * r"]]),
    ("colour", "liberation-serif", 12, "#000000", "#fffff0", "normal",
     [["The ", ("#c00000", "red"), ", ", ("#008000", "green"), " and ", ("#0000c0", "blue"), " lights were on."]]),

    ("lineheight", "dejavu-sans", 13, "#000000", "#ffffff", "1.37",
     ["Each line of this paragraph", "sits at a fraction of a pixel", "below the one above it."]),
    ("lineheight", "liberation-sans", 14, "#202020", "#ffffff", "1.37",
     ["Shipping takes 3 to 5 days.", "Returns are free for 30 days.", "Questions? Write to us."]),
    ("lineheight", "liberation-serif", 13, "#000000", "#ffffff", "1.45",
     ["The river rose 2.3 metres overnight,", "and the bridge was closed at 6 am", "until further notice."]),
    ("lineheight", "dejavu-serif", 11, "#000000", "#ffffff", "1.37",
     ["Step 1: open the lid.", "Step 2: insert 4 batteries (AA).", "Step 3: close it firmly."]),
    ("lineheight", "dejavu-mono", 13, "#e0e0e0", "#202020", "1.3",
     ["alpha   = 0.125", "beta    = 2.750", "gamma   = 10.000"]),
    ("lineheight", "liberation-mono", 12, "#000000", "#ffffff", "1.37",
     ["10:02 job started", "10:17 42 records copied", "10:18 job finished, 0 errors"]),
]


CLASSES = tuple(sorted({page[0] + "-" for page in PAGES}))


def runs_of(line):
    return [line] if isinstance(line, str) else line


def plain_text(line):
    return "".join(run if isinstance(run, str) else run[1] for run in runs_of(line))


def line_html(line):
    parts = []
    for run in runs_of(line):
        if isinstance(run, str):
            parts.append(html.escape(run))
        elif run[0] == "a":
            # The browser's own link style: its blue, underlined.
            parts.append(f"<a href=\"#\">{html.escape(run[1])}</a>")
        else:
            parts.append(f"<span style=\"color:{run[0]}\">{html.escape(run[1])}</span>")
    return f"<div>{''.join(parts)}</div>"


def page_picture(family, size, colour, background, line_height, lines, work):
    page = os.path.join(work, "page.html")
    body = "".join(line_html(line) for line in lines)
    with open(page, "w", encoding="utf-8") as f:
        f.write(f"<!DOCTYPE html><html><body style=\"margin:{2 * MARGIN}px;background:{background};"
                f"color:{colour};font-family:'{family}';font-size:{size}px;line-height:{line_height};"
                f"white-space:pre\">{body}</body></html>")
    # Headless Chromium paints only part of a small window (the bottom of the text stays blank),
    # so the window is far taller than the text: the cut drops the rest.
    height = 400
    # Now and then a headless screenshot is taken before the text is painted: the page is drawn
    # until two shots in a row show the same text, and at most six times.
    blank = Image.new("RGB", (WIDTH, height), background)
    previous = None
    for _ in range(6):
        image = screenshot(page, WIDTH, height, work)
        box = ImageChops.difference(image.convert("RGB"), blank.resize(image.size)).getbbox()
        if box is None:
            previous = None
            continue
        if previous is not None and ImageChops.difference(image, previous).getbbox() is None:
            break
        previous = image
    else:
        sys.exit(f"generate.py: chromium drew {lines!r} blank or differently every time")
    if box[2] >= image.width - 1 or box[3] >= image.height // 2 or box[3] - box[1] < (len(lines) - 1) * size:
        sys.exit(f"generate.py: the page of {lines!r} was not drawn whole: {box}")
    return image.crop((max(0, box[0] - MARGIN), max(0, box[1] - MARGIN),
                       min(image.width, box[2] + MARGIN), min(image.height, box[3] + MARGIN)))


def main():
    names = set()
    for kind, face, size, colour, background, line_height, lines in PAGES:
        name = f"{kind}-{face}-{size}"
        if name in names:
            sys.exit(f"generate.py: two pages are named {name}")
        names.add(name)
    for name in os.listdir(HERE):
        if name.startswith(CLASSES) and name.endswith((".png", ".txt")):
            os.remove(os.path.join(HERE, name))
    with tempfile.TemporaryDirectory() as work:
        for kind, face, size, colour, background, line_height, lines in PAGES:
            name = f"{kind}-{face}-{size}"
            image = page_picture(FACES[face], size, colour, background, line_height, lines, work)
            image.save(os.path.join(HERE, name + ".png"), optimize=True)
            with open(os.path.join(HERE, name + ".txt"), "w", encoding="ascii") as f:
                f.write("\n".join(plain_text(line) for line in lines) + "\n")


if __name__ == "__main__":
    main()
