#!/usr/bin/python3
"""Measures how Chromium (Skia over FreeType) draws small text, so that glyph patterns can follow it.

Run from the repository after a native build (it builds ft_glyph_mask if missing):
    /usr/bin/python3 tools/skia_probe/measure.py [--fonts "Liberation Sans,DejaVu Sans"] [--sizes 11-15]
Needs /usr/bin/chromium (headless) and Pillow; the whole run takes about two minutes. Pages and
screenshots go to a temporary folder, which goes when the run ends.

For each face and pixel size it prints
  phases     the lone glyphs "l", "o", "n" at left = X + k/64 for k = 0..127: how many distinct masks
             (modulo whole-pixel moves) and at which k the mask changes;
  vertical   the same with top = Y + k/64: distinct masks and where the glyph jumps a whole pixel;
  hinting    for each k, which FreeType phase (1/64 px) and load flags (HINTINGS) give Chromium's
             mask, and the residual: the largest difference in levels between Chromium's darkness
             and Skia's preblend table applied to FreeType's coverage;
  model      each load flag at the phase floor((64x + 8) / 16) / 4: the residual over all steps;
  edges      straight, diagonal and curved glyphs against FreeType light hinting rasterised three
             ways (ft_glyph_mask's RASTER): FreeType's exact coverage, "rows4" (four scanlines
             sampled a pixel row) and "snap4" (curves flattened as Skia flattens them, line ends
             snapped to quarter pixels vertically, exact area: Skia's analytic rasteriser);
  words      whether words are the lone glyphs at the phases of the accumulated unhinted advances
             (with kerning), quantised as the phases are;
  advances   layout widths measured by the page itself: fractional advances, kerning on and off;
and for the whole run
  blend      FreeType coverage -> drawn value in black on white, white on black and a colour pair,
             beside the linear blend and Skia's gamma 1.2 / contrast 0.2 mask preblend.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROBE = os.path.join(ROOT, "build", "native", "tools", "skia_probe", "ft_glyph_mask")
FACE_FILES = {
    "Liberation Sans": "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "DejaVu Sans": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
}
PAIRS = {  # name: (text, background)
    "black/white": ((0, 0, 0), (255, 255, 255)),
    "white/black": ((255, 255, 255), (0, 0, 0)),
    "red/cream": ((200, 40, 40), (235, 230, 170)),
}
GLYPHS = "lon"
# Glyphs by the edges they have: where Chromium's rasteriser and FreeType's may part.
EDGE_CLASSES = {"straight": "lHTEL", "diagonal": "vxVAk", "curved": "oceCS"}
WORD_LETTERS = "lonima"
WORDS = ["million", "nominal", "moon"]
CELL = 40      # one lone glyph a cell; its origin sits at (+8, +8) of the cell
WORD_CELL = 120
STEPS = 128    # 1/64 px steps over two pixels
# FreeType load flags, with "/rows4" or "/snap4" for another rasteriser over the same hinted
# outline (see ft_glyph_mask's RASTER); MODEL is the one that explains Chromium's masks best.
HINTINGS = ["none", "light", "normal", "light-auto", "normal-auto", "none/rows4", "light/rows4", "normal/rows4",
            "none/snap4", "light/snap4", "normal/snap4"]
MODEL = "light/snap4"


def run(command, **kwargs):
    done = subprocess.run(command, capture_output=True, text=True, **kwargs)
    if done.returncode != 0:
        sys.exit(f"measure.py: {' '.join(command[:2])} failed:\n{done.stdout}{done.stderr}")
    return done.stdout


def ensure_probe():
    if not os.path.exists(PROBE):
        run(["cmake", "--build", "--preset", "native", "--target", "ft_glyph_mask"], cwd=ROOT)


def css(rgb):
    return "rgb(%d,%d,%d)" % rgb


def page(cells, face, size, pair, extra_style="", script=""):
    """A page of absolutely positioned runs: cells are (left, top, text) in CSS pixels."""
    text, back = pair
    divs = "".join(
        f"<div style=\"position:absolute;left:{x!r}px;top:{y!r}px\">{t}</div>" for x, y, t in cells)
    return (f"<html><head><style>html,body{{margin:0;background:{css(back)}}}"
            f"div{{font-family:'{face}';font-size:{size}px;color:{css(text)};white-space:pre;"
            f"line-height:normal;{extra_style}}}</style></head><body>{divs}{script}</body></html>")


class Browser:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    def _write(self, html):
        self.count += 1
        path = os.path.join(self.folder, f"page{self.count}.html")
        with open(path, "w") as out:
            out.write(html)
        return path

    def screenshot(self, html, width, height):
        path = self._write(html)
        shot = path[:-5] + ".png"
        run(["chromium", "--headless", "--no-sandbox", "--hide-scrollbars", "--force-device-scale-factor=1",
             f"--window-size={width},{height}", f"--screenshot={shot}", "file://" + path])
        return Image.open(shot).convert("RGB")

    def dump(self, html):
        path = self._write(html)
        return run(["chromium", "--headless", "--no-sandbox", "--dump-dom", "file://" + path])


def cut(image, x0, y0, w, h):
    """The cell as {(dx, dy): colour} for pixels that are not background, background is (0,0)'s."""
    px = image.load()
    back = px[x0, y0]
    out = {}
    for y in range(y0, y0 + h):
        for x in range(x0, x0 + w):
            if px[x, y] != back:
                out[(x - x0, y - y0)] = px[x, y]
    return out


