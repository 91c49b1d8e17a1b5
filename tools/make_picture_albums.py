#!/usr/bin/env python3
"""Draws the picture albums of the default data set that the default settings name:

- "Passepartouts": grey stencils (8-bit grey; white lets the photo show);
- "DesignPapier": design papers (24-bit);
- "Fotorahmen": mats, each a picture, its ".msk" mask (white where the mat covers, black
  in the window) and its ".frm" file (picture size, window left, top, right, bottom and
  the window's shape);
- "Ausmalen": black-and-white line drawings (1 bit per pixel) with closed areas;
- one more clipart, "Sonne", with a ".msk" mask beside it, and a metafile clipart, "Blume"
  (a placeable metafile of ellipses, whose mask the metafile plug-in makes);
- the bitmap cliparts "Luftballon", "Herz", "Stern" and "Sonne" at print resolution
  (300 dpi at the 40 mm the templates give them at most), with smooth edges, stored as
  run-length compressed 8-bit bitmaps, each with its ".msk" mask beside it.

Every album is a folder "album0.zip" that the build packs, with its index, one XML file
and one thumbnail per item, and the pictures below "bilder". The output is committed; run
this again after changing it:  tools/make_picture_albums.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ALBUMS = os.path.join(os.path.dirname(HERE), "data", "Albums")


def bmp(width, height, bits, rows, palette=None):
    """rows: top-down list of pixel rows (tuples for 24 bits, indices otherwise)."""
    line = ((width * bits + 31) // 32) * 4
    data = bytearray()
    for row in reversed(rows):
        if bits == 24:
            raw = bytearray()
            for r, g, b in row:
                raw += bytes((b, g, r))
        elif bits == 8:
            raw = bytearray(row)
        else:
            raw = bytearray((width + 7) // 8)
            for x, v in enumerate(row):
                if v:
                    raw[x // 8] |= 0x80 >> (x % 8)
        data += raw + bytes(line - len(raw))
    table = b""
    if palette:
        table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835,
                         len(palette) if palette else 0, 0)
    offset = 14 + len(header) + len(table)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + header + table + bytes(data)


def rgb_picture(width, height, color_at):
    return bmp(width, height, 24, [[color_at(x, y) for x in range(width)] for y in range(height)])


GREY = [(i, i, i) for i in range(256)]


def thumbnail(width, height, color_at):
    """A 64 x 48 picture of the item on white, kept in proportion."""
    scale = min(64 / width, 48 / height)
    w, h = max(1, int(width * scale)), max(1, int(height * scale))
    x0, y0 = (64 - w) // 2, (48 - h) // 2

    def at(x, y):
        if x0 <= x < x0 + w and y0 <= y < y0 + h:
            return color_at(int((x - x0) / scale), int((y - y0) / scale))
        return (255, 255, 255)

    return rgb_picture(64, 48, at)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(path, "wb") as f:
        f.write(data)


def album(folder, title, description, items):
    """items: (file name, title, picture bytes, thumbnail bytes, extra files {name: bytes})."""
    base = os.path.join(ALBUMS, folder)
    write(os.path.join(base, "albums.dat"), '<ALBUMS><ALBUM path="\\album0.zip"/></ALBUMS>')
    objects = ""
    for name, item_title, picture, thumb, extra in items:
        write(os.path.join(base, "bilder", name), picture)
        for extra_name, extra_data in extra.items():
            write(os.path.join(base, "bilder", extra_name), extra_data)
        write(os.path.join(base, "album0.zip", name + "(0).thumb.bmp"), thumb)
        write(os.path.join(base, "album0.zip", name + "(0).xml"),
              '<?xml version="1.0" encoding="UTF-8"?>\n<OBJECT><PROPERTIES url="\\bilder\\%s" thumbnail="%s(0).thumb.bmp" '
              'title="%s" width="0" height="0" relativepath="true" crc32="%d"/></OBJECT>\n'
              % (name, name, item_title, zlib.crc32(picture)))
        objects += '<OBJECT href="%s(0).xml"/>' % name
    write(os.path.join(base, "album0.zip", "index.xml"),
          '<?xml version="1.0" encoding="UTF-8"?>\n<ALBUM><PROPERTY producer="KV" title="%s" description="%s" '
          'userAlbum="false"/><OBJECTS>%s</OBJECTS></ALBUM>\n' % (title, description, objects))


def inside_ellipse(x, y, cx, cy, rx, ry):
    return ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0


# ---- stencils --------------------------------------------------------------------------

def stencils():
    w, h = 120, 90

    def oval(x, y):
        d = ((x + 0.5 - 60) / 54) ** 2 + ((y + 0.5 - 45) / 40) ** 2
        return 255 if d <= 0.8 else (0 if d >= 1.0 else int(255 * (1.0 - d) / 0.2))

    def soft_rect(x, y):
        edge = min(x, y, w - 1 - x, h - 1 - y)
        return min(255, max(0, (edge - 4) * 16))

    def heart(x, y):
        u, v = (x - 60) / 40.0, (45 - y) / 38.0 + 0.25
        return 255 if (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0 else 0

    items = []
    for name, title, shade in (("oval.bmp", "Oval", oval), ("rechteck.bmp", "Weiches Rechteck", soft_rect),
                               ("herz.bmp", "Herz", heart)):
        picture = bmp(w, h, 8, [[shade(x, y) for x in range(w)] for y in range(h)], GREY)
        items.append((name, title, picture, thumbnail(w, h, lambda x, y, s=shade: (s(x, y),) * 3), {}))
    album("Passepartouts", "Passepartouts", "Weiche und harte Formen", items)


# ---- design papers ----------------------------------------------------------------------

def design_papers():
    w, h = 96, 96

    def checks(x, y):
        return (236, 226, 200) if (x // 12 + y // 12) % 2 else (250, 244, 228)

    def lines(x, y):
        return (120, 150, 200) if y % 16 == 0 else ((230, 120, 120) if x == 10 else (252, 252, 246))

    items = [(name, title, rgb_picture(w, h, f), thumbnail(w, h, f), {})
             for name, title, f in (("karo.bmp", "Karo", checks), ("linien.bmp", "Linienpapier", lines))]
    album("DesignPapier", "DesignPapier", "Papiere mit Muster", items)


# ---- mats ------------------------------------------------------------------------------

def mats():
    w, h = 120, 90
    specs = (
        ("gold.bmp", "Goldrahmen", (196, 160, 60), "Rechteck", (12, 12, 107, 77)),
        ("holz.bmp", "Holzrahmen", (130, 84, 44), "Rechteck", (16, 10, 103, 79)),
        ("oval.bmp", "Ovaler Rahmen", (70, 90, 130), "Ellipse", (14, 11, 105, 78)),
    )
    items = []
    for name, title, color, shape, (left, top, right, bottom) in specs:
        def in_window(x, y):
            if shape == "Ellipse":
                return inside_ellipse(x, y, (left + right + 1) / 2, (top + bottom + 1) / 2,
                                      (right - left + 1) / 2, (bottom - top + 1) / 2)
            return left <= x <= right and top <= y <= bottom

        def frame(x, y):
            if in_window(x, y):
                return (255, 255, 255)  # transparent: white in the picture, black in the mask
            shade = 0.8 + 0.2 * math.sin((x + y) / 6.0)
            return tuple(int(c * shade) for c in color)

        picture = rgb_picture(w, h, frame)
        mask = rgb_picture(w, h, lambda x, y: (0, 0, 0) if in_window(x, y) else (255, 255, 255))
        stem = name[:-4]
        frm = "%d\r\n%d\r\n%d\r\n%d\r\n%d\r\n%d\r\n%s\r\n" % (w, h, left, top, right, bottom, shape)
        items.append((name, title, picture, thumbnail(w, h, frame), {stem + ".msk": mask, stem + ".frm": frm.encode()}))
    album("Fotorahmen", "Fotorahmen", "Rahmen mit Fenster", items)


# ---- outlines --------------------------------------------------------------------------

def outlines():
    w, h = 160, 120
    BW = [(255, 255, 255), (0, 0, 0)]

    def ring(x, y, cx, cy, rx, ry):
        return inside_ellipse(x, y, cx, cy, rx + 1, ry + 1) and not inside_ellipse(x, y, cx, cy, rx - 1, ry - 1)

    def on_segment(x, y, ax, ay, bx, by):
        px, py = x + 0.5, y + 0.5
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy)))
        return math.hypot(px - ax - t * dx, py - ay - t * dy) <= 1.2

    def polygon(x, y, points):
        return any(on_segment(x, y, *points[i], *points[(i + 1) % len(points)]) for i in range(len(points)))

    def sun(x, y):
        rays = any(on_segment(x, y, 80 + 30 * math.cos(a), 60 + 30 * math.sin(a), 80 + 52 * math.cos(a),
                              60 + 52 * math.sin(a)) for a in [i * math.pi / 4 for i in range(8)])
        return ring(x, y, 80, 60, 26, 26) or rays

    def house(x, y):
        return polygon(x, y, [(40, 60), (120, 60), (120, 110), (40, 110)]) or \
            polygon(x, y, [(32, 60), (80, 16), (128, 60)]) or polygon(x, y, [(70, 80), (90, 80), (90, 110), (70, 110)])

    def flower(x, y):
        petals = any(ring(x, y, 80 + 22 * math.cos(a), 50 + 22 * math.sin(a), 12, 12)
                     for a in [i * math.pi / 3 for i in range(6)])
        return petals or ring(x, y, 80, 50, 10, 10) or on_segment(x, y, 80, 84, 80, 118)

    def fish(x, y):
        return ring(x, y, 70, 60, 45, 25) or polygon(x, y, [(115, 60), (150, 35), (150, 85)]) or ring(x, y, 45, 52, 5, 5)

    items = []
    for name, title, f in (("sonne.bmp", "Sonne", sun), ("haus.bmp", "Haus", house), ("blume.bmp", "Blume", flower),
                           ("fisch.bmp", "Fisch", fish)):
        pixels = [[1 if f(x, y) else 0 for x in range(w)] for y in range(h)]
        picture = bmp(w, h, 1, pixels, BW)
        items.append((name, title, picture, thumbnail(w, h, lambda x, y, p=pixels: BW[p[y][x]]), {}))
    album("Ausmalen", "Ausmalen", "Bilder zum Ausmalen", items)


# ---- a clipart with a mask file ------------------------------------------------------------

def clipart_with_mask():
    w, h = 64, 48
    base = os.path.join(ALBUMS, "Clipart")

    def disc(x, y):
        return inside_ellipse(x, y, 32, 24, 20, 20)

    def sun(x, y):
        return (250, 200, 40) if disc(x, y) else (255, 255, 255)

    picture = rgb_picture(w, h, sun)
    write(os.path.join(base, "bilder", "sonne.bmp"), picture)
    write(os.path.join(base, "bilder", "sonne.msk"), rgb_picture(w, h, lambda x, y: (255,) * 3 if disc(x, y) else (0,) * 3))
    add_clipart_entry("sonne.bmp", "Sonne", picture, thumbnail(w, h, sun))


def add_clipart_entry(name, title, data, thumb):
    """The clipart album's entry, thumbnail and index line for a file below "bilder"."""
    base = os.path.join(ALBUMS, "Clipart", "album0.zip")
    write(os.path.join(base, name + "(0).thumb.bmp"), thumb)
    write(os.path.join(base, name + "(0).xml"),
          '<?xml version="1.0" encoding="UTF-8"?>\n<OBJECT><PROPERTIES url="\\bilder\\%s" '
          'thumbnail="%s(0).thumb.bmp" title="%s" width="0" height="0" relativepath="true" crc32="%d"/>'
          '</OBJECT>\n' % (name, name, title, zlib.crc32(data)))
    index = os.path.join(base, "index.xml")
    with open(index, encoding="utf-8") as f:
        text = f.read()
    if name + "(0).xml" not in text:
        write(index, text.replace("</OBJECTS>", '<OBJECT href="%s(0).xml"/></OBJECTS>' % name))


