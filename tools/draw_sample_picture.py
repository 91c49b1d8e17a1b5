#!/usr/bin/env python3
"""Draws bitmap resource 6008, the 100 x 100 sample picture that the thumbnail settings
previews stretch into their boxes: a small landscape (sky, sun, hills, a house, a tree and
flowers) as a 24-bit BMP file in data/res/.

The output is committed; run this again after changing it:  tools/draw_sample_picture.py
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "data", "res", "6008.bmp")
SIZE = 100


def pixel(x, y):
    # Sky: blue at the top, paler towards the horizon.
    t = y / 60.0
    colour = (int(40 + 150 * t), int(110 + 110 * t), int(230 - 10 * t))
    # Sun with a yellow rim.
    d = math.hypot(x - 78, y - 20)
    if d < 11:
        colour = (255, 220, 40) if d < 9 else (255, 170, 30)
    # Two hills.
    back = 62 - 14 * math.exp(-((x - 25) / 22.0) ** 2)
    front = 74 - 10 * math.exp(-((x - 75) / 25.0) ** 2)
    if y >= back:
        colour = (70, 150, 60)
    if y >= front:
        colour = (40, 120, 40) if (x + y) % 7 else (60, 140, 50)
    # House: red walls, brown roof, window and door.
    if 30 <= x < 52 and 58 <= y < 78:
        colour = (200, 50, 40)
        if 35 <= x < 42 and 62 <= y < 68:
            colour = (250, 240, 150)
        if 44 <= x < 49 and 68 <= y < 78:
            colour = (90, 50, 20)
    if 46 <= y < 58 and abs(x - 41) <= (y - 46) + 1:
        colour = (120, 60, 30)
    # Tree: trunk and round crown.
    if 64 <= x < 68 and 60 <= y < 80:
        colour = (100, 60, 20)
    if math.hypot(x - 66, y - 54) < 9:
        colour = (20, 100, 30)
    # Flowers in the meadow.
    for fx, fy, fc in ((12, 86, (240, 60, 160)), (22, 92, (250, 250, 250)), (80, 88, (250, 200, 0)),
                       (90, 94, (160, 80, 240)), (56, 90, (240, 60, 60))):
        if math.hypot(x - fx, y - fy) < 2.2:
            colour = fc
    return colour


def main():
    row_bytes = SIZE * 3
    pad = (4 - row_bytes % 4) % 4
    rows = []
    for y in range(SIZE - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(SIZE):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row) + b"\0" * pad)
    bits = b"".join(rows)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(bits), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(bits), 0, 0, 14 + len(header))
    with open(OUT, "wb") as f:
        f.write(file_header + header + bits)


if __name__ == "__main__":
    main()