def darkness(colour, pair):
    """How far a pixel moved from the background towards the text, 0..255, on the channel with
    the largest span."""
    text, back = pair
    c = max(range(3), key=lambda i: abs(text[i] - back[i]))
    return round((colour[c] - back[c]) * 255 / (text[c] - back[c]))


def normalised(mask):
    """The mask moved to its ink's top-left corner, and that corner: masks equal up to a
    whole-pixel move share the first."""
    if not mask:
        return (), (0, 0)
    x0 = min(x for x, _ in mask)
    y0 = min(y for _, y in mask)
    return tuple(sorted(((x - x0, y - y0), v) for (x, y), v in mask.items())), (x0, y0)


def changes(keys):
    return [k for k in range(1, len(keys)) if keys[k] != keys[k - 1]]


# FreeType masks through the probe, cached by (face, size, hinting, dx, dy).
_ft_cache = {}


def ft_masks(face, size, hinting, dx, dy, text):
    key = (face, size, hinting, dx, dy, text)
    if key not in _ft_cache:
        flags, _, raster = hinting.partition("/")
        out = run([PROBE, FACE_FILES[face], str(size), flags, str(dx), str(dy), text, raster or "exact"])
        glyphs, kern, lines = {}, {}, out.splitlines()
        i = 0
        while i < len(lines):
            fields = lines[i].split()
            if fields[0] == "kern":
                kern[(chr(int(fields[1])), chr(int(fields[2])))] = int(fields[3].split("=")[1]) / 64
                i += 1
                continue
            info = dict(f.split("=") for f in fields[2:])
            info = {k: int(v) for k, v in info.items()}
            rows = [list(map(int, lines[i + 1 + r].split())) for r in range(info["rows"])]
            cover = {(info["left"] + x, -info["top"] + y): v
                     for y, row in enumerate(rows) for x, v in enumerate(row) if v}
            glyphs[chr(int(fields[1]))] = {"cover": cover, "linear": info["linear"] / 65536,
                                            "advance": info["advance"] / 64}
            i += 1 + info["rows"]
        _ft_cache[key] = (glyphs, kern)
    return _ft_cache[key]


def skia_table(text_rgb, contrast=0.2, gamma=1.2):
    """Skia's A8 mask preblend (SkMaskGamma): coverage -> blend factor for a text colour whose
    luminance is quantised to 3 bits; the background is guessed as the luminance's inverse."""
    r, g, b = (c / 255 for c in text_rgb)
    lum = (0.2126 * r ** gamma + 0.7152 * g ** gamma + 0.0722 * b ** gamma) ** (1 / gamma)
    level = int(lum * 255) >> 5
    src = ((level << 5) | (level << 2) | (level >> 1)) / 255  # 3 bits widened to 8
    dst = 1 - src
    lin_src, lin_dst = src ** gamma, dst ** gamma
    adjusted = contrast * lin_dst
    table = []
    for i in range(256):
        a = i / 255
        a = a + (1 - a) * adjusted * a
        if abs(src - dst) < 1 / 256:
            table.append(round(255 * a))
            continue
        out = (lin_src * a + (1 - a) * lin_dst) ** (1 / gamma)
        table.append(round(255 * (out - dst) / (src - dst)))
    return table