def placeable_metafile(width, height, shapes):
    """A placeable metafile of `width` x `height` units (1440 per inch) drawing filled
    ellipses; shapes: (left, top, right, bottom, (r, g, b))."""
    records = bytearray()

    def record(function, *params):
        records.extend(struct.pack("<IH", 3 + len(params), function))
        for p in params:
            records.extend(struct.pack("<h" if p < 0 else "<H", p))

    record(0x020B, 0, 0)                  # SetWindowOrg (y, x)
    record(0x020C, height, width)         # SetWindowExt (y, x)
    for index, (left, top, right, bottom, (r, g, b)) in enumerate(shapes):
        color = r | (g << 8) | (b << 16)
        record(0x02FC, 0, color & 0xFFFF, color >> 16, 0)   # CreateBrushIndirect: solid
        record(0x012D, 0)                                    # SelectObject
        record(0x02FA, 5, 0, 0, 0, 0)                        # CreatePenIndirect: PS_NULL
        record(0x012D, 1)                                    # SelectObject
        record(0x0418, bottom, right, top, left)             # Ellipse
        record(0x01F0, 0)                                    # DeleteObject
        record(0x01F0, 1)
    record(0x0000)                                           # end of file
    max_record = 7
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(records)) // 2, 2, max_record, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, width, height, 1440, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable[:20]):
        checksum ^= word
    return placeable + struct.pack("<H", checksum) + header + bytes(records)


