#!/usr/bin/env python3
"""Draws TarnCfg's pictures: the PNG pictures (8-bit palette), the bitmaps, icons and
cursors. Run it from anywhere; it writes next to itself, together with
picture_digests.inc, the FNV-1a digest of the bitmap each PNG must decode to.

    python3 mousecfg/res/make_pictures.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

FONT = {  # 5x7 capitals, digits and a few signs
    'A': "01110100011000111111100011000110001", 'B': "11110100011000111110100011000111110",
    'C': "01110100011000010000100001000101110", 'D': "11110100011000110001100011000111110",
    'E': "11111100001000011110100001000011111", 'F': "11111100001000011110100001000010000",
    'G': "01110100011000010111100011000101111", 'H': "10001100011000111111100011000110001",
    'I': "01110001000010000100001000010001110", 'K': "10001100101010011000101001001010001",
    'L': "10000100001000010000100001000011111", 'M': "10001110111010110101100011000110001",
    'N': "10001110011010110011100011000110001", 'O': "01110100011000110001100011000101110",
    'P': "11110100011000111110100001000010000", 'R': "11110100011000111110101001001010001",
    'S': "01111100001000001110000010000111110", 'T': "11111001000010000100001000010000100",
    'U': "10001100011000110001100011000101110", 'V': "10001100011000110001100010101000100",
    'W': "10001100011000110101101011101110001", 'Y': "10001100010101000100001000010000100",
    'X': "10001100010101000100010101000110001", 'Z': "11111000010001000100010001000011111",
    '0': "01110100011001110101110011000101110", '1': "00100011000010000100001000010001110",
    '2': "01110100010000100010001000100011111", '3': "11110000010000101110000010000111110",
    '4': "00010001100101010010111110001000010", '5': "11111100001111000001000011000101110",
    '6': "00110010001000011110100011000101110", '7': "11111000010001000100010000100001000",
    '8': "01110100011000101110100011000101110", '9': "01110100011000101111000010001001100",
    ' ': "00000000000000000000000000000000000", '/': "00001000010001000100010001000010000",
    '-': "00000000000000011111000000000000000", '.': "00000000000000000000000000110001100",
    '%': "11001110010001000100010001001110011",
}


class Canvas:
    """Palette-index pixels with simple drawing."""

    def __init__(self, w, h, palette, fill=0):
        self.w, self.h, self.palette = w, h, palette
        self.px = [[fill] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.px[y][x] = c

    def frame(self, x0, y0, x1, y1, c, t=1):
        self.rect(x0, y0, x1, y0 + t, c)
        self.rect(x0, y1 - t, x1, y1, c)
        self.rect(x0, y0, x0 + t, y1, c)
        self.rect(x1 - t, y0, x1, y1, c)

    def ellipse(self, cx, cy, rx, ry, c):
        for y in range(int(cy - ry), int(cy + ry) + 1):
            for x in range(int(cx - rx), int(cx + rx) + 1):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c, t=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            self.rect(int(x), int(y), int(x) + t, int(y) + t, c)

    def text(self, x, y, s, c, scale=1):
        for ch in s.upper():
            glyph = FONT.get(ch, FONT[' '])
            for gy in range(7):
                for gx in range(5):
                    if glyph[gy * 5 + gx] == '1':
                        self.rect(x + gx * scale, y + gy * scale, x + (gx + 1) * scale, y + (gy + 1) * scale, c)
            x += 6 * scale

    def text_width(self, s, scale=1):
        return len(s) * 6 * scale - scale


def gradient_palette(base, top, n=200):
    """n shades from base to top, then a few fixed colours at 200.."""
    pal = []
    for i in range(n):
        t = i / (n - 1)
        pal.append(tuple(int(base[k] + (top[k] - base[k]) * t) for k in range(3)))
    fixed = [(255, 255, 255), (0, 0, 0), (230, 120, 20), (40, 90, 200), (250, 220, 60),
             (200, 30, 30), (60, 160, 60), (120, 120, 130), (235, 235, 240), (20, 40, 90)]
    return pal + fixed


WHITE, BLACK, ORANGE, BLUE, YELLOW, RED, GREEN, GREY, PALE, NAVY = range(200, 210)


def png_bytes(canvas):
    raw = b''.join(b'\x00' + bytes(row) for row in canvas.px)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    plte = b''.join(bytes(c) for c in canvas.palette)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', canvas.w, canvas.h, 8, 3, 0, 0, 0)) +
            chunk(b'PLTE', plte) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def expected_dib(canvas):
    """The bitmap a PNG decoder of this program must produce for the picture."""
    stride = (8 * canvas.w // 8 + 3) & ~3
    header = struct.pack('<IiiHHIIiiII', 40, canvas.w, canvas.h, 1, 8, 0, stride * canvas.h, 0, 0, 0, 0)
    table = b''.join(bytes((b, g, r, 0)) for (r, g, b) in canvas.palette)
    table += b'\x00' * (4 * 256 - len(table))
    rows = b''.join(bytes(row) + b'\x00' * (stride - canvas.w) for row in reversed(canvas.px))
    return header + table + rows


def fnv1a64(data):
    h = 0xcbf29ce484222325
    for b in data:
        h = ((h ^ b) * 0x100000001b3) & 0xffffffffffffffff
    return h


def bmp_bytes(canvas):
    stride = (canvas.w + 3) & ~3
    table = b''.join(bytes((b, g, r, 0)) for (r, g, b) in canvas.palette)
    table += b'\x00' * (4 * 256 - len(table))
    rows = b''.join(bytes(row) + b'\x00' * (stride - canvas.w) for row in reversed(canvas.px))
    header = struct.pack('<IiiHHIIiiII', 40, canvas.w, canvas.h, 1, 8, 0, len(rows), 0, 0, 256, 0)
    off = 14 + len(header) + len(table)
    return b'BM' + struct.pack('<IHHI', off + len(rows), 0, 0, off) + header + table + rows


def icon_image(canvas, transparent):
    """One 32-bit icon image (BITMAPINFOHEADER with doubled height, colour rows, mask rows)."""
    w, h = canvas.w, canvas.h
    colour = b''
    for row in reversed(canvas.px):
        for c in row:
            r, g, b = canvas.palette[c]
            colour += bytes((b, g, r, 0 if c == transparent else 255))
    mask_stride = ((w + 31) // 32) * 4
    mask = b''
    for row in reversed(canvas.px):
        bits = bytearray(mask_stride)
        for x, c in enumerate(row):
            if c == transparent:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    header = struct.pack('<IiiHHIIiiII', 40, w, h * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    return header + colour + mask


def icon_file(images, transparent, cursor_hotspot=None):
    kind = 2 if cursor_hotspot else 1
    out = struct.pack('<HHH', 0, kind, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for canvas in images:
        blob = icon_image(canvas, transparent)
        planes, bits = (cursor_hotspot if cursor_hotspot else (1, 32))
        out += struct.pack('<BBBBHHII', canvas.w % 256, canvas.h % 256, 0, 0, planes, bits, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    return out + b''.join(blobs)


def write(name, data):
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(data)


def mouse(c, cx, cy, s, body, line):
    """A computer mouse seen from above, s pixels wide."""
    c.ellipse(cx, cy, s / 2, s * 0.8, line)
    c.ellipse(cx, cy, s / 2 - 2, s * 0.8 - 2, body)
    c.line(int(cx - s / 2), int(cy - s * 0.2), int(cx + s / 2), int(cy - s * 0.2), line, 2)
    c.line(int(cx), int(cy - s * 0.8), int(cx), int(cy - s * 0.2), line, 2)
    c.ellipse(cx, cy - s * 0.45, s * 0.08, s * 0.15, line)


def side_picture(second):
    pal = gradient_palette((20, 40, 90), (110, 170, 240))
    c = Canvas(120, 260, pal)
    for y in range(260):
        c.rect(0, y, 120, y + 1, int(199 * (1 - y / 259)))
    # Waves of GlideScroll drifting down the strip; the second frame shifts them.
    for k in range(6):
        y0 = 150 + k * 18 + (9 if second else 0)
        for x in range(0, 120, 2):
            c.rect(x, int(y0 + 4 * math.sin((x + k * 13) / 9.0)), x + 2, int(y0 + 4 * math.sin((x + k * 13) / 9.0)) + 2,
                   PALE)
    mouse(c, 60, 80 + (4 if second else 0), 56, WHITE, NAVY)
    c.text(60 - c.text_width('TARNWICK') // 2, 8, 'TARNWICK', YELLOW)
    c.text(60 - c.text_width('PRO', 2) // 2, 20, 'PRO', ORANGE, 2)
    c.text(60 - c.text_width('WWW') // 2, 246, 'WWW', WHITE)
    return c


def banner():
    pal = gradient_palette((40, 90, 200), (250, 250, 255))
    c = Canvas(310, 35, pal)
    for x in range(310):
        c.rect(x, 0, x + 1, 35, int(199 * x / 309))
    c.text(8, 8, 'TARNWICK PRO', WHITE, 2)
    c.rect(0, 33, 310, 35, ORANGE)
    return c


TOUR = [
    ('WELCOME', 'TARNWICK PRO', 'mouse'),
    ('GLIDESCROLL', 'HOLD A BUTTON AND MOVE', 'scroll'),
    ('SPEED', 'SPEED AND EDGE BRAKE', 'speed'),
    ('AUTOFOLD', 'IDLE WINDOWS FOLD AWAY', 'fold'),
    ('SAMPLES', 'PICK WINDOWS BY FINDER', 'finder'),
    ('TRAY', 'ICON AND CLICK ACTION', 'tray'),
    ('STATUS', 'SEE WHAT YOU SAVED', 'stats'),
]


def tour_page(index):
    title, line, kind = TOUR[index]
    pal = gradient_palette((235, 240, 250), (150, 180, 230))
    c = Canvas(400, 280, pal)
    for y in range(280):
        c.rect(0, y, 400, y + 1, int(199 * y / 279))
    c.rect(0, 0, 400, 40, NAVY)
    c.text(12, 10, title, YELLOW, 3)
    page = '%d/7' % (index + 1)
    c.text(388 - c.text_width(page, 2), 14, page, WHITE, 2)
    c.text(200 - c.text_width(line, 2) // 2, 250, line, NAVY, 2)
    if kind == 'mouse':
        mouse(c, 200, 140, 100, WHITE, NAVY)
    elif kind == 'scroll':
        c.rect(120, 60, 280, 230, WHITE)
        c.frame(120, 60, 280, 230, NAVY, 2)
        for k in range(9):
            c.rect(132, 72 + k * 17, 250 - (k % 3) * 25, 80 + k * 17, GREY)
        c.rect(266, 62, 278, 228, PALE)
        c.rect(266, 100, 278, 140, BLUE)
        c.line(300, 90, 300, 200, ORANGE, 4)
        c.line(290, 190, 300, 205, ORANGE, 4)
        c.line(310, 190, 300, 205, ORANGE, 4)
    elif kind == 'speed':
        for k in range(8):
            c.rect(70 + k * 34, 220 - k * 18, 96 + k * 34, 220, BLUE if k < 5 else ORANGE)
    elif kind == 'fold':
        c.rect(60, 70, 220, 190, WHITE)
        c.frame(60, 70, 220, 190, NAVY, 2)
        c.rect(60, 70, 220, 86, BLUE)
        c.line(230, 130, 300, 200, ORANGE, 4)
        c.rect(280, 205, 360, 222, BLUE)
    elif kind == 'finder':
        c.rect(80, 70, 320, 220, WHITE)
        c.frame(80, 70, 320, 220, RED, 4)
        c.ellipse(200, 145, 30, 30, NAVY)
        c.ellipse(200, 145, 24, 24, WHITE)
        c.line(170, 145, 230, 145, NAVY, 2)
        c.line(200, 115, 200, 175, NAVY, 2)
    elif kind == 'tray':
        c.rect(40, 200, 360, 228, GREY)
        for k in range(4):
            c.rect(250 + k * 26, 206, 266 + k * 26, 222, [GREEN, YELLOW, ORANGE, WHITE][k])
        mouse(c, 200, 120, 60, WHITE, NAVY)
    else:
        for k, h in enumerate((60, 110, 80, 150, 120)):
            c.rect(80 + k * 52, 220 - h, 120 + k * 52, 220, [BLUE, GREEN, ORANGE, RED, NAVY][k])
    return c


def simple_palette():
    return gradient_palette((0, 0, 0), (255, 255, 255))


def strip(width, count, painter, background):
    c = Canvas(width * count, width, simple_palette(), background)
    for i in range(count):
        painter(c, i * width, i)
    return c


def main():
    digests = []
    pngs = {152: side_picture(False), 153: side_picture(True), 158: banner()}
    for i, number in enumerate((182, 173, 174, 175, 176, 177, 178)):
        pngs[number] = tour_page(i)
    # Resource 1 is a test fixture only: 121 pixels wide, so its rows are padded to 124 bytes.
    odd = Canvas(121, 3, simple_palette())
    for y in range(3):
        for x in range(121):
            odd.put(x, y, (x * 7 + y * 50) % 210)
    pngs[1] = odd
    for number, canvas in sorted(pngs.items()):
        write('picture%d.png' % number, png_bytes(canvas))
        digests.append('    {%d, %d, %d, 0x%016xull},' % (number, canvas.w, canvas.h, fnv1a64(expected_dib(canvas))))
    with open(os.path.join(HERE, 'picture_digests.inc'), 'w') as f:
        f.write('// Written by make_pictures.py: {resource, width, height, FNV-1a 64 of the decoded bitmap}.\n')
        f.write('\n'.join(digests) + '\n')

    # Bitmap 132: sort arrows, 9 pixels wide, up (ascending) and down.
    def arrow(c, x0, i):
        for k in range(4):
            y = 2 + k if i == 0 else 6 - k
            c.rect(x0 + 4 - k, y, x0 + 5 + k, y + 1, GREY)
    write('sort_arrows.bmp', bmp_bytes(strip(9, 2, arrow, PALE)))

    # Bitmap 159: action images, 15 pixels wide, red as the transparent colour.
    def action(c, x0, i):
        if i == 0:  # minimise: a window folding to a bar
            c.frame(x0 + 2, 2, x0 + 13, 10, NAVY)
            c.rect(x0 + 2, 2, x0 + 13, 4, BLUE)
            c.rect(x0 + 4, 12, x0 + 11, 14, NAVY)
        else:  # activate: a window with a star
            c.frame(x0 + 2, 2, x0 + 13, 13, NAVY)
            c.rect(x0 + 2, 2, x0 + 13, 4, BLUE)
            c.rect(x0 + 6, 6, x0 + 9, 11, ORANGE)
            c.rect(x0 + 5, 7, x0 + 10, 10, ORANGE)
    c = strip(15, 2, action, 0)
    c.palette = list(c.palette)
    c.palette[0] = (255, 0, 0)
    write('action_images.bmp', bmp_bytes(c))

    # Bitmap 140: the about page's picture.
    about = Canvas(64, 64, gradient_palette((40, 90, 200), (200, 220, 255)))
    for y in range(64):
        about.rect(0, y, 64, y + 1, int(199 * y / 63))
    mouse(about, 32, 34, 30, WHITE, NAVY)
    write('about.bmp', bmp_bytes(about))

    # Icon 128: the program; icons 134 and 135: the finder at rest and while searching.
    def program_icon(size):
        c = Canvas(size, size, simple_palette(), RED)
        mouse(c, size / 2, size / 2, size * 0.55, WHITE, NAVY)
        c.rect(int(size * 0.5), int(size * 0.3), int(size * 0.5) + max(1, size // 16), int(size * 0.55), ORANGE)
        return c
    write('program.ico', icon_file([program_icon(32), program_icon(16)], RED))

    def finder_icon(searching):
        c = Canvas(32, 32, simple_palette(), RED)
        c.frame(1, 1, 31, 31, GREY)
        if not searching:
            c.ellipse(15.5, 15.5, 9, 9, NAVY)
            c.ellipse(15.5, 15.5, 7, 7, WHITE)
            c.rect(4, 15, 28, 17, NAVY)
            c.rect(15, 4, 17, 28, NAVY)
        return c
    write('finder.ico', icon_file([finder_icon(False)], RED))
    write('finder_empty.ico', icon_file([finder_icon(True)], RED))

    # Cursor 136: the finder's cross-hair; cursor 106: the hand over links.
    cross = Canvas(32, 32, simple_palette(), RED)
    cross.ellipse(15.5, 15.5, 9, 9, BLACK)
    cross.ellipse(15.5, 15.5, 7, 7, RED)
    cross.rect(2, 15, 30, 17, BLACK)
    cross.rect(15, 2, 17, 30, BLACK)
    write('finder.cur', icon_file([cross], RED, cursor_hotspot=(16, 16)))
    hand = Canvas(32, 32, simple_palette(), RED)
    hand.rect(10, 2, 14, 18, BLACK)
    hand.rect(11, 3, 13, 18, WHITE)
    hand.rect(8, 14, 24, 28, BLACK)
    hand.rect(9, 15, 23, 27, WHITE)
    for k in range(3):
        hand.rect(14 + k * 3, 15, 15 + k * 3, 21, BLACK)
    write('hand.cur', icon_file([hand], RED, cursor_hotspot=(11, 2)))


if __name__ == '__main__':
    main()
