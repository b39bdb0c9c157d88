#!/usr/bin/python3
"""Draws the Pillow pictures of this folder: text whose ink meets ink of another kind.

Pillow over FreeType, in the faces and sizes of the tool's default database (DejaVu Sans,
Serif and Sans Mono, Liberation Sans, Serif and Mono at 11 and 13 pixels per em). Each picture
NAME.png has its text in NAME.txt, one line per text line; the part of NAME before the first
"-" is its class:

  touching  two monochrome lines in two ink colours set with no leading: the lowest ink row
            of the upper line (its descenders) stands right on the highest ink row of the
            lower one, so that the two lines make one band of rows with ink
  mixedrow  a monochrome run and a smoothed run on one baseline, or a smoothed line right
            above or below a monochrome one

The smoothed runs are Pillow's default antialiasing with FreeType's normal hinting: a database
reads them when fontconfig asks for full hinting (read_test.sh builds it so).

wordpad.sh draws the pictures of this folder that come from Wine's WordPad (the touching
pictures named "-wordpad-", caret, wordmono). Run with Debian's python3-pil:
/usr/bin/python3 generate.py. The pictures are committed; CI does not run this.
"""
import os
import runpy

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
# The faces and their files are those of the monochrome corpus.
font_path = runpy.run_path(os.path.join(HERE, "..", "other_drawn", "generate.py"))["font_path"]
MARGIN = 4
WHITE = (255, 255, 255)


def font(face, ppem):
    return ImageFont.truetype(font_path(face), ppem, layout_engine=ImageFont.Layout.BASIC)