def metafile_clipart():
    w, h = 64, 64
    base = os.path.join(ALBUMS, "Clipart")
    petals = [(4, 20, 28, 44), (36, 20, 60, 44), (20, 4, 44, 28), (20, 36, 44, 60)]
    shapes = [(l * 20, t * 20, r * 20, b * 20, (230, 60, 120)) for l, t, r, b in petals]
    shapes.append((22 * 20, 22 * 20, 42 * 20, 42 * 20, (250, 200, 40)))
    metafile = placeable_metafile(w * 20, h * 20, shapes)

    def flower(x, y):
        if inside_ellipse(x, y, 32, 32, 10, 10):
            return (250, 200, 40)
        for l, t, r, b in petals:
            if inside_ellipse(x, y, (l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2):
                return (230, 60, 120)
        return (255, 255, 255)

    write(os.path.join(base, "bilder", "blume.wmf"), metafile)
    add_clipart_entry("blume.wmf", "Blume", metafile, thumbnail(w, h, flower))


# ---- cliparts at print resolution --------------------------------------------------------

CLIP_W, CLIP_H = 480, 360   # 4:3 as before; 40 mm wide (the largest a template gives them) at 300 dpi
CLIP_DPM = 11811            # 300 dpi in pixels per metre
SUPER = 3                   # samples per pixel in each direction


def rle8_bmp(width, height, indices, palette, dpm=CLIP_DPM):
    """An 8-bit bitmap compressed with runs (BI_RLE8); indices: top-down rows."""
    data = bytearray()
    for row in reversed(indices):
        x = 0
        while x < width:
            run = 1
            while x + run < width and run < 255 and row[x + run] == row[x]:
                run += 1
            data += bytes((run, row[x]))
            x += run
        data += b"\x00\x00"           # end of line
    data += b"\x00\x01"               # end of bitmap
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 1, len(data), dpm, dpm, len(palette), 0)
    offset = 14 + len(header) + len(table)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + header + table + bytes(data)


