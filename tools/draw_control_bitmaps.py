#!/usr/bin/env python3
"""Draws small bitmaps of the generic controls into the program's resources.

    python3 tools/draw_control_bitmaps.py [resource folder]

- "890.bmp": the font list's icons, two 15 x 15 pictures side by side on magenta (the
  mask colour): a printer font (a small printer) and a TrueType font (a double "T").
- "EFFECT_GRADATION.bmp": the slider window's background, 112 x 36, grey at the left
  running to white at the right.
Plain Python, no libraries; 24-bit bottom-up bitmaps.
"""
import os
import struct
import sys

MAGENTA = (255, 0, 255)


def write_bmp(path, width, height, pixel):
    row_size = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def printer_icon(x, y):
    if 3 <= x <= 11 and 1 <= y <= 4:  # paper sticking out
        return (255, 255, 255) if 4 <= x <= 10 and y >= 2 else (0, 0, 0)
    if 1 <= x <= 13 and 5 <= y <= 10:  # body
        if x in (1, 13) or y in (5, 10):
            return (0, 0, 0)
        return (0, 160, 0) if (x, y) == (11, 7) else (192, 192, 192)
    if 3 <= x <= 11 and 11 <= y <= 13:  # paper coming out
        return (0, 0, 0) if x in (3, 11) or y == 13 else (255, 255, 255)
    return MAGENTA


def truetype_icon(x, y):
    def tee(px, py, left, top, colour):
        if py == top and left <= px <= left + 6:
            return colour
        if left + 3 == px and top <= py <= top + 8:
            return colour
        return None

    front = tee(x, y, 6, 5, (0, 0, 0))
    if front:
        return front
    back = tee(x, y, 2, 1, (128, 128, 128))
    return back or MAGENTA


def font_icons(x, y):
    return printer_icon(x, y) if x < 15 else truetype_icon(x - 15, y)


def gradation(x, y):
    v = round(128 + (255 - 128) * x / 111)
    return (v, v, v)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "res")
    write_bmp(os.path.join(folder, "890.bmp"), 30, 15, font_icons)
    write_bmp(os.path.join(folder, "EFFECT_GRADATION.bmp"), 112, 36, gradation)


if __name__ == "__main__":
    main()
