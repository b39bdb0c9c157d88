#!/usr/bin/python3
"""Draws the Pillow and FreeType pictures of this folder: smoothed text in the forms the tool is
learning to read, ordinary prose full of the letter pairs that faces join into ligatures (fi,
fl, ff, ffi, ffl). Each picture NAME.png has its text in NAME.txt, one line per text line; the
part of NAME before the first "-" is its class:

  pillowaa  Pillow's antialiased text with its basic layout: FreeType's normal hinting, no
            kerning, no ligatures (tests/smoothed_lines.py)
  ligature  Pillow shaped by raqm: kerning and the face's ligature glyphs. DejaVu Sans draws
            fi, fl, ff, ffi and ffl as one glyph each, DejaVu Serif fi, fl, ff and ffl (ffi is
            its ff and an i); the Liberation and mono faces draw none, so the class uses the
            two DejaVu faces. The text holds the letters ("office"), not the ligature.
  lcd       FreeType's subpixel rendering (LCD, RGB order, default LCD filter), light and
            normal hinting (the hinting is the last part of the name)
  nohint    FreeType's greyscale without hinting
  slight    FreeType's greyscale with light hinting, the Debian desktop's default

The FreeType pictures are drawn by ft_text_sample (ft_text_sample.cpp beside this file, a target
of the native build, built here when missing): FreeType itself, not the tool's font system.
wordpad.sh draws the WordPad pictures beside them (cleartype, cleartypebgr, wordsmooth).

Needs Debian's python3-pil with raqm: /usr/bin/python3 generate.py [FT_TEXT_SAMPLE]. The
pictures are committed; CI does not run this.
"""
import os
import re
import runpy
import subprocess
import sys
import tempfile

from PIL import ImageChops, ImageFont, features

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
# The faces and their files are those of the monochrome corpus.
font_path = runpy.run_path(os.path.join(HERE, "..", "other_drawn", "generate.py"))["font_path"]
draw_lines = runpy.run_path(os.path.join(HERE, "..", "smoothed_lines.py"))["draw_lines"]
MARGIN = 4
CLASSES = ("pillowaa", "ligature", "lcd", "nohint", "slight")

# Prose with the letter pairs of the ligatures; each picture takes two or three lines in turn.
PROSE = [
    "The office staff were efficient and affable.",
    "Shuffle the waffle first, then let it flow.",
    "A difficult fifth draft fills the final file.",
    "Her affluent friend offered fresh coffee.",
    "The flight officer filed a brief traffic report.",
    "Fluffy muffins fill the baffled chef's shelf.",
    "Staff efficiency affects the cash flow.",
    "Official figures reflect a fine profit of 12%.",
    "The sheriff scoffed at the fluent bluff.",
    "Offline files flow into the office inbox.",
    "First fit the flat shelf, then the fluted leg.",
    "Sufficient effort fixes the faulty flange.",
    "A flock of finches flew off the cliff.",
    "The affable waffle seller offers five flavours.",
    "Fifty efficient offices filed 340 forms.",
    "Scaffolding stiffens the flimsy roof.",
    "Buffer overflow: the first field is too long.",
    "Effective staff shuffle files before noon.",
    "Coffee, waffles and muffins are offered at five.",
    "Officers affirm that the traffic flows freely.",
    "The difficult offer baffled the chief officer.",
    "Flawless figures fill the final profit table.",
    "His efforts to shuffle the staff were futile.",
]

BLACK, WHITE = (0, 0, 0), (255, 255, 255)
# text, background: dark on light, coloured text, coloured backgrounds, light on dark
COLOURS = {
    "black": (BLACK, WHITE),
    "blue": ((16, 64, 192), WHITE),
    "red": ((192, 0, 0), WHITE),
    "cream": ((32, 32, 32), (240, 232, 208)),
    "dark": ((240, 240, 240), (32, 40, 48)),
    "green": ((0, 96, 0), (232, 244, 232)),
}

