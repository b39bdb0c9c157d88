#!/usr/bin/env python3
"""Draws Panelix's tray and window icons and writes them as .ico files.

panelix.ico      (resource 1001): 32x32 and 16x16, a window split into two blue panes.
panelix_off.ico  (resource 1002): 16x16, the same window in grey with a red bar: disabled.

Run from this folder: python3 make_icons.py. The .ico files are committed beside it.
"""
import struct


def draw(size, enabled):
    """Returns size*size RGBA tuples, row 0 at the top."""
    px = [[(0, 0, 0, 0)] * size for _ in range(size)]
    s = size / 16.0

    def rect(x0, y0, x1, y1, color):
        for y in range(int(y0 * s), int(y1 * s)):
            for x in range(int(x0 * s), int(x1 * s)):
                px[y][x] = color

    frame = (32, 48, 96, 255) if enabled else (80, 80, 80, 255)
    title = (40, 90, 200, 255) if enabled else (130, 130, 130, 255)
    left = (120, 190, 255, 255) if enabled else (200, 200, 200, 255)
    right = (255, 210, 90, 255) if enabled else (170, 170, 170, 255)
    rect(0, 1, 16, 15, frame)        # outline
    rect(1, 2, 15, 4, title)         # caption bar
    rect(1, 5, 7.5, 14, left)        # left pane
    rect(8.5, 5, 15, 14, right)      # right pane
    if not enabled:
        red = (220, 30, 30, 255)
        for i in range(size):        # a thick diagonal bar from top-left to bottom-right
            for d in range(-max(1, size // 16), max(1, size // 16) + 1):
                j = i + d
                if 0 <= j < size:
                    px[i][j] = red
    return px


def icon_image(px):
    size = len(px)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    for row in reversed(px):                     # bottom-up rows
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(px):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + bytes(xor) + bytes(mask)


def write_ico(path, images):
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    blobs = []
    for px in images:
        blob = icon_image(px)
        size = len(px)
        out += struct.pack('<BBBBHHII', size % 256, size % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    for blob in blobs:
        out += blob
    with open(path, 'wb') as f:
        f.write(out)


if __name__ == '__main__':
    write_ico('panelix.ico', [draw(32, True), draw(16, True)])
    write_ico('panelix_off.ico', [draw(16, False)])