def render(shape_at, background=(255, 255, 255)):
    """Rows of (r, g, b) of a CLIP_W x CLIP_H picture; shape_at(x, y) gives the colour at
    a point (None for the background). Every pixel averages SUPER x SUPER samples, so the
    edges are smooth at print resolution."""
    rows = []
    offsets = [(i + 0.5) / SUPER for i in range(SUPER)]
    n = SUPER * SUPER
    for y in range(CLIP_H):
        row = []
        for x in range(CLIP_W):
            r = g = b = 0
            for oy in offsets:
                for ox in offsets:
                    c = shape_at(x + ox, y + oy) or background
                    r += c[0]
                    g += c[1]
                    b += c[2]
            row.append((r // n, g // n, b // n))
        rows.append(row)
    return rows


def palettised(rows):
    """(palette, index rows) when the picture has at most 256 colours, else None."""
    palette, lookup, indices = [], {}, []
    for row in rows:
        line = []
        for c in row:
            if c not in lookup:
                if len(palette) == 256:
                    return None
                lookup[c] = len(palette)
                palette.append(c)
            line.append(lookup[c])
        indices.append(line)
    return palette, indices


def clip_picture(rows):
    """The picture as a compressed 8-bit bitmap, or a 24-bit one when it has more colours."""
    made = palettised(rows)
    if made:
        return rle8_bmp(CLIP_W, CLIP_H, made[1], made[0])
    return bmp(CLIP_W, CLIP_H, 24, rows)


def clip_thumbnail(rows):
    return thumbnail(CLIP_W, CLIP_H, lambda x, y: rows[y][x])


def inside_polygon(x, y, points):
    inside = False
    j = len(points) - 1
    for i in range(len(points)):
        (xi, yi), (xj, yj) = points[i], points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def balloon(x, y):
    if inside_ellipse(x - 0.5, y - 0.5, 196, 104, 20, 32):
        return (246, 158, 162)                                  # highlight
    if inside_ellipse(x - 0.5, y - 0.5, 240, 150, 104, 130):
        return (214, 38, 52)
    if inside_polygon(x, y, [(226, 276), (254, 276), (240, 298)]):
        return (176, 28, 40)                                    # knot
    if 296 <= y <= CLIP_H and abs(x - (240 + 9 * math.sin((y - 296) / 11.0))) <= 1.6:
        return (96, 96, 104)                                    # string
    return None


def heart(x, y):
    u, v = (x - 240) / 150.0, (172 - y) / 140.0 + 0.12
    return (204, 30, 64) if (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0 else None


STAR = [(240 + (170 if i % 2 == 0 else 70) * math.sin(i * math.pi / 5),
         190 - (170 if i % 2 == 0 else 70) * math.cos(i * math.pi / 5)) for i in range(10)]


def star(x, y):
    return (236, 178, 36) if inside_polygon(x, y, STAR) else None


def sun(x, y):
    return (250, 200, 40) if inside_ellipse(x - 0.5, y - 0.5, 240, 180, 150, 150) else None


def print_cliparts():
    """The bitmap cliparts at print resolution: balloon, heart, star and sun, each with its
    mask beside it (white where the drawing covers, grey along its smooth edge, black
    around it), so that none brings the white around it onto a coloured page."""
    base = os.path.join(ALBUMS, "Clipart")
    for name, title, shape in (("ballon.bmp", "Luftballon", balloon), ("herz.bmp", "Herz", heart),
                               ("stern.bmp", "Stern", star), ("sonne.bmp", "Sonne", sun)):
        rows = render(shape)
        picture = clip_picture(rows)
        write(os.path.join(base, "bilder", name), picture)
        add_clipart_entry(name, title, picture, clip_thumbnail(rows))
        mask = render(lambda x, y, shape=shape: (255, 255, 255) if shape(x, y) else None, background=(0, 0, 0))
        write(os.path.join(base, "bilder", name[:-4] + ".msk"), clip_picture(mask))


def main():
    stencils()
    design_papers()
    mats()
    outlines()
    clipart_with_mask()
    metafile_clipart()
    print_cliparts()


if __name__ == "__main__":
    main()
