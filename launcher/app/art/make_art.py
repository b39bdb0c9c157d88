#!/usr/bin/env python3
"""Draws Hopline's pictures: the application icon (16 and 32 pixels) and the 137 x 50 picture
of the about box. Run it after changing a drawing; the outputs are committed beside it."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def blend(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def icon_pixels(size):
    """RGBA rows, top row first: a blue rounded tile with a white hop arc and a landing dot."""
    s = size / 32.0
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = (x + 0.5) / s, (y + 0.5) / s
            # rounded tile 1..31 with corner radius 6
            dx = max(7 - px, 0, px - 25)
            dy = max(7 - py, 0, py - 25)
            inside = math.hypot(dx, dy) <= 6
            if not inside:
                row.append((0, 0, 0, 0))
                continue
            colour = blend((40, 110, 220), (10, 50, 140), py / 32)
            # the hop: upper half of a ring centred at (16, 22), radius 10, width 3.5
            r = math.hypot(px - 16, py - 22)
            if py <= 22 and abs(r - 10) <= 1.9:
                colour = (255, 255, 255)
            # take-off and landing pads
            if 20.5 <= py <= 24.5 and (3 <= px <= 9 or 23 <= px <= 29):
                colour = (255, 210, 60)
            # the traveller: a dot at the top of the arc
            if math.hypot(px - 16, py - 12) <= 3.2:
                colour = (255, 210, 60)
            row.append(colour + (255,))
        rows.append(row)
    return rows


def icon_image(size):
    rows = icon_pixels(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + xor + mask


def write_icon(path):
    images = [(16, icon_image(16)), (32, icon_image(32))]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    with open(path, "wb") as f:
        f.write(out)


FONT = {  # 5 x 7 capitals
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
}


def about_pixels(width=137, height=50):
    pixels = [[blend((18, 40, 110), (60, 140, 230), y / (height - 1)) for x in range(width)] for y in range(height)]
    # the hop arc from left to right across the picture
    for y in range(height):
        for x in range(width):
            r = math.hypot((x - 68) / 60.0, (y - 46) / 40.0)
            if abs(r - 1) < 0.035 and y < 46:
                pixels[y][x] = (255, 210, 60)
    # the word, 5 x 7 letters scaled by 3 with one column of spacing
    text, scale = "HOPLINE", 3
    total = len(text) * 6 * scale - scale
    left, top = (width - total) // 2, 17
    for i, ch in enumerate(text):
        for gy, line in enumerate(FONT[ch]):
            for gx, bit in enumerate(line):
                if bit != "1":
                    continue
                for sy in range(scale):
                    for sx in range(scale):
                        x = left + (i * 6 + gx) * scale + sx
                        y = top + gy * scale + sy
                        pixels[y][x] = (255, 255, 255)
                        if y + 1 < height and x + 1 < width and pixels[y + 1][x + 1] != (255, 255, 255):
                            pixels[y + 1][x + 1] = (10, 25, 70)  # drop shadow
    return pixels


def write_bmp(path, pixels):
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    body = b""
    for row in reversed(pixels):
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        body += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(body), 0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(head + info + body)


if __name__ == "__main__":
    write_icon(os.path.join(HERE, "hopline.ico"))
    write_bmp(os.path.join(HERE, "about.bmp"), about_pixels())
