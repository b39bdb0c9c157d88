#!/usr/bin/python3
"""Draws the pictures of this folder: antialiased text as another program draws it.

Pillow over FreeType draws each line with its default antialiasing (font mode "L", hinted,
glyph coverage blended into the background) in faces and sizes that the tool's default
database holds: DejaVu Sans, Serif and Sans Mono, Liberation Sans, Serif and Mono at 8 and
10 points, which at 96 dpi are 11 and 13 pixels per em. Each picture NAME.png has its text in
NAME.txt. The part of the name before the first "-" is its class (bench/other-drawn.sh scores
per class):

  black    black text on white
  colour   coloured text on a light background of another colour
  dark     light text on a dark background

Run with Debian's python3-pil: /usr/bin/python3 generate.py. The pictures are committed; CI
does not run this.
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
# The faces and their files are those of the monochrome corpus beside this one.
_spec = importlib.util.spec_from_file_location("other_drawn", os.path.join(HERE, "..", "other_drawn", "generate.py"))
other_drawn = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(other_drawn)
FACES, font_path = other_drawn.FACES, other_drawn.font_path
_spec = importlib.util.spec_from_file_location("smoothed_lines", os.path.join(HERE, "..", "smoothed_lines.py"))
smoothed_lines = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(smoothed_lines)
MARGIN = 6
TEXTS = [
    "The quick brown fox jumps over 12 lazy dogs.",
    "Settings: Display, Sound (48 kHz) & Network",
    "Invoice #2024-117 total $1,299.50 paid",
]
PAIRS = {
    "black": ((0, 0, 0), (255, 255, 255)),
    "colour": ((16, 64, 192), (240, 232, 208)),
    "dark": ((240, 240, 240), (32, 40, 48)),
}


def main():
    for cls, (colour, background) in PAIRS.items():
        for k, face in enumerate(FACES):
            for ppem in (11, 13):
                lines = [TEXTS[k % len(TEXTS)], TEXTS[(k + 1) % len(TEXTS)]]
                name = f"{cls}-{face}-{ppem}"
                picture = smoothed_lines.draw_lines(font_path(face), ppem, lines, colour, background, MARGIN)
                picture.save(os.path.join(HERE, name + ".png"))
                with open(os.path.join(HERE, name + ".txt"), "w") as out:
                    out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
