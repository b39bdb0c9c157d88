"""Lines of smoothed text as Pillow draws them for the corpus generators: FreeType's default
antialiasing and hinting (Pillow's font mode "L"), the basic layout (no kerning, no ligatures)
unless the caller asks for raqm's shaping (kerning and the face's ligatures).
"""
from PIL import Image, ImageDraw, ImageFont


def draw_lines(font_file, ppem, lines, colour, background, margin, layout=ImageFont.Layout.BASIC):
    """The lines one under the other at the font's own line spacing (ascent + descent), with
    margin pixels of background around them and 2 more at the right of the longest line."""
    f = ImageFont.truetype(font_file, ppem, layout_engine=layout)
    ascent, descent = f.getmetrics()
    width = max(int(f.getlength(line)) for line in lines) + 2
    image = Image.new("RGB", (width + 2 * margin, len(lines) * (ascent + descent) + 2 * margin), background)
    draw = ImageDraw.Draw(image)
    for i, line in enumerate(lines):
        draw.text((margin, margin + i * (ascent + descent)), line, font=f, fill=colour)
    return image