def line_picture(f, text, colour, smooth):
    """One line alone on a transparent layer as tall as the font's ascent + descent: the layer
    and the rows [top, bottom) that hold ink."""
    ascent, descent = f.getmetrics()
    layer = Image.new("RGBA", (int(f.getlength(text)) + 4, ascent + descent), (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)
    draw.fontmode = "L" if smooth else "1"
    draw.text((0, 0), text, font=f, fill=colour + (255,))
    box = layer.getbbox()
    return layer, box[1], box[3]


def stack(lines, background, gap):
    """Lines (layer, top, bottom) one under the other; each line's highest ink row stands gap
    rows below the lowest ink row of the line above it (gap 0: the rows touch)."""
    places, y = [], 0
    for i, (layer, top, bottom) in enumerate(lines):
        if i == 0:
            y = -top
        else:
            previous_bottom = lines[i - 1][2]
            y = places[-1] + previous_bottom + gap - top
        places.append(y)
    height = places[-1] + lines[-1][2] - lines[0][1]
    width = max(layer.width for layer, _, _ in lines)
    image = Image.new("RGB", (width + 2 * MARGIN, height + 2 * MARGIN), background)
    for (layer, _, _), y in zip(lines, places):
        image.paste(layer, (MARGIN, MARGIN + y), layer)
    return image


def touching(face, ppem, upper, lower, colours, background=WHITE):
    f = font(face, ppem)
    lines = [line_picture(f, upper, colours[0], False), line_picture(f, lower, colours[1], False)]
    return stack(lines, background, 0)


def one_row(face, ppem, mono_text, smooth_text, colours, smooth_first, background=WHITE):
    """Two runs on one baseline, a blank's advance apart, one drawn monochrome, one smoothed."""
    f = font(face, ppem)
    ascent, descent = f.getmetrics()
    runs = [(smooth_text, colours[1], True), (mono_text, colours[0], False)]
    if not smooth_first:
        runs.reverse()
    text = " ".join(run[0] for run in runs)
    image = Image.new("RGB", (int(f.getlength(text)) + 4 + 2 * MARGIN, ascent + descent + 2 * MARGIN), background)
    draw = ImageDraw.Draw(image)
    x = float(MARGIN)
    for run_text, colour, smooth in runs:
        draw.fontmode = "L" if smooth else "1"
        draw.text((round(x), MARGIN), run_text, font=f, fill=colour)
        x += f.getlength(run_text + " ")
    return image


def two_lines(face, ppem, mono_text, smooth_text, colours, smooth_above, background=WHITE):
    """A smoothed line and a monochrome line at the font's own line spacing."""
    f = font(face, ppem)
    ascent, descent = f.getmetrics()
    lines = [(smooth_text, colours[1], True), (mono_text, colours[0], False)]
    if not smooth_above:
        lines.reverse()
    width = max(int(f.getlength(text)) for text, _, _ in lines) + 4
    image = Image.new("RGB", (width + 2 * MARGIN, 2 * (ascent + descent) + 2 * MARGIN), background)
    draw = ImageDraw.Draw(image)
    for i, (text, colour, smooth) in enumerate(lines):
        draw.fontmode = "L" if smooth else "1"
        draw.text((MARGIN, MARGIN + i * (ascent + descent)), text, font=f, fill=colour)
    return image, [text for text, _, _ in lines]


BLACK, BLUE, RED, GREEN, NAVY = (0, 0, 0), (0, 0, 255), (192, 0, 0), (0, 112, 0), (0, 0, 128)


def pictures():
    out = []
    for face, ppem, upper, lower, colours in [
        ("dejavu-sans", 13, "Shipping pays by quarter", "Total Hold Items", (BLACK, BLUE)),
        ("dejavu-sans", 11, "jumpy gypsy query", "The Blue Kite", (BLACK, BLUE)),
        ("dejavu-serif", 13, "yearly typing group", "Both Fields Kept", (BLACK, RED)),
        ("liberation-sans", 13, "grey pygmy gap", "Bold Title Here", (BLACK, BLUE)),
        ("liberation-serif", 11, "happy jogging days", "Look Both Ways", (NAVY, RED)),
        ("liberation-mono", 13, "copy page.py", "Held fit 1024", (BLACK, GREEN)),
    ]:
        out.append((f"touching-{face}-{ppem}-{upper.split()[0].lower()}", [upper, lower],
                    touching(face, ppem, upper, lower, colours)))
    for face, ppem, mono, smooth, colours, smooth_first in [
        ("dejavu-sans", 13, "Saved to disk", "Sync pending", (BLACK, BLACK), False),
        ("dejavu-sans", 11, "File name", "report.txt", (BLACK, BLUE), True),
        ("dejavu-serif", 13, "Chapter one", "The harbour", (BLACK, RED), False),
        ("liberation-sans", 13, "Status", "Connected", (BLACK, GREEN), False),
        ("dejavu-mono", 13, "x = 42", "y = 17", (BLACK, BLUE), True),
    ]:
        kind = "smooth-first" if smooth_first else "mono-first"
        out.append((f"mixedrow-{face}-{ppem}-{kind}", [mono + " " + smooth if not smooth_first else smooth + " " + mono],
                    one_row(face, ppem, mono, smooth, colours, smooth_first)))
    for face, ppem, mono, smooth, colours, smooth_above in [
        ("dejavu-sans", 13, "Monochrome line below", "Smoothed line above", (BLACK, BLACK), True),
        ("dejavu-serif", 11, "Printed without smoothing", "Printed with smoothing", (BLACK, BLUE), False),
        ("liberation-sans", 13, "Open the settings", "Close the window", (RED, BLACK), True),
    ]:
        kind = "smooth-above" if smooth_above else "smooth-below"
        image, texts = two_lines(face, ppem, mono, smooth, colours, smooth_above)
        out.append((f"mixedrow-{face}-{ppem}-{kind}", texts, image))
    return out


def main():
    for name in os.listdir(HERE):
        if name.endswith((".png", ".txt")) and "-wordpad-" not in name and not name.startswith(("caret-", "wordmono-")):
            os.remove(os.path.join(HERE, name))
    for name, lines, image in pictures():
        image.save(os.path.join(HERE, name + ".png"), optimize=True)
        with open(os.path.join(HERE, name + ".txt"), "w", encoding="ascii") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
