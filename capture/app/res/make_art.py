#!/usr/bin/env python3
"""Draws Q-Let's pictures and writes them as Windows resource files.

program.ico (1)        32x32 and 16x16: a page with text lines under a blue capture frame.
tray.ico (2)           16x16: the capture frame with a text line, for the notification area.
build1..3.ico (170..172) 32x32: the build dialog's pictures: a letter, its pixels, a database.
select0..8.cur (130..138) 32x32 cross-hair cursors of the selection modes, each with its mark.
hand.cur (178)         32x32: the pointing hand over link buttons.
frame.bmp (1234)       8x8, 24 bits: the XOR pattern of the selection frame: white dashes four
                       pixels long on black, diagonal, so that every row and column is dashed.
about.bmp (1235)       96x48, 24 bits: the picture of the Properties dialog.

Run from this folder: python3 make_art.py. The files are committed beside it.
"""
import struct

T = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
BLUE = (30, 90, 210, 255)
GREY = (120, 120, 120, 255)
YELLOW = (250, 210, 60, 255)


def canvas(size, fill=T):
    return [[fill] * size for _ in range(size)]


def rect(px, x0, y0, x1, y1, color):
    for y in range(max(0, y0), min(len(px), y1)):
        for x in range(max(0, x0), min(len(px[0]), x1)):
            px[y][x] = color


def frame(px, x0, y0, x1, y1, color):
    rect(px, x0, y0, x1, y0 + 1, color)
    rect(px, x0, y1 - 1, x1, y1, color)
    rect(px, x0, y0, x0 + 1, y1, color)
    rect(px, x1 - 1, y0, x1, y1, color)


def program(size):
    px = canvas(size)
    s = size / 16
    rect(px, int(2 * s), int(1 * s), int(14 * s), int(15 * s), WHITE)
    frame(px, int(2 * s), int(1 * s), int(14 * s), int(15 * s), GREY)
    for row in range(4):
        y = int((4 + row * 3) * s)
        rect(px, int(4 * s), y, int((12 - (row % 2) * 3) * s), y + max(1, int(s)), BLACK)
    frame(px, int(1 * s), int(6 * s), int(15 * s), int(11 * s), BLUE)
    return px


def tray():
    px = canvas(16)
    frame(px, 0, 2, 16, 14, BLUE)
    frame(px, 1, 3, 15, 13, BLUE)
    rect(px, 3, 6, 13, 7, BLACK)
    rect(px, 3, 9, 10, 10, BLACK)
    return px


def build(kind):
    px = canvas(32)
    if kind == 0:  # a letter A
        for y in range(4, 28):
            half = (y - 4) // 2
            rect(px, 15 - half, y, 17 - half, y + 1, BLACK)
            rect(px, 15 + half, y, 17 + half, y + 1, BLACK)
        rect(px, 10, 18, 22, 20, BLACK)
    elif kind == 1:  # pixels of a glyph on a grid
        for y in range(4, 28, 4):
            for x in range(4, 28, 4):
                rect(px, x, y, x + 3, y + 3, BLACK if (x + y) % 8 == 0 else GREY)
    else:  # a database drum
        rect(px, 6, 6, 26, 26, YELLOW)
        for y in (6, 12, 18, 25):
            rect(px, 6, y, 26, y + 1, GREY)
        frame(px, 6, 6, 26, 26, BLACK)
    return px


def select_cursor(mode):
    px = canvas(32)
    rect(px, 15, 0, 16, 31, BLACK)
    rect(px, 0, 15, 31, 16, BLACK)
    rect(px, 14, 14, 17, 17, WHITE)
    # the mode's mark in the lower right quarter: mode + 1 dots
    for i in range(mode + 1):
        rect(px, 19 + (i % 3) * 4, 19 + (i // 3) * 4, 22 + (i % 3) * 4, 22 + (i // 3) * 4, BLUE if mode < 6 else GREY)
    return px


def hand():
    px = canvas(32)
    rect(px, 6, 0, 10, 14, BLACK)      # the finger
    rect(px, 7, 1, 9, 14, WHITE)
    rect(px, 4, 12, 20, 26, BLACK)     # the hand
    rect(px, 5, 13, 19, 25, WHITE)
    for x in (10, 14):
        rect(px, x, 13, x + 1, 19, BLACK)
    return px


def dib(px, with_alpha=True):
    size = len(px)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    for row in reversed(px):
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(px):
        bits = bytearray(stride)
        for x, p in enumerate(row):
            if p[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(xor) + bytes(mask)


def write_icons(path, images, cursor_hotspot=None):
    kind = 2 if cursor_hotspot else 1
    out = bytearray(struct.pack('<HHH', 0, kind, len(images)))
    offset = 6 + 16 * len(images)
    blobs = []
    for px in images:
        blob = dib(px)
        size = len(px)
        a, b = (cursor_hotspot if cursor_hotspot else (1, 32))
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, a, b, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    for blob in blobs:
        out += blob
    open(path, 'wb').write(bytes(out))


def about_pixel(x, y, width, height):
    inside = 8 <= x < width - 8 and 8 <= y < height - 8
    line = inside and (y - 12) % 8 < 2 and x < width - 16 - (y % 3) * 8
    if line:
        return (0, 0, 0)
    if inside:
        return (255, 255, 255)
    return (210, 90, 30)  # blue, as BGR


def frame_pixel(x, y, width, height):
    return (255, 255, 255) if (x + y) // 4 % 2 == 0 else (0, 0, 0)


def write_bmp(path, width, height, pixel):
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            row += bytes(pixel(x, y, width, height))
        row += bytes(stride - len(row))
        pixels += row
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    open(path, 'wb').write(header + info + bytes(pixels))


write_icons('program.ico', [program(32), program(16)])
write_icons('tray.ico', [tray()])
for n in range(3):
    write_icons('build%d.ico' % (n + 1), [build(n)])
for mode in range(9):
    write_icons('select%d.cur' % mode, [select_cursor(mode)], cursor_hotspot=(15, 15))
write_icons('hand.cur', [hand()], cursor_hotspot=(7, 0))
write_bmp('frame.bmp', 8, 8, frame_pixel)
write_bmp('about.bmp', 96, 48, about_pixel)
