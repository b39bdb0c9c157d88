#!/usr/bin/python3
"""Draws the Pillow and Chromium pictures of this folder: smoothed text in a form the tool has
no patterns for. Each picture NAME.png has its text in NAME.txt, one line per text line; all
are of the class "unread". Reading nothing of them is right; what the tool reads beyond the
text (the insertions and substitutions of the alignment) is invented.

  unread-hinting   Pillow's antialiased text (FreeType's normal hinting) read with a database
                   whose greyscale patterns follow the Debian desktop's slight hinting
  unread-chromium  pages drawn by headless Chromium (Skia over FreeType: slight hinting,
                   glyphs at fractions of a pixel), cut to their text

wordpad.sh draws the ClearType-like pictures beside them (unread-cleartype). Needs Debian's
python3-pil and chromium: /usr/bin/python3 generate.py. The pictures are committed; CI does not
run this.
"""
import html
import os
import runpy
import sys
import tempfile

from PIL import Image, ImageChops

HERE = os.path.dirname(os.path.abspath(__file__))
# The faces and their files are those of the monochrome corpus.
font_path = runpy.run_path(os.path.join(HERE, "..", "other_drawn", "generate.py"))["font_path"]
draw_lines = runpy.run_path(os.path.join(HERE, "..", "smoothed_lines.py"))["draw_lines"]
screenshot = runpy.run_path(os.path.join(HERE, "..", "chromium_shot.py"))["screenshot"]
MARGIN = 4

HINTING = [
    ("dejavu-sans", 13, ["The quick brown fox jumps over 12 lazy dogs."], (0, 0, 0), (255, 255, 255)),
    ("dejavu-serif", 11, ["It was a bright cold day in April."], (0, 0, 0), (255, 255, 255)),
    ("liberation-sans", 13, ["Warning: the disk is almost full (97%)."], (192, 0, 0), (255, 255, 255)),
    ("liberation-serif", 11, ["Orders placed before 3 pm ship today."], (16, 64, 192), (240, 232, 208)),
    ("dejavu-mono", 13, ["total = price * quantity + shipping;"], (240, 240, 240), (32, 40, 48)),
    ("liberation-mono", 11, ["Invoice 2026-0413 paid", "Backup finished at 23:15"], (0, 0, 0), (255, 255, 255)),
]

# name, CSS font family, size in pixels, colour, background, lines
PAGES = [
    ("dejavu-sans-13", "DejaVu Sans", 13, "#000000", "#ffffff",
     ["Settings: Display, Sound (48 kHz) & Network", "Please send the signed forms before Friday."]),
    ("liberation-serif-13", "Liberation Serif", 13, "#202020", "#ffffff",
     ["A good plan today is better than a perfect plan tomorrow."]),
    ("liberation-sans-11", "Liberation Sans", 11, "#1040c0", "#ffffff",
     ["Invoice #2024-117 total $1,299.50 paid", "Free space: 1.2 GB of 64 GB"]),
    ("dejavu-serif-11", "DejaVu Serif", 11, "#f0f0f0", "#203040", ["Chapter 7 describes the old harbour."]),
    ("dejavu-mono-13", "DejaVu Sans Mono", 13, "#006000", "#ffffff", ["for (i = 0; i < n; ++i) sum += a[i];"]),
]


def page_picture(family, size, colour, background, lines, work):
    page = os.path.join(work, "page.html")
    body = "".join(f"<div>{html.escape(line)}</div>" for line in lines)
    with open(page, "w", encoding="utf-8") as f:
        f.write(f"<!DOCTYPE html><html><body style=\"margin:{MARGIN}px;background:{background};color:{colour};"
                f"font-family:'{family}';font-size:{size}px;line-height:{size + 4}px\">{body}</body></html>")
    image = screenshot(page, 520, 80, work)
    box = ImageChops.difference(image, Image.new("RGB", image.size, background)).getbbox()
    if box is None:
        sys.exit(f"generate.py: chromium drew nothing of {lines!r}")
    return image.crop((max(0, box[0] - MARGIN), max(0, box[1] - MARGIN),
                       min(image.width, box[2] + MARGIN), min(image.height, box[3] + MARGIN)))


def save(name, lines, image):
    image.save(os.path.join(HERE, name + ".png"), optimize=True)
    with open(os.path.join(HERE, name + ".txt"), "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


def main():
    for name in os.listdir(HERE):
        if name.startswith(("unread-hinting-", "unread-chromium-")):
            os.remove(os.path.join(HERE, name))
    for face, ppem, lines, colour, background in HINTING:
        save(f"unread-hinting-{face}-{ppem}", lines, draw_lines(font_path(face), ppem, lines, colour, background, MARGIN))
    with tempfile.TemporaryDirectory() as work:
        for name, family, size, colour, background, lines in PAGES:
            save(f"unread-chromium-{name}", lines, page_picture(family, size, colour, background, lines, work))


if __name__ == "__main__":
    main()
