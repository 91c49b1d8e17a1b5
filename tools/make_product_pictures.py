#!/usr/bin/env python3
"""Writes the pictures of the default product data into data/:

- the shape and contour metafiles of the round CD label (placeable Windows metafiles in
  tenths of a millimetre: the shape is white where the label is printed and black
  elsewhere, the contour outlines the label and its hole);
- the four preview pictures of every project type on the type screen (8-bit BMP files:
  normal, normal and hot, selected, selected and hot), packed into the type archives by
  the build, and the same four of every occasion, packed into the occasion archives;
- the preview pictures of the product categories that hold templates (PNG files whose
  alpha channel is the transparency mask: the product on a transparent ground).

The output is committed; run this again after changing it:  tools/make_product_pictures.py
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(os.path.dirname(HERE), "data")

# ---- Windows metafiles ------------------------------------------------------------------

META_SETWINDOWORG = 0x020B
META_SETWINDOWEXT = 0x020C
META_SETBKMODE = 0x0102
META_SELECTOBJECT = 0x012D
META_DELETEOBJECT = 0x01F0
META_CREATEPENINDIRECT = 0x02FA
META_CREATEBRUSHINDIRECT = 0x02FC
META_RECTANGLE = 0x041B
META_ELLIPSE = 0x0418
META_EOF = 0x0000

PS_SOLID, PS_NULL = 0, 5
BS_SOLID, BS_NULL = 0, 1
TRANSPARENT = 1


def rgb(r, g, b):
    return r | (g << 8) | (b << 16)


class Metafile:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.records = []
        self.objects = 0  # slots in use, the lowest free one is taken next
        self.max_objects = 0

    def record(self, function, *words, raw=b""):
        params = b"".join(struct.pack("<h", w) for w in words) + raw
        size = 3 + len(params) // 2
        self.records.append(struct.pack("<IH", size, function) + params)

    def create(self, function, raw):
        self.record(function, raw=raw)
        slot = self.objects
        self.objects += 1
        self.max_objects = max(self.max_objects, self.objects)
        return slot

    def pen(self, style, width, color):
        return self.create(META_CREATEPENINDIRECT, struct.pack("<HhhI", style, width, 0, color))

    def brush(self, style, color):
        return self.create(META_CREATEBRUSHINDIRECT, struct.pack("<HIH", style, color, 0))

    def select(self, slot):
        self.record(META_SELECTOBJECT, slot)

    def delete_all(self):
        for slot in range(self.objects):
            self.record(META_DELETEOBJECT, slot)
        self.objects = 0

    # Rectangle and ellipse parameters are stored bottom, right, top, left.
    def rectangle(self, left, top, right, bottom):
        self.record(META_RECTANGLE, bottom, right, top, left)

    def ellipse(self, left, top, right, bottom):
        self.record(META_ELLIPSE, bottom, right, top, left)

    def bytes(self):
        body = b"".join(self.records) + struct.pack("<IH", 3, META_EOF)
        max_record = max(len(r) for r in self.records + [struct.pack("<IH", 3, META_EOF)]) // 2
        header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, self.max_objects, max_record, 0)
        # Placeable header: key, handle, bounding box, units per inch (254: tenths of a
        # millimetre), reserved, checksum (XOR of the ten words before it).
        placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, self.width, self.height, 254, 0)
        checksum = 0
        for (word,) in struct.iter_unpack("<H", placeable):
            checksum ^= word
        return placeable + struct.pack("<H", checksum) + header + body


def cd_label(size, hole):
    """Shape and contour of a round label of `size` with a centre hole of `hole` (tenths of a mm)."""
    a, b = (size - hole) // 2, (size + hole) // 2

    shape = Metafile(size, size)
    shape.record(META_SETWINDOWORG, 0, 0)
    shape.record(META_SETWINDOWEXT, size, size)
    black = shape.brush(BS_SOLID, rgb(0, 0, 0))
    white = shape.brush(BS_SOLID, rgb(255, 255, 255))
    shape.select(shape.pen(PS_NULL, 0, 0))
    shape.select(black)
    shape.rectangle(0, 0, size + 1, size + 1)
    shape.select(white)
    shape.ellipse(0, 0, size, size)
    shape.select(black)
    shape.ellipse(a, a, b, b)
    shape.delete_all()

    contour = Metafile(size, size)
    contour.record(META_SETWINDOWORG, 0, 0)
    contour.record(META_SETWINDOWEXT, size, size)
    contour.record(META_SETBKMODE, TRANSPARENT)
    contour.select(contour.pen(PS_SOLID, 4, rgb(128, 128, 128)))
    contour.select(contour.brush(BS_NULL, 0))
    contour.ellipse(2, 2, size - 2, size - 2)
    contour.ellipse(a, a, b, b)
    contour.delete_all()
    return shape.bytes(), contour.bytes()


# ---- preview pictures -----------------------------------------------------------------------

PREVIEW_W, PREVIEW_H = 96, 72

PALETTE = [
    (255, 255, 255),  # 0 paper
    (236, 236, 236),  # 1 background
    (255, 244, 196),  # 2 background, hot
    (40, 40, 40),  # 3 ink
    (90, 90, 90),  # 4 selection frame
]


def bmp8(pixels, width, height, colors):
    stride = (width + 3) & ~3
    rows = b"".join(bytes(pixels[y * width:(y + 1) * width]) + b"\0" * (stride - width)
                    for y in reversed(range(height)))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colors)
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 2835, 2835, len(colors), 0)
    return struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset) + info + palette + rows


def preview(accent, motif, selected, hot):
    colors = PALETTE + [accent]
    ACCENT = len(PALETTE)
    px = [2 if hot else 1] * (PREVIEW_W * PREVIEW_H)

    def fill(x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(PREVIEW_H, y1)):
            for x in range(max(0, x0), min(PREVIEW_W, x1)):
                px[y * PREVIEW_W + x] = c

    def disc(cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0 <= x < PREVIEW_W and 0 <= y < PREVIEW_H:
                    px[y * PREVIEW_W + x] = c

    if motif == "prints":  # a sheet and a folded card
        fill(18, 10, 44, 62, 3), fill(19, 11, 43, 61, 0), fill(22, 16, 40, 20, ACCENT)
        fill(52, 22, 78, 56, 3), fill(53, 23, 77, 55, 0), fill(65, 23, 66, 55, 3)
    elif motif == "disc":  # a CD case and its disc
        fill(14, 14, 56, 58, 3), fill(15, 15, 55, 57, 0), fill(18, 18, 52, 24, ACCENT)
        disc(64, 40, 18, 3), disc(64, 40, 17, ACCENT), disc(64, 40, 5, 2 if hot else 1)
    elif motif == "book":  # an open book
        fill(14, 14, 82, 60, 3), fill(15, 15, 47, 59, 0), fill(49, 15, 81, 59, 0)
        fill(47, 12, 49, 62, ACCENT)
        for y in range(22, 54, 6):
            fill(19, y, 43, y + 2, ACCENT), fill(53, y, 77, y + 2, ACCENT)
    elif motif == "calendar":  # a wall calendar with a picture and a grid of days
        fill(26, 4, 70, 68, 3), fill(27, 5, 69, 67, 0), fill(30, 8, 66, 32, ACCENT)
        for y in range(36, 64, 5):
            for x in range(30, 66, 6):
                fill(x, y, x + 4, y + 3, 3)
    elif motif == "heart":  # a heart for birthdays
        disc(38, 30, 12, ACCENT), disc(58, 30, 12, ACCENT)
        for y in range(30, 62):
            half = max(0, 22 - (y - 30) * 22 // 31)
            fill(48 - half, y, 48 + half, y + 1, ACCENT)
    elif motif == "rings":  # two wedding rings
        disc(38, 38, 16, ACCENT), disc(38, 38, 12, 2 if hot else 1)
        disc(58, 38, 16, 3), disc(58, 38, 12, 2 if hot else 1)
    elif motif == "tree":  # a Christmas tree with a star
        for y in range(14, 58):
            half = (y - 14) // 2 if y < 36 else (y - 30) // 2
            fill(48 - half, y, 48 + half + 1, y + 1, ACCENT)
        fill(44, 58, 52, 66, 3), disc(48, 11, 4, 3)
    else:  # a newspaper page with a headline and columns
        fill(24, 6, 72, 66, 3), fill(25, 7, 71, 65, 0), fill(28, 10, 68, 18, ACCENT)
        for x in (28, 42, 56):
            for y in range(22, 62, 4):
                fill(x, y, x + 12, y + 2, 3)
    if selected:
        fill(0, 0, PREVIEW_W, 3, 4), fill(0, PREVIEW_H - 3, PREVIEW_W, PREVIEW_H, 4)
        fill(0, 0, 3, PREVIEW_H, 4), fill(PREVIEW_W - 3, 0, PREVIEW_W, PREVIEW_H, 4)
    return bmp8(px, PREVIEW_W, PREVIEW_H, colors)


TYPES = [
    ("Drucksachen.zip", (200, 60, 40), "prints"),
    ("CD.zip", (90, 60, 160), "disc"),
    ("Buecher.zip", (40, 110, 190), "book"),
    ("Zeitungen.zip", (60, 150, 70), "news"),
    ("Kalender.zip", (230, 150, 30), "calendar"),
]

OCCASIONS = [
    ("geburtstag.zip", (220, 50, 90), "heart"),
    ("hochzeit.zip", (200, 170, 40), "rings"),
    ("weihnachten.zip", (30, 120, 60), "tree"),
]


def png_rgba(width, height, pixel):
    """A PNG file of RGBA pixels; pixel(x, y) gives (r, g, b, a)."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def category_preview(kind, width, height, accent):
    """The product seen from the front on a transparent ground, with a little shadow."""
    ar, ag, ab = accent
    cx, cy = width / 2, height / 2

    def inside(x, y):
        if kind == "disc":
            r = min(width, height) / 2 - 3
            d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
            return d <= r and d >= r * 0.18
        return 3 <= x < width - 4 and 3 <= y < height - 4

    def pixel(x, y):
        if inside(x, y):
            band = y < height * 0.3 if kind != "disc" else ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 > min(width, height) * 0.36
            if band:
                return (ar, ag, ab, 255)
            ruled = kind in ("calendar", "news", "book") and y % 8 == 0 and 8 <= x < width - 8
            return (120, 120, 120, 255) if ruled else (250, 250, 246, 255)
        if inside(x - 2, y - 2):
            return (0, 0, 0, 90)
        return (0, 0, 0, 0)

    return png_rgba(width, height, pixel)


