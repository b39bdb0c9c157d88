#!/usr/bin/python3
"""Draws the pictures of this folder: text as other programs lay it out, never by our renderer.

Pillow over FreeType draws each line in monochrome (font mode "1", hinted) in faces and sizes
that the tool's default database holds: DejaVu Sans, Serif and Sans Mono, Liberation Sans,
Serif and Mono at 8 and 10 points, which at 96 dpi are 11 and 13 pixels per em. Each picture
NAME.png has its text in NAME.txt. The part of the name before the first "-" is the class the
picture stands for (bench/other-drawn.sh scores per class):

  overlap   glyph ink sharing columns through negative side bearings, no kerning
  kerned    pair kerning as a shaping engine applies it (ligatures off)
  caret     a one-pixel vertical line over the line height, in the text colour or inverted
  il1       I, l and 1 in faces that draw them alike
  punct     quotes that touch
  loose     glyphs at their fractional advances, accumulated and rounded, and one pixel
            farther every few glyphs, as layout engines with fractional advances place them;
            or at whole-pixel advances with a pixel of letter spacing, two every few glyphs
  control   plain text, each glyph at its whole-pixel advance

Run with Debian's python3-pil (it has libraqm for the kerned class): /usr/bin/python3 generate.py.
The pictures are committed; CI does not run this.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_DIRS = ["/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation"]
FACES = {
    "dejavu-sans": "DejaVuSans.ttf",
    "dejavu-serif": "DejaVuSerif.ttf",
    "dejavu-mono": "DejaVuSansMono.ttf",
    "liberation-sans": "LiberationSans-Regular.ttf",
    "liberation-serif": "LiberationSerif-Regular.ttf",
    "liberation-mono": "LiberationMono-Regular.ttf",
}
MARGIN = 6


def font_path(face):
    for folder in FONT_DIRS:
        path = os.path.join(folder, FACES[face])
        if os.path.exists(path):
            return path
    sys.exit("generate.py: no font file for " + face)


def font(face, ppem, layout=ImageFont.Layout.BASIC):
    return ImageFont.truetype(font_path(face), ppem, layout_engine=layout)


def canvas(width, f, background):
    ascent, descent = f.getmetrics()
    image = Image.new("RGB", (width + 2 * MARGIN, ascent + descent + 2 * MARGIN), background)
    draw = ImageDraw.Draw(image)
    draw.fontmode = "1"
    return image, draw


def draw_line(face, ppem, text, layout=ImageFont.Layout.BASIC, colour=(0, 0, 0), background=(255, 255, 255)):
    """The whole line in one call: the layout engine places the glyphs."""
    f = font(face, ppem, layout)
    features = ["-liga", "-clig", "kern"] if layout == ImageFont.Layout.RAQM else None
    width = int(f.getlength(text, mode="1", features=features)) + 2
    image, draw = canvas(width, f, background)
    draw.text((MARGIN, MARGIN), text, font=f, fill=colour, features=features)
    return image


def draw_placed(face, ppem, text, advance_of, colour=(0, 0, 0), background=(255, 255, 255)):
    """Each glyph drawn alone at the column advance_of(index, char, pen) gives it."""
    f = font(face, ppem)
    pens = []
    pen = 0.0
    for i, ch in enumerate(text):
        pens.append(pen)
        pen = advance_of(i, ch, pen, f)
    image, draw = canvas(int(pen) + 4, f, background)
    for ch, x in zip(text, pens):
        if ch != " ":
            draw.text((MARGIN + round(x), MARGIN), ch, font=f, fill=colour)
    return image


def linear_advance(face, ppem):
    """The unhinted advance in pixels: measured on a large size and scaled down."""
    big = font(face, ppem * 64)
    cache = {}

    def advance(ch):
        if ch not in cache:
            cache[ch] = big.getlength(ch) / 64.0
        return cache[ch]

    return advance


def with_caret(image, face, ppem, column, inverted, colour=(0, 0, 0)):
    """A 1-px vertical line over the line's height (ascent + descent) at column (from the text start)."""
    ascent, descent = font(face, ppem).getmetrics()
    pixels = image.load()
    x = MARGIN + column
    for y in range(MARGIN, MARGIN + ascent + descent):
        if inverted:
            r, g, b = pixels[x, y]
            pixels[x, y] = (255 - r, 255 - g, 255 - b)
        else:
            pixels[x, y] = colour
    return image


def text_column(face, ppem, text, index):
    """The column where glyph index begins its advance in a plain whole-pixel layout."""
    f = font(face, ppem)
    return int(f.getlength(text[:index], mode="1"))


