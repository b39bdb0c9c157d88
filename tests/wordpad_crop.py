#!/usr/bin/python3
"""Cuts a picture out of a screenshot of Wine's WordPad (tests/wordpad-photo.sh takes them; the
window stands at the screen's top-left).

Usage: wordpad_crop.py SCREEN OUT text|touching|window|document
  text      the ink of the document area and a margin of white around it; rows at the top
            whose ink is one column wide at most, at the text's first column (the caret on a
            first paragraph of one point), are left out, a caret beside the text is kept
  touching  the text with the blank rows between its lines cut out, so that the lowest ink
            row of each line stands on the highest of the next (Wine's WordPad ignores the
            line spacing of a document: this is the page of a program that sets no leading)
  window  the window below its menu bar and format bar: the tool bar, the ruler and the
          empty document area under it
  document  the whole document area below the rows of the caret on a first paragraph of one
            point (bench/wordpad-drawn.sh), written without PNG optimisation as that bench
            always wrote its pictures
"""
import sys

from PIL import Image

MARGIN = 4
WHITE = (255, 255, 255)
RULE = (166, 166, 166)


def document_area(px, width, height):
    """The white rows and columns of the document: the longest run of white in a column of the
    document's left margin, and the white columns on its first row."""
    column = 10
    best, start = (0, 0), None
    for y in range(height):
        if px[column, y] == WHITE:
            start = y if start is None else start
            if y - start > best[1] - best[0]:
                best = (start, y)
        else:
            start = None
    top, bottom = best
    left = column
    while left > 0 and px[left - 1, top] == WHITE:
        left -= 1
    right = column
    while right + 1 < width and px[right + 1, top] == WHITE:
        right += 1
    return left, top, right, bottom


def ink_rows(px, left, right, y):
    return [x for x in range(left, right + 1) if px[x, y] != WHITE]


def cut_text(shot):
    px = shot.load()
    left, top, right, bottom = document_area(px, *shot.size)
    rows = [(y, ink_rows(px, left, right, y)) for y in range(top, bottom)]
    # The caret on the first paragraph stands at the text's first column, or a pixel before it
    # (a raster face or a scaled desktop puts that column further in than the other faces do).
    text_left = min((xs[0] for _, xs in rows if len(xs) > 1), default=left)
    # Its pixels within the margin above the text are painted white.
    shot = shot.copy()
    px = shot.load()
    while rows and len(rows[0][1]) <= 1 and (not rows[0][1] or rows[0][1][0] <= text_left + 1):
        y, xs = rows.pop(0)
        for x in xs:
            px[x, y] = WHITE
    inked = [(y, xs) for y, xs in rows if xs]
    if not inked:
        sys.exit("wordpad_crop.py: no text in the document area")
    y0, y1 = inked[0][0], inked[-1][0]
    x0 = min(min(xs) for _, xs in inked)
    x1 = max(max(xs) for _, xs in inked)
    return shot.crop((max(left, x0 - MARGIN), max(top, y0 - MARGIN), min(right + 1, x1 + 1 + MARGIN),
                      min(bottom, y1 + 1 + MARGIN)))


def close_up(picture):
    """The picture without the blank rows between its first and last row of ink."""
    px = picture.load()
    inked = [y for y in range(picture.height) if any(px[x, y] != WHITE for x in range(picture.width))]
    keep = [y for y in range(picture.height) if y < inked[0] or y > inked[-1] or y in inked]
    out = Image.new("RGB", (picture.width, len(keep)), WHITE)
    for i, y in enumerate(keep):
        out.paste(picture.crop((0, y, picture.width, y + 1)), (0, i))
    return out


def cut_window(shot):
    px = shot.load()
    left, top, right, bottom = document_area(px, *shot.size)
    # The grey rules across the window above the document: below the menu bar, below the tool
    # bar, atop the ruler (the format bar between the last two holds the font name and size,
    # which are text).
    rules = [y for y in range(top) if px[300, y] == RULE]
    if len(rules) < 3:
        sys.exit("wordpad_crop.py: no tool bar and ruler found above the document area")
    toolbar = shot.crop((left, rules[0] + 1, right + 1, rules[1]))
    page = shot.crop((left, rules[2], right + 1, top + 40))
    out = Image.new("RGB", (right + 1 - left, toolbar.height + page.height), WHITE)
    out.paste(toolbar, (0, 0))
    out.paste(page, (0, toolbar.height))
    return out


def cut_document(shot):
    px = shot.load()
    left, top, right, bottom = document_area(px, *shot.size)
    # The first row whose ink spans more than a caret's two columns is text; the inked rows
    # above it are the caret's.
    first_text = top
    while first_text <= bottom:
        ink = ink_rows(px, left, right, first_text)
        if ink and max(ink) - min(ink) > 1:
            break
        first_text += 1
    caret_rows = [y for y in range(top, first_text) if ink_rows(px, left, right, y)]
    cut_top = max(caret_rows) + 1 if caret_rows else top
    return shot.crop((left, cut_top, right + 1, bottom))


def main():
    shot = Image.open(sys.argv[1]).convert("RGB")
    mode = sys.argv[3]
    if mode == "window":
        picture = cut_window(shot)
    elif mode == "touching":
        picture = close_up(cut_text(shot))
    elif mode == "document":
        picture = cut_document(shot)
    else:
        picture = cut_text(shot)
    picture.save(sys.argv[2], optimize=mode != "document")


if __name__ == "__main__":
    main()
