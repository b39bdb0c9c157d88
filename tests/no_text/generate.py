#!/usr/bin/python3
"""Draws the Pillow pictures of this folder: screen pictures that hold no text, each with an
empty NAME.txt. The part of NAME before the first "-" is its class, "none" for all of them.

  icons     a tool bar of icons from the Adwaita theme (Debian's adwaita-icon-theme) on a
            button face, with separators between the groups: the grey symbolic icons at 16
            pixels, the full-colour ones at 24
  controls  sliders, scroll bars and empty fields in the Windows-classic colours
  gradient  a caption gradient and a shaded panel
  photo     no photograph is at hand in the packages here: a synthetic one, smooth shapes
            under a soft light with sensor noise, stands in for it

wordpad.sh photographs the empty WordPad window beside them. Run with Debian's python3-pil:
/usr/bin/python3 generate.py. The pictures are committed; CI does not run this.
"""
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
ICONS = "/usr/share/icons/Adwaita"
FACE, HIGHLIGHT, SHADOW, DARK, WINDOW = (192, 192, 192), (255, 255, 255), (128, 128, 128), (0, 0, 0), (255, 255, 255)
MODERN_FACE = (240, 240, 240)

# Tool bar groups of icon names (their legacy full-colour PNGs).
TOOLBAR = [
    ["document-new", "document-open", "document-save"],
    ["document-print", "document-print-preview"],
    ["edit-cut", "edit-copy", "edit-paste", "edit-undo", "edit-redo"],
    ["edit-find", "zoom-in", "zoom-out"],
    ["go-previous", "go-next", "go-home", "view-refresh"],
]


def icon(name, size):
    """The full-colour icon at 24 pixels, the grey symbolic one at 16 (the theme has no
    full-colour action icons that small)."""
    if size == 16:
        path = os.path.join(ICONS, "16x16", "actions", name + "-symbolic.symbolic.png")
    else:
        path = os.path.join(ICONS, f"{size}x{size}", "legacy", name + ".png")
    if not os.path.exists(path):
        sys.exit(f"generate.py: no icon {path} (Debian package adwaita-icon-theme)")
    return Image.open(path).convert("RGBA")


def toolbar(size, face, groups):
    pad = 4
    width = sum(len(g) * (size + 2 * pad) for g in groups) + (len(groups) - 1) * 8 + 4
    image = Image.new("RGB", (width, size + 2 * pad + 4), face)
    draw = ImageDraw.Draw(image)
    x = 2
    for i, group in enumerate(groups):
        if i:
            draw.line((x + 3, 3, x + 3, image.height - 4), fill=SHADOW)
            draw.line((x + 4, 3, x + 4, image.height - 4), fill=HIGHLIGHT)
            x += 8
        for name in group:
            image.paste(icon(name, size), (x + pad, 2 + pad), icon(name, size))
            x += size + 2 * pad
    return image


def raised(draw, box):
    x0, y0, x1, y1 = box
    draw.rectangle(box, fill=FACE)
    draw.line((x0, y0, x1, y0), fill=HIGHLIGHT)
    draw.line((x0, y0, x0, y1), fill=HIGHLIGHT)
    draw.line((x0, y1, x1, y1), fill=DARK)
    draw.line((x1, y0, x1, y1), fill=DARK)
    draw.line((x0 + 1, y1 - 1, x1 - 1, y1 - 1), fill=SHADOW)
    draw.line((x1 - 1, y0 + 1, x1 - 1, y1 - 1), fill=SHADOW)


def sunken(draw, box, fill=WINDOW):
    x0, y0, x1, y1 = box
    draw.rectangle(box, fill=fill)
    draw.line((x0, y0, x1, y0), fill=SHADOW)
    draw.line((x0, y0, x0, y1), fill=SHADOW)
    draw.line((x0 + 1, y0 + 1, x1 - 1, y0 + 1), fill=DARK)
    draw.line((x0 + 1, y0 + 1, x0 + 1, y1 - 1), fill=DARK)
    draw.line((x0, y1, x1, y1), fill=HIGHLIGHT)
    draw.line((x1, y0, x1, y1), fill=HIGHLIGHT)


def arrow(draw, centre, direction):
    cx, cy = centre
    for i in range(4):
        if direction == "up":
            draw.line((cx - i, cy - 2 + i, cx + i, cy - 2 + i), fill=DARK)
        elif direction == "down":
            draw.line((cx - 3 + i, cy - 1 + i, cx + 3 - i, cy - 1 + i), fill=DARK)
        elif direction == "left":
            draw.line((cx - 2 + i, cy - i, cx - 2 + i, cy + i), fill=DARK)
        else:
            draw.line((cx - 1 + i, cy - 3 + i, cx - 1 + i, cy + 3 - i), fill=DARK)


def scroll_track(image, box):
    """The classic track: a checkerboard of the face and white."""
    x0, y0, x1, y1 = box
    px = image.load()
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            px[x, y] = HIGHLIGHT if (x + y) % 2 else FACE


