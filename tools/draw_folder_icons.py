#!/usr/bin/env python3
"""Draws the folder list's icons into data/res/: "FOLDER_OBJECT_ICON" and
"FILE_OBJECT_ICON" with their "_MASK" bitmaps (48 x 48, 256 colours; the picture is white
where it is transparent, the mask white where the picture is opaque and black elsewhere),
and bitmap 6009, the tree's three 16 x 16 images side by side (no kind, folder, file) on
magenta, which the tree takes as transparent.

The output is committed; run this again after changing it:  tools/draw_folder_icons.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(os.path.dirname(HERE), "data", "res")

WHITE, BLACK, OUTLINE, FOLDER, FOLDER_DARK, PAPER, FOLD, LINE, MAGENTA, GREY = range(10)
PALETTE = [(255, 255, 255), (0, 0, 0), (90, 60, 10), (250, 200, 70), (220, 160, 40), (252, 252, 252),
           (200, 205, 215), (110, 120, 140), (255, 0, 255), (150, 150, 150)]


def bmp8(path, pixels):
    height, width = len(pixels), len(pixels[0])
    stride = (width + 3) & ~3
    image = bytearray()
    for y in range(height - 1, -1, -1):
        image += bytes(pixels[y]) + bytes(stride - width)
    colours = bytearray()
    for r, g, b in PALETTE + [(0, 0, 0)] * (256 - len(PALETTE)):
        colours += bytes((b, g, r, 0))
    offset = 14 + 40 + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, stride * height, 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + colours + image)


def folder(size, background):
    """A folder: a tab on the upper left, a body below it, a darker front flap."""
    s = size / 48.0
    px = [[background] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            X, Y = x / s, y / s
            tab = 3 <= X < 20 and 8 <= Y < 14
            body = 3 <= X < 45 and 12 <= Y < 41
            if not (tab or body):
                continue
            edge = X < 4 or X >= 44 or Y >= 40 or (tab and Y < 9) or (tab and (X < 4 or X >= 19) and Y < 13)
            flap = body and Y >= 18
            px[y][x] = OUTLINE if edge else (FOLDER if flap else FOLDER_DARK)
    return px


def page(size, background):
    """A sheet with a folded upper right corner and lines of text."""
    s = size / 48.0
    px = [[background] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            X, Y = x / s, y / s
            if not (9 <= X < 39 and 3 <= Y < 45):
                continue
            if X - 27 > Y - 3 + 0.5:  # the cut corner
                continue
            edge = X < 10 or X >= 38 or Y < 4 or Y >= 44 or abs((X - 27) - (Y - 3)) < 1.2
            corner = X >= 27 and Y < 15
            text = 13 <= X < 34 and int(Y) % 5 == 0 and 19 <= Y < 41
            px[y][x] = LINE if edge else (FOLD if corner else (GREY if text else PAPER))
    return px


def mask_of(px, background):
    return [[BLACK if v == background else WHITE for v in row] for row in px]


def main():
    for name, draw in (("FOLDER_OBJECT_ICON", folder), ("FILE_OBJECT_ICON", page)):
        px = draw(48, MAGENTA)
        picture = [[WHITE if v == MAGENTA else v for v in row] for row in px]
        bmp8(os.path.join(RES, name + ".bmp"), picture)
        bmp8(os.path.join(RES, name + "_MASK.bmp"), mask_of(px, MAGENTA))
    # The tree's images: an empty frame for an entry of no kind, then folder and file.
    none = [[MAGENTA] * 16 for _ in range(16)]
    for i in range(3, 13):
        none[3][i] = none[12][i] = none[i][3] = none[i][12] = GREY
    parts = [none, folder(16, MAGENTA), page(16, MAGENTA)]
    strip = [sum((p[y] for p in parts), []) for y in range(16)]
    bmp8(os.path.join(RES, "6009.bmp"), strip)


if __name__ == "__main__":
    main()