def match(chromium, cover, table, shifts):
    """The best whole-pixel placement of FreeType's coverage over Chromium's darkness mask:
    (largest level difference, pixels off by more than 2 levels, shift)."""
    best = None
    for sx, sy in shifts:
        placed = {(x + sx, y + sy): v for (x, y), v in cover.items()}
        worst, off = 0, 0
        for p in set(placed) | set(chromium):
            d = abs(chromium.get(p, 0) - table[placed.get(p, 0)])
            worst = max(worst, d)
            off += d > 2
        if best is None or (worst, off) < best[:2]:
            best = (worst, off, (sx, sy))
    return best


def measure_cells(browser, face, size, pair, specs):
    """Screenshots lone glyphs, one a cell: specs are (key, glyph, dx, dy) with the offsets of the
    origin in 1/64 px; returns {key: cut cell}."""
    cols = 32
    cells, where = [], {}
    for n, (key, glyph, dx, dy) in enumerate(specs):
        cx, cy = (n % cols) * CELL, (n // cols) * CELL
        cells.append((cx + 8 + dx / 64, cy + 8 + dy / 64, glyph))
        where[key] = (cx, cy)
    rows = (len(cells) + cols - 1) // cols
    image = browser.screenshot(page(cells, face, size, pair), cols * CELL, rows * CELL)
    return {key: cut(image, cx, cy, CELL, CELL) for key, (cx, cy) in where.items()}


def measure_lone(browser, face, size, pair):
    specs = [((g, k, "h"), g, k, 0) for g in GLYPHS for k in range(STEPS)]
    specs += [((g, k, "v"), g, 0, k) for g in GLYPHS[:2] for k in range(STEPS)]
    return measure_cells(browser, face, size, pair, specs)


def measure_words(browser, face, size, pair):
    cells, where = [], {}
    for w, word in enumerate(WORDS):
        for k in range(0, 64, 4):
            n = len(cells)
            cx, cy = (n % 8) * WORD_CELL, (n // 8) * CELL
            cells.append((cx + 8 + k / 64, cy + 8, word))
            where[(word, k)] = (cx, cy)
    rows = (len(cells) + 7) // 8
    image = browser.screenshot(page(cells, face, size, pair), 8 * WORD_CELL, rows * CELL)
    return {key: cut(image, cx, cy, WORD_CELL, CELL) for key, (cx, cy) in where.items()}


def measure_advances(browser, face, size):
    spans = {"AV": "AV", "AV_nokern": "AV", "A": "A", "V": "V", "l20": "l" * 20, "To": "To", "T": "T", "o": "o"}
    html = (f"<html><body>" + "".join(
        f"<span id='{k}' style=\"font-family:'{face}';font-size:{size}px;white-space:pre;"
        f"{'font-kerning:none' if 'nokern' in k else ''}\">{t}</span><br>" for k, t in spans.items()) +
        "<script>let o=[];for(const s of document.querySelectorAll('span'))"
        "o.push(s.id+'='+s.getBoundingClientRect().width);"
        "document.body.setAttribute('data-m',o.join(' '));</script></body></html>")
    found = re.search(r'data-m="([^"]*)"', browser.dump(html))
    if not found:
        sys.exit("measure.py: the advances page reported nothing")
    return {k: float(v) for k, v in (f.split("=") for f in found.group(1).split())}


def chromium_dark(mask, pair):
    return {p: darkness(c, pair) for p, c in mask.items()}


def best_ft(face, size, glyph, k, dark, table, phases):
    """The FreeType load flags and phase that explain Chromium's mask at k/64 best."""
    whole = k // 64
    shifts = [(8 + whole + dx, 8 + dy) for dx in (-1, 0, 1) for dy in range(6, 20)]
    best = None
    for hinting in HINTINGS:
        for q in phases:
            cover = ft_masks(face, size, hinting, q, 0, GLYPHS)[0][glyph]["cover"]
            worst, off, shift = match(dark, cover, table, shifts)
            if best is None or (worst, off) < best[:2]:
                best = (worst, off, hinting, q, shift)
    return best


def report_size(browser, face, size, blend_samples):
    pair = PAIRS["black/white"]
    lone = measure_lone(browser, face, size, pair)
    print(f"\n== {face} {size}px")
    for g in GLYPHS:
        keys = [normalised(lone[(g, k, "h")])[0] for k in range(STEPS)]
        distinct = len(set(keys))
        print(f"phases   '{g}': {distinct} distinct masks over 2 px; changes at k/64 = {changes(keys)}")
    for g in GLYPHS[:2]:
        norm = [normalised(lone[(g, k, "v")]) for k in range(STEPS)]
        keys = [n[0] for n in norm]
        jumps = changes([n[1][1] for n in norm])
        print(f"vertical '{g}': {len(set(keys))} distinct masks; mask changes at {changes(keys)}; "
              f"whole-pixel jumps at k/64 = {jumps}")
    # Which FreeType rendering explains each horizontal step: every 64th first, then the best
    # phase's load flags at each quarter.
    table = skia_table(pair[0])
    summary = {}
    for g in GLYPHS:
        picks = []
        for k in range(0, 64, 4):
            dark = chromium_dark(lone[(g, k, "h")], pair)
            worst, off, hinting, q, shift = best_ft(face, size, g, k, dark, table, range(0, 64, 4))
            picks.append((k, q, hinting, worst))
        summary[g] = picks
        print(f"hinting  '{g}': k->(FreeType phase, flags, max diff) " +
              " ".join(f"{k}->({q},{h},{w})" for k, q, h, w in picks))
    # Residual of each load flag at the quantised phase round((k+8)/16)*16 (mod 64).
    for hinting in HINTINGS:
        worst_all, off_all = 0, 0
        for g in GLYPHS:
            for k in range(0, STEPS, 2):
                q = ((k + 8) // 16 * 16) % 64
                whole = (k + 8) // 64
                dark = chromium_dark(lone[(g, k, "h")], pair)
                cover = ft_masks(face, size, hinting, q, 0, GLYPHS)[0][g]["cover"]
                shifts = [(8 + whole, 8 + dy) for dy in range(6, 20)]
                worst, off, _ = match(dark, cover, table, shifts)
                worst_all, off_all = max(worst_all, worst), off_all + off
        print(f"model    flags {hinting:12}: phase = floor((x*64+8)/16)/4: max diff {worst_all} levels, "
              f"{off_all} pixels off by >2 over {len(GLYPHS)} glyphs x 64 steps")
    # Rasterisers by kind of edge, at the four phases, light hinting; the straight glyphs give
    # the blend samples.
    for name, pr in PAIRS.items():
        specs = [((g, k), g, k, 0) for glyphs in EDGE_CLASSES.values() for g in glyphs for k in (0, 16, 32, 48)]
        cells = measure_cells(browser, face, size, pr, specs)
        for raster in ("light", "light/rows4", "light/snap4"):
            by_class = []
            for kind, glyphs in EDGE_CLASSES.items():
                worst_all, off_all, total = 0, 0, 0
                for g in glyphs:
                    for k in (0, 16, 32, 48):
                        cover = ft_masks(face, size, raster, k, 0, glyphs)[0][g]["cover"]
                        dark = chromium_dark(cells[(g, k)], pr)
                        worst, off, (sx, sy) = match(dark, cover, skia_table(pr[0]),
                                                     [(8 + dx, 8 + dy) for dx in (-1, 0, 1) for dy in range(6, 20)])
                        worst_all, off_all, total = max(worst_all, worst), off_all + off, total + len(cover)
                        if raster != MODEL or kind != "straight":
                            continue
                        for (x, y), v in cover.items():
                            colour = cells[(g, k)].get((x + sx, y + sy), pr[1])
                            blend_samples.setdefault(name, {}).setdefault(v, set()).add(colour)
                by_class.append(f"{kind} '{glyphs}' max {worst_all}, {off_all}/{total} px off by >2")
            print(f"edges    {name}, {raster}, Skia table: " + "; ".join(by_class))
    # Words against the lone glyphs at the accumulated phases.
    words = measure_words(browser, face, size, pair)
    glyphs, kern = ft_masks(face, size, "light", 0, 0, WORD_LETTERS)
    for model in ("fractional+kern", "fractional", "whole-pixel"):
        worst_all = 0
        for word in WORDS:
            for k in range(0, 64, 4):
                pen = 8 + k / 64
                composite = {}
                for i, ch in enumerate(word):
                    if model == "whole-pixel":
                        x = round(pen)
                    else:
                        x = pen
                    q64 = int((x * 64 + 8) // 16 * 16)
                    whole, q = divmod(q64, 64)
                    cover = ft_masks(face, size, MODEL, q, 0, WORD_LETTERS)[0][ch]["cover"]
                    for (gx, gy), v in cover.items():
                        p = (gx + whole, gy)
                        a = composite.get(p, 0) / 255
                        b = table[v] / 255
                        composite[p] = round(255 * (1 - (1 - a) * (1 - b)))
                    step = glyphs[ch]["linear"]
                    if model == "fractional+kern" and i + 1 < len(word):
                        step += kern.get((ch, word[i + 1]), 0)
                    pen = (pen + step) if model != "whole-pixel" else pen + glyphs[ch]["advance"]
                dark = chromium_dark(words[(word, k)], pair)
                worst, _, _ = match(dark, composite, list(range(256)), [(0, 8 + dy) for dy in range(6, 20)])
                worst_all = max(worst_all, worst)
        print(f"words    model {model:16}: max diff {worst_all} levels against {WORDS} at 16 phases")
    adv = measure_advances(browser, face, size)
    lin = ft_masks(face, size, "light", 0, 0, "AVlTo")
    g, kn = lin
    print(f"advances 20 x 'l' = {adv['l20']:.4f} px (FreeType unhinted {20 * g['l']['linear']:.4f}, "
          f"hinted {20 * g['l']['advance']:.0f}); 'AV' = {adv['AV']:.4f}, without kerning "
          f"{adv['AV_nokern']:.4f}, 'A'+'V' = {adv['A'] + adv['V']:.4f}; FreeType kern AV "
          f"{kn.get(('A', 'V'), 0):.4f}; 'To' {adv['To']:.4f} vs 'T'+'o' {adv['T'] + adv['o']:.4f}")


def report_blend(samples):
    print(f"\n== blend: FreeType {MODEL} coverage -> Chromium's value (straight-edged glyphs, all faces and sizes)")
    for name, table in samples.items():
        text, back = PAIRS[name]
        skia = skia_table(text)
        worst_lin, worst_skia, ambiguous, n = 0, 0, 0, 0
        rows = []
        for v in sorted(table):
            colours = table[v]
            ambiguous += len(colours) > 1
            for colour in colours:
                n += 1
                lin = [back[c] + (text[c] - back[c]) * v / 255 for c in range(3)]
                sk = [back[c] + (text[c] - back[c]) * skia[v] / 255 for c in range(3)]
                worst_lin = max(worst_lin, max(abs(colour[c] - lin[c]) for c in range(3)))
                worst_skia = max(worst_skia, max(abs(colour[c] - sk[c]) for c in range(3)))
            if v in (16, 32, 64, 96, 128, 160, 192, 224, 255) or v % 32 == 0:
                rows.append(f"{v}->{'/'.join(str(c[max(range(3), key=lambda i: abs(text[i] - back[i]))]) for c in sorted(colours))}")
        print(f"{name}: {len(table)} coverages seen, {ambiguous} drawn with more than one colour; "
              f"max channel error: linear {worst_lin:.1f}, Skia preblend {worst_skia:.1f}")
        print("   drawn (the widest channel): " + "  ".join(rows[:12]))
        print("   Skia table: " + " ".join(f"{v}->{skia[v]}" for v in (16, 32, 64, 96, 128, 160, 192, 224, 255)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts", default="Liberation Sans,DejaVu Sans")
    parser.add_argument("--sizes", default="11-15")
    args = parser.parse_args()
    faces = [f.strip() for f in args.fonts.split(",")]
    for f in faces:
        if f not in FACE_FILES:
            sys.exit(f"measure.py: no face file known for {f!r} (known: {', '.join(FACE_FILES)})")
    low, _, high = args.sizes.partition("-")
    if not (low.isdigit() and (not high or high.isdigit())):
        sys.exit(f"measure.py: --sizes is N or N-M, not {args.sizes!r}")
    sizes = range(int(low), int(high or low) + 1)
    ensure_probe()
    samples = {}
    with tempfile.TemporaryDirectory(prefix="skia_probe.") as folder:
        browser = Browser(folder)
        for face in faces:
            for size in sizes:
                report_size(browser, face, size, samples)
    report_blend(samples)


if __name__ == "__main__":
    main()