def scroll_bars():
    image = Image.new("RGB", (220, 120), FACE)
    draw = ImageDraw.Draw(image)
    # A vertical bar at the right, a horizontal one at the bottom, a size box in the corner.
    scroll_track(image, (200, 0, 219, 99))
    raised(draw, (200, 0, 219, 15))
    arrow(draw, (209, 7), "up")
    raised(draw, (200, 84, 219, 99))
    arrow(draw, (209, 91), "down")
    raised(draw, (200, 30, 219, 55))
    scroll_track(image, (0, 100, 199, 119))
    raised(draw, (0, 100, 15, 119))
    arrow(draw, (7, 109), "left")
    raised(draw, (184, 100, 199, 119))
    arrow(draw, (191, 109), "right")
    raised(draw, (60, 100, 110, 119))
    sunken(draw, (0, 0, 199, 99))
    return image


def sliders():
    image = Image.new("RGB", (240, 90), FACE)
    draw = ImageDraw.Draw(image)
    for y, thumb in ((20, 60), (60, 170)):
        sunken(draw, (10, y - 2, 230, y + 1))
        for tick in range(10, 231, 22):
            draw.line((tick, y + 12, tick, y + 15), fill=DARK)
        raised(draw, (thumb - 5, y - 10, thumb + 5, y + 9))
    return image


def empty_fields():
    image = Image.new("RGB", (260, 110), FACE)
    draw = ImageDraw.Draw(image)
    sunken(draw, (10, 10, 250, 31))
    sunken(draw, (10, 42, 180, 63))
    # A drop-down field: the field with its button.
    sunken(draw, (10, 74, 160, 95))
    raised(draw, (142, 76, 158, 93))
    arrow(draw, (150, 84), "down")
    # Check boxes and radio buttons without labels.
    for x in (200, 225):
        sunken(draw, (x, 44, x + 12, 56))
    draw.line((203, 50, 205, 53), fill=DARK)
    draw.line((205, 53, 209, 46), fill=DARK)
    draw.ellipse((195, 75, 207, 87), fill=WINDOW, outline=SHADOW)
    draw.ellipse((220, 75, 232, 87), fill=WINDOW, outline=SHADOW)
    draw.ellipse((199, 79, 203, 83), fill=DARK)
    return image


def caption_gradient():
    width, height = 320, 18
    image = Image.new("RGB", (width, height))
    px = image.load()
    start, end = (0, 0, 128), (16, 132, 208)
    for x in range(width):
        t = x / (width - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(start, end))
        for y in range(height):
            px[x, y] = colour
    # The caption buttons at the right, raised, without their glyphs.
    draw = ImageDraw.Draw(image)
    for i in range(3):
        x = width - 18 * (i + 1)
        raised(draw, (x, 2, x + 15, 15))
    return image


def shaded_panel():
    width, height = 200, 80
    image = Image.new("RGB", (width, height))
    px = image.load()
    for y in range(height):
        for x in range(width):
            v = 255 - round(70 * (y / (height - 1)) ** 1.5) - round(20 * x / (width - 1))
            px[x, y] = (v, v, min(255, v + 8))
    return image


def synthetic_photo(seed):
    rng = random.Random(seed)
    width, height = 160, 110
    image = Image.new("RGB", (width, height), (110, 150, 200))
    draw = ImageDraw.Draw(image)
    # Sky to ground, hills, a few trees and stones.
    for y in range(height):
        t = y / height
        draw.line((0, y, width, y), fill=(round(120 + 100 * t), round(160 + 60 * t), round(220 - 40 * t)))
    for _ in range(3):
        cx, r = rng.randrange(width), rng.randrange(40, 90)
        draw.ellipse((cx - r, 60 - r // 3, cx + r, 60 + r), fill=(rng.randrange(40, 90), rng.randrange(100, 150), 50))
    for _ in range(8):
        x, y, r = rng.randrange(width), rng.randrange(55, height), rng.randrange(3, 9)
        draw.ellipse((x - r, y - 2 * r, x + r, y), fill=(30, rng.randrange(60, 100), 30))
    image = image.filter(ImageFilter.GaussianBlur(1.2))
    px = image.load()
    for y in range(height):
        for x in range(width):
            px[x, y] = tuple(max(0, min(255, c + rng.randint(-12, 12))) for c in px[x, y])
    return image


def pictures():
    return [
        ("none-icons-16-classic", toolbar(16, FACE, TOOLBAR)),
        ("none-icons-24-modern", toolbar(24, MODERN_FACE, TOOLBAR[:3])),
        ("none-icons-24-classic", toolbar(24, FACE, TOOLBAR[3:])),
        ("none-controls-scroll-bars", scroll_bars()),
        ("none-controls-sliders", sliders()),
        ("none-controls-empty-fields", empty_fields()),
        ("none-gradient-caption", caption_gradient()),
        ("none-gradient-panel", shaded_panel()),
        ("none-photo-hills", synthetic_photo(7)),
    ]


def main():
    for name, image in pictures():
        image.save(os.path.join(HERE, name + ".png"), optimize=True)
        open(os.path.join(HERE, name + ".txt"), "w").close()


if __name__ == "__main__":
    main()
