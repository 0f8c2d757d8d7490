#!/usr/bin/python3
"""Draws the logo and the icons into this folder: logo.png, plivex.ico, icon-<n>.png.

Everything is drawn from rectangles and polygons (no fonts, no randomness), so every machine
writes the same bytes. Run it after changing a drawing and commit what it writes.
"""

import os
import struct

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
ICON_SIZES = (16, 32, 48, 96)

# Shapes are drawn this many times larger and averaged down, which smooths slanted edges
# while edges on whole pixels stay sharp.
ICON_SUPERSAMPLE = 8
LOGO_SUPERSAMPLE = 8

ARROW = (12, 44, 124)
FRAME = (24, 78, 170)
TITLE_TOP = (92, 150, 236)
TITLE_BOTTOM = (34, 98, 206)
BODY_TOP = (206, 226, 251)
BODY_BOTTOM = (232, 242, 254)
BODY_LINE = (170, 200, 240)
BUTTON = (226, 238, 253)

LOGO_OUTLINE = (16, 60, 150)
LOGO_SHADOW = (120, 170, 232)
LOGO_FILL_TOP = (255, 255, 255)
LOGO_FILL_BOTTOM = (214, 230, 250)

# Icon layout on a 96-unit square: the upper-right window, the lower-left window and the arrow
# that rises from the lower window and turns right into the upper one.
UPPER_WINDOW = (46, 4, 96, 50)
LOWER_WINDOW = (0, 54, 50, 96)
ARROW_X = 14  # centre of the rising shaft
ARROW_Y = 20  # centre of the part that runs right

# Stroke sizes chosen per size in whole pixels so that 16 px stays crisp.
# frame: window frame width; title: title bar height below the frame; shaft: arrow width;
# head: half the arrow head's height; head_len: arrow head's length; gap: space between the
# arrow and the windows; detail: 1 for title buttons, text lines, a curved arrow and a smooth
# head (0 keeps every edge on whole pixels).
ICON_STROKES = {
    16: dict(frame=1, title=2, shaft=2, head=3, head_len=3, gap=0, detail=0),
    32: dict(frame=1, title=4, shaft=4, head=5, head_len=5, gap=1, detail=0),
    48: dict(frame=2, title=5, shaft=6, head=7, head_len=7, gap=1, detail=1),
    96: dict(frame=3, title=11, shaft=10, head=13, head_len=13, gap=2, detail=1),
}


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def vertical_gradient(draw, box, top, bottom, scale):
    """Fills box (pixel units) with a gradient that changes once per output pixel row."""
    x0, y0, x1, y1 = box
    rows = y1 - y0
    for row in range(rows):
        t = row / (rows - 1) if rows > 1 else 0.0
        draw.rectangle(
            [x0 * scale, (y0 + row) * scale, x1 * scale - 1, (y0 + row + 1) * scale - 1],
            fill=mix(top, bottom, t) + (255,),
        )


def px(value, size):
    """A layout unit (of 96) in whole pixels of an icon of this size."""
    return int(round(value * size / 96))