# class: (face, pixel size, colour, extra name part) per picture
PICTURES = {
    "pillowaa": [
        ("dejavu-sans", 13, "black", ""), ("dejavu-serif", 11, "black", ""), ("dejavu-mono", 13, "blue", ""),
        ("liberation-sans", 11, "red", ""), ("liberation-serif", 13, "cream", ""),
        ("liberation-mono", 11, "black", ""), ("dejavu-sans", 11, "dark", ""), ("liberation-sans", 13, "green", ""),
    ],
    "ligature": [
        ("dejavu-sans", 13, "black", ""), ("dejavu-sans", 11, "black", ""), ("dejavu-serif", 13, "black", ""),
        ("dejavu-serif", 11, "blue", ""), ("dejavu-sans", 13, "cream", ""), ("dejavu-serif", 13, "dark", ""),
        ("dejavu-sans", 11, "red", ""), ("dejavu-serif", 11, "green", ""),
    ],
    "lcd": [
        ("dejavu-sans", 13, "black", "light"), ("dejavu-sans", 11, "black", "normal"),
        ("dejavu-serif", 13, "black", "normal"), ("dejavu-mono", 11, "blue", "light"),
        ("liberation-sans", 13, "black", "light"), ("liberation-serif", 11, "cream", "light"),
        ("liberation-mono", 13, "black", "normal"), ("liberation-sans", 11, "red", "normal"),
    ],
    "nohint": [
        ("dejavu-sans", 13, "black", ""), ("dejavu-serif", 11, "black", ""), ("dejavu-mono", 13, "green", ""),
        ("liberation-sans", 11, "black", ""), ("liberation-serif", 13, "blue", ""),
        ("liberation-mono", 11, "cream", ""), ("dejavu-sans", 11, "dark", ""),
    ],
    "slight": [
        ("dejavu-sans", 13, "black", ""), ("dejavu-serif", 13, "black", ""), ("dejavu-mono", 11, "black", ""),
        ("liberation-sans", 13, "blue", ""), ("liberation-serif", 11, "black", ""),
        ("liberation-mono", 13, "red", ""), ("dejavu-sans", 11, "cream", ""), ("liberation-sans", 11, "dark", ""),
    ],
}

# How each FreeType class asks ft_text_sample to draw: hinting (None: the picture's extra name
# part) and render mode.
FREETYPE = {"lcd": (None, "rgb"), "nohint": ("none", "grey"), "slight": ("light", "grey")}


def prose(start, count):
    return [PROSE[(start + i) % len(PROSE)] for i in range(count)]


def ft_text_sample():
    if len(sys.argv) > 1:
        return sys.argv[1]
    tool = os.path.join(ROOT, "build", "native", "tests", "ft_text_sample")
    if not os.path.exists(tool):
        done = subprocess.run(["cmake", "--build", "--preset", "native", "--target", "ft_text_sample"],
                              cwd=ROOT, capture_output=True, text=True)
        if done.returncode != 0:
            sys.exit("generate.py: building ft_text_sample failed:\n" + done.stdout + done.stderr)
    return tool


def rgb(colour):
    return ",".join(str(c) for c in colour)


def freetype_picture(tool, out, face, ppem, lines, hinting, render, colour, background, work):
    text = os.path.join(work, "lines.txt")
    with open(text, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")
    done = subprocess.run([tool, font_path(face), str(ppem), text, out, hinting, render, rgb(colour), rgb(background)],
                          capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit(f"generate.py: ft_text_sample failed on {out}:\n{done.stderr}")


def draws_ligatures(face, ppem, lines):
    """Whether raqm joined letters of the lines: a zero-width non-joiner after each f that a
    ligature may start with keeps the letters apart, and the picture must change."""
    apart = [re.sub(r"f(?=[fil])", "f\u200c", line) for line in lines]
    separate = draw_lines(font_path(face), ppem, apart, BLACK, WHITE, MARGIN, ImageFont.Layout.RAQM)
    joined = draw_lines(font_path(face), ppem, lines, BLACK, WHITE, MARGIN, ImageFont.Layout.RAQM)
    return separate.size != joined.size or ImageChops.difference(separate, joined).getbbox() is not None


def save_text(name, lines):
    with open(os.path.join(HERE, name + ".txt"), "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


def main():
    if not features.check("raqm"):
        sys.exit("generate.py: this Pillow has no raqm (Debian's python3-pil with libraqm0)")
    tool = ft_text_sample()
    for name in os.listdir(HERE):
        if name.startswith(tuple(c + "-" for c in CLASSES)) and name.endswith((".png", ".txt")):
            os.remove(os.path.join(HERE, name))
    start = 0
    with tempfile.TemporaryDirectory() as work:
        for cls in CLASSES:
            for face, ppem, colour_name, extra in PICTURES[cls]:
                lines = prose(start, 2 + start % 2)
                start += len(lines)
                colour, background = COLOURS[colour_name]
                name = "-".join(part for part in (cls, face, str(ppem), colour_name, extra) if part)
                out = os.path.join(HERE, name + ".png")
                if cls in FREETYPE:
                    hinting, render = FREETYPE[cls]
                    freetype_picture(tool, out, face, ppem, lines, hinting or extra, render, colour, background, work)
                else:
                    layout = ImageFont.Layout.RAQM if cls == "ligature" else ImageFont.Layout.BASIC
                    image = draw_lines(font_path(face), ppem, lines, colour, background, MARGIN, layout)
                    if cls == "ligature" and not draws_ligatures(face, ppem, lines):
                        sys.exit(f"generate.py: raqm drew no ligature in {name}")
                    image.save(out, optimize=True)
                save_text(name, lines)
    print("drew the Pillow and FreeType pictures into", HERE)


if __name__ == "__main__":
    main()