# Category pictures: (folder below data, file, kind, width, height, accent)
CATEGORY_PREVIEWS = [
    ("Drucksachen", "vorschau_grusskarte.png", "card", 120, 86, (200, 60, 40)),
    ("Drucksachen", "vorschau_briefbogen.png", "book", 84, 120, (40, 90, 150)),
    ("CD", "vorschau_cd_cover.png", "card", 100, 100, (90, 60, 160)),
    ("CD", "vorschau_cd_etikett.png", "disc", 100, 100, (40, 130, 180)),
    ("Kalender", "vorschau_kalender.png", "calendar", 84, 120, (230, 150, 30)),
    ("Buecher", "vorschau_buch.png", "book", 84, 120, (40, 110, 190)),
    ("Zeitungen", "vorschau_zeitung.png", "news", 84, 120, (60, 150, 70)),
]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main():
    shape, contour = cd_label(1170, 410)
    write(os.path.join(DATA, "CD", "cd_shape.wmf"), shape)
    write(os.path.join(DATA, "CD", "cd_contour.wmf"), contour)
    for archive, accent, motif in TYPES:
        for name, selected, hot in (("u", False, False), ("uf", False, True), ("d", True, False), ("df", True, True)):
            write(os.path.join(DATA, "Types", archive, "preview_%s.bmp" % name), preview(accent, motif, selected, hot))
    for archive, accent, motif in OCCASIONS:
        for name, selected, hot in (("u", False, False), ("uf", False, True), ("d", True, False), ("df", True, True)):
            write(os.path.join(DATA, "Occasions", archive, "preview_%s.bmp" % name),
                  preview(accent, motif, selected, hot))
    for folder, name, kind, width, height, accent in CATEGORY_PREVIEWS:
        write(os.path.join(DATA, folder, name), category_preview(kind, width, height, accent))
    return 0


if __name__ == "__main__":
    sys.exit(main())