def pictures():
    basic, raqm = ImageFont.Layout.BASIC, ImageFont.Layout.RAQM
    out = []

    def add(cls, name, text, image):
        out.append((f"{cls}-{name}", text, image))

    # Overlapping ink without any kerning: negative side bearings alone.
    for face, ppem, text in [
        ("dejavu-sans", 13, "DejaVu WARNING"),
        ("dejavu-sans", 11, "WAVE Vu fjord"),
        ("dejavu-serif", 13, "DejaVu fjord adjust"),
        ("liberation-serif", 13, "WARNING Vu fj"),
        ("liberation-sans", 11, "WAVY DejaVu"),
        ("dejavu-serif", 11, "jiujitsu major Fjord"),
    ]:
        add("overlap", f"{face}-{ppem}-{text.split()[0].lower()}", text, draw_line(face, ppem, text, basic))

    # Pair kerning as a shaping engine applies it.
    for face, ppem, text in [
        ("dejavu-sans", 13, "Tower Two Apple Yolk Today"),
        ("dejavu-sans", 11, "Tower Two Apple Yolk Today"),
        ("liberation-sans", 13, "Tower Two Apple Yolk Today"),
        ("liberation-serif", 13, "Tower Two Apple Yolk fine"),
        ("dejavu-serif", 13, "Town To You Apt fit"),
        ("liberation-serif", 11, "Town To You Apt fit"),
    ]:
        add("kerned", f"{face}-{ppem}-{text.split()[0].lower()}", text, draw_line(face, ppem, text, raqm))

    # A caret across the first glyph of a line and inside a word, in the text colour and inverted.
    for face, ppem, text, index, inverted in [
        ("dejavu-sans", 13, "Hello world", 0, False),
        ("dejavu-sans", 13, "Hello world", 0, True),
        ("liberation-sans", 13, "Monday morning", 0, True),
        ("dejavu-serif", 11, "Number seven", 3, False),
        ("liberation-serif", 13, "Open the window", 10, True),
        ("dejavu-sans", 11, "Settings saved", 5, False),
    ]:
        column = text_column(face, ppem, text, index) + 1
        image = with_caret(draw_line(face, ppem, text, basic), face, ppem, column, inverted)
        kind = "inverted" if inverted else "solid"
        add("caret", f"{face}-{ppem}-{kind}-{index}", text, image)

    # I, l and 1 where the faces draw them alike or nearly so.
    for face, ppem, text in [
        ("dejavu-sans", 13, "Insert Total"),
        ("dejavu-sans", 11, "Illinois 1111"),
        ("liberation-sans", 13, "Insert Total"),
        ("liberation-sans", 11, "ID 11 lIl"),
        ("liberation-sans", 13, "Illinois 1111 all"),
        ("dejavu-sans", 13, "ID 11 lIl"),
    ]:
        add("il1", f"{face}-{ppem}-{text.split()[0].lower()}", text, draw_line(face, ppem, text, basic))

    # Touching quotes.
    for face, ppem, text in [
        ("dejavu-sans", 13, "say '\"no\"' now"),
        ("liberation-sans", 13, "a \"'b'\" c"),
        ("dejavu-serif", 13, "it is ''quoted''"),
        ("liberation-serif", 11, "say '\"no\"' ''x''"),
    ]:
        add("punct", f"{face}-{ppem}-{len(text)}", text, draw_line(face, ppem, text, raqm))

    # Fractional advances accumulated and rounded, and a pixel farther every few glyphs.
    for face, ppem, text, every in [
        ("dejavu-sans", 13, "password Downloads", 4),
        ("dejavu-sans", 11, "password Downloads", 4),
        ("liberation-sans", 13, "password Downloads", 4),
        ("liberation-serif", 13, "Downloads folder", 5),
        ("dejavu-serif", 13, "password reset", 5),
        ("liberation-sans", 11, "Downloads password", 5),
    ]:
        advance = linear_advance(face, ppem)

        def step(i, ch, pen, f, advance=advance, every=every):
            return pen + advance(ch) + (1 if (i + 1) % every == 0 else 0)

        add("loose", f"{face}-{ppem}-{text.split()[0].lower()}", text, draw_placed(face, ppem, text, step))

    # Whole-pixel advances, measured with the normal hinting as the glyphs are drawn with the
    # monochrome one, with a pixel of letter spacing, two every few glyphs.
    for face, ppem, text, every in [
        ("dejavu-sans", 11, "password Downloads", 3),
        ("liberation-sans", 11, "Downloads password", 3),
        ("dejavu-serif", 11, "Downloads folder", 4),
        ("liberation-serif", 13, "password reset", 3),
    ]:
        def spaced(i, ch, pen, f, every=every):
            return pen + f.getlength(ch) + (2 if (i + 1) % every == 0 else 1)

        add("loose", f"{face}-{ppem}-spaced-{text.split()[0].lower()}", text, draw_placed(face, ppem, text, spaced))

    # Plain text that reads today: each glyph at its hinted whole-pixel advance, no kerning.
    for face, ppem, text in [
        ("dejavu-sans", 13, "The meeting starts at 9:30"),
        ("dejavu-serif", 11, "Please bring the report"),
        ("liberation-sans", 13, "Orders are shipped today"),
        ("liberation-serif", 13, "Chapter 12 of the book"),
        ("liberation-mono", 13, "Invoice 2026-0413 paid"),
        ("dejavu-mono", 11, "total = 48 + 250"),
    ]:
        add("control", f"{face}-{ppem}-{text.split()[0].lower()}", text, draw_line(face, ppem, text, basic))
    return out


def main():
    for name in os.listdir(HERE):
        if name.endswith((".png", ".txt")):
            os.remove(os.path.join(HERE, name))
    for name, text, image in pictures():
        image.save(os.path.join(HERE, name + ".png"), optimize=True)
        with open(os.path.join(HERE, name + ".txt"), "w", encoding="ascii") as f:
            f.write(text + "\n")


if __name__ == "__main__":
    main()