def draw_window(draw, box, strokes, scale):
    x0, y0, x1, y1 = box
    f = strokes["frame"]
    t = strokes["title"]
    s = scale
    draw.rectangle([x0 * s, y0 * s, x1 * s - 1, y1 * s - 1], fill=FRAME + (255,))
    vertical_gradient(draw, (x0 + f, y0 + f, x1 - f, y0 + f + t), TITLE_TOP, TITLE_BOTTOM, s)
    body = (x0 + f, y0 + f + t, x1 - f, y1 - f)
    vertical_gradient(draw, body, BODY_TOP, BODY_BOTTOM, s)
    if not strokes["detail"]:
        return
    # Three small caption buttons at the right of the title bar.
    side = max(2, t - 2 * max(1, t // 4))
    top = y0 + f + (t - side) // 2
    right = x1 - f - max(1, t // 4)
    for i in range(3 if t >= 8 else 1):
        bx1 = right - i * (side + max(1, side // 2))
        draw.rectangle([(bx1 - side) * s, top * s, bx1 * s - 1, (top + side) * s - 1],
                       fill=BUTTON + (255,))
    # A few lines of "text" in the body.
    line = max(1, t // 5)
    step = line * 3
    inset = max(2, (x1 - x0) // 8)
    y = body[1] + step - line
    n = 0
    while y + line <= body[3] - step // 2:
        right_end = body[2] - inset - (0 if n % 3 != 2 else (body[2] - body[0]) // 3)
        draw.rectangle([(body[0] + inset) * s, y * s, right_end * s - 1, (y + line) * s - 1],
                       fill=BODY_LINE + (255,))
        y += step
        n += 1


def draw_arrow(mask, size, strokes, upper, lower, scale):
    """Draws the arrow into an L mask of the supersampled icon."""
    s = scale
    draw = ImageDraw.Draw(mask)
    a = strokes["shaft"]
    gap = strokes["gap"]
    left = px(ARROW_X, size) - a // 2
    top = px(ARROW_Y, size) - a // 2
    bottom = lower[1] - gap
    tip = upper[0] - gap
    base = tip - strokes["head_len"]
    # Where there is room the shaft turns in a curve; at small sizes a square corner stays sharp.
    r = a if strokes["detail"] else 0
    draw.rectangle([left * s, (top + r) * s, (left + a) * s - 1, bottom * s - 1], fill=255)
    draw.rectangle([(left + r) * s, top * s, base * s - 1, (top + a) * s - 1], fill=255)
    if r:
        cx, cy = (left + r) * s, (top + r) * s
        draw.pieslice([cx - r * s, cy - r * s, cx + r * s - 1, cy + r * s - 1], 180, 270, fill=255)
    h = strokes["head"]
    mid = top + a / 2
    if strokes["detail"]:
        draw.polygon([(base * s, (mid - h) * s), (tip * s, mid * s), (base * s, (mid + h) * s)],
                     fill=255)
        return
    # Small sizes get a head of whole pixels in steps, which reads better than a blurred edge.
    length = tip - base
    for i in range(length):
        half = h - i * h / length
        draw.rectangle([(base + i) * s, round((mid - half) * s), (base + i + 1) * s - 1,
                        round((mid + half) * s) - 1], fill=255)


def draw_icon(size):
    """The icon at one size, RGBA, drawn for that size."""
    strokes = ICON_STROKES[size]
    s = ICON_SUPERSAMPLE
    big = Image.new("RGBA", (size * s, size * s), (0, 0, 0, 0))
    draw = ImageDraw.Draw(big)
    upper = tuple(px(v, size) for v in UPPER_WINDOW)
    lower = tuple(px(v, size) for v in LOWER_WINDOW)
    draw_window(draw, upper, strokes, s)
    draw_window(draw, lower, strokes, s)
    arrow = Image.new("L", big.size, 0)
    draw_arrow(arrow, size, strokes, upper, lower, s)
    big.paste(ARROW + (255,), (0, 0), arrow)
    # Averaging premultiplied colour keeps the edges of shapes from darkening towards the
    # transparent ground.
    return big.convert("RGBa").reduce(s).convert("RGBA")


def ico_image(rgba):
    """One icon image: BITMAPINFOHEADER, 256-colour palette, XOR pixels, 1-bit AND mask."""
    size = rgba.width
    # A pixel at least half covered is drawn opaque in its own colour; the rest is transparent
    # and must be black in the XOR image so that it leaves the screen unchanged.
    opaque = [a >= 128 for a in rgba.getchannel("A").getdata()]
    colours = [c[:3] if o else (0, 0, 0) for c, o in zip(rgba.getdata(), opaque)]
    palette = [(0, 0, 0)]
    for c in sorted(set(colours)):
        if c not in palette:
            palette.append(c)
    if len(palette) > 256:
        # More colours than a palette holds: reduce them, without dithering, and keep black first.
        rgb = Image.new("RGB", rgba.size)
        rgb.putdata(colours)
        reduced = rgb.quantize(255, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
        flat = reduced.getpalette()[: 3 * 255]
        table = [tuple(flat[i:i + 3]) for i in range(0, len(flat), 3)]
        colours = [table[i] for i in reduced.getdata()]
        colours = [(0, 0, 0) if not o else c for c, o in zip(colours, opaque)]
        palette = [(0, 0, 0)] + [c for c in sorted(set(colours)) if c != (0, 0, 0)]
    index = {c: i for i, c in enumerate(palette)}
    palette += [(0, 0, 0)] * (256 - len(palette))

    xor_rows = []
    and_rows = []
    mask_stride = ((size + 31) // 32) * 4
    for y in range(size - 1, -1, -1):  # DIB rows run bottom-up
        row = colours[y * size:(y + 1) * size]
        xor_rows.append(bytes(index[c] for c in row) + b"\0" * ((-size) % 4))
        bits = bytearray(mask_stride)
        for x in range(size):
            if not opaque[y * size + x]:
                bits[x // 8] |= 0x80 >> (x % 8)
        and_rows.append(bytes(bits))
    pixels = b"".join(xor_rows)
    mask = b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 8, 0, len(pixels) + len(mask),
                         0, 0, 256, 0)
    quads = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + quads + pixels + mask


def write_ico(path, images):
    entries = []
    blobs = []
    offset = 6 + 16 * len(images)
    for rgba in images:
        blob = ico_image(rgba)
        size = rgba.width
        # Width and height 0 stand for 256; colour count 0 means 256 colours or more.
        entries.append(struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 8, len(blob),
                                   offset))
        blobs.append(blob)
        offset += len(blob)
    with open(path, "wb") as out:
        out.write(struct.pack("<HHH", 0, 1, len(images)))
        out.write(b"".join(entries))
        out.write(b"".join(blobs))


# Capitals on a grid of logo pixels: cap height 24, stroke 6. Each letter is a list of
# rectangles (x0, y0, x1, y1) and polygons [(x, y), ...], relative to its top-left corner.
CAP = 24
STEM = 6


def letter_p(w):
    bowl = 14
    return [("rect", (0, 0, STEM, CAP)),
            ("rounded", (0, 0, w, bowl), 6, (STEM, STEM - 1, w - STEM, bowl - STEM + 1), 2)]


def letter_l(w):
    return [("rect", (0, 0, STEM, CAP)), ("rect", (0, CAP - STEM + 1, w, CAP))]


def letter_i(w):
    return [("rect", (0, 0, w, CAP))]


def letter_v(w):
    half = w / 2
    arm = w * 0.3  # width of an arm along the top edge
    foot = w * 0.19  # half width of the bottom point
    notch = CAP - 8.5  # height of the inner point between the arms
    return [("poly", [(0, 0), (arm, 0), (half, notch), (w - arm, 0), (w, 0), (half + foot, CAP),
                      (half - foot, CAP)])]


def letter_e(w):
    return [("rect", (0, 0, STEM, CAP)), ("rect", (0, 0, w, STEM - 1)),
            ("rect", (0, (CAP - STEM + 1) / 2, w - 2, (CAP + STEM - 1) / 2)),
            ("rect", (0, CAP - STEM + 1, w, CAP))]


def letter_x(w):
    arm = w * 0.31  # width of an arm along the top and bottom edges
    return [("poly", [(0, 0), (arm, 0), (w, CAP), (w - arm, CAP)]),
            ("poly", [(w - arm, 0), (w, 0), (arm, CAP), (0, CAP)])]


LETTERS = [(letter_p, 22), (letter_l, 18), (letter_i, 7), (letter_v, 26), (letter_e, 18),
           (letter_x, 26)]
LETTER_GAP = 6


def draw_letter(draw, parts, x, y, s):
    for part in parts:
        if part[0] == "rect":
            x0, y0, x1, y1 = part[1]
            draw.rectangle([(x + x0) * s, (y + y0) * s, (x + x1) * s - 1, (y + y1) * s - 1],
                           fill=255)
        elif part[0] == "poly":
            draw.polygon([((x + px_) * s, (y + py_) * s) for px_, py_ in part[1]], fill=255)
        else:  # a ring: rounded outer box with a rounded hole, the bowl of the P
            _, outer, r_out, inner, r_in = part
            # Rounded on the right only: the left side joins the stem.
            for box, radius, value in ((outer, r_out, 255), (inner, r_in, 0)):
                bx0, by0, bx1, by1 = [(x + v) * s if i % 2 == 0 else (y + v) * s
                                      for i, v in enumerate(box)]
                draw.rounded_rectangle([bx0, by0, bx1 - 1, by1 - 1], radius=radius * s, fill=value)
                draw.rectangle([bx0, by0, bx0 + radius * s, by1 - 1], fill=value)


def dilate(mask, steps):
    for _ in range(steps):
        mask = mask.filter(ImageFilter.MaxFilter(3))
    return mask


def draw_logo():
    width, height = 205, 32
    s = LOGO_SUPERSAMPLE
    canvas = Image.new("RGB", (width * s, height * s), (255, 255, 255))

    text_width = sum(w for _, w in LETTERS) + LETTER_GAP * (len(LETTERS) - 1)
    left = 38 + (width - 38 - 2 - text_width) // 2
    top = 3
    glyphs = Image.new("L", canvas.size, 0)
    draw = ImageDraw.Draw(glyphs)
    x = left
    for make, w in LETTERS:
        draw_letter(draw, make(w), x, top, s)
        x += w + LETTER_GAP

    outline = dilate(glyphs, int(1.75 * s))
    shadow = outline.transform(canvas.size, Image.AFFINE, (1, 0, -2 * s, 0, 1, -2 * s))
    canvas.paste(LOGO_SHADOW, (0, 0), shadow)
    canvas.paste(LOGO_OUTLINE, (0, 0), outline)
    fill = Image.new("RGB", canvas.size)
    fill_draw = ImageDraw.Draw(fill)
    for row in range(canvas.height):
        t = min(1.0, max(0.0, (row / s - top) / CAP))
        fill_draw.line([(0, row), (canvas.width, row)], fill=mix(LOGO_FILL_TOP, LOGO_FILL_BOTTOM, t))
    canvas.paste(fill, (0, 0), glyphs)
    logo = canvas.reduce(s)

    # The same picture as the program's icon, on the page's white ground.
    pictogram = draw_icon(32)
    logo.paste(pictogram, (2, 0), pictogram)
    return logo


def main():
    images = [draw_icon(size) for size in ICON_SIZES]
    for rgba in images:
        rgba.save(os.path.join(HERE, "icon-%d.png" % rgba.width), optimize=True)
    write_ico(os.path.join(HERE, "plivex.ico"), images)
    draw_logo().save(os.path.join(HERE, "logo.png"), optimize=True)


if __name__ == "__main__":
    main()
