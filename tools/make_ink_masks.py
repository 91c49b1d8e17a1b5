#!/usr/bin/env python3
"""Draws the ink-saving masks and the two sample photos of the ink test page.

    python3 tools/make_ink_masks.py <resource folder>

- "MASK_00.bmp" to "MASK_75.bmp": 128 x 128 pixels, 1 bit per pixel, palette entry 0
  white and entry 1 black. All come from one threshold matrix (the 128 x 128 ordered
  dither matrix, every value 0..16383 once): a pixel is white when its threshold is below
  the mask's count of white pixels, about nn/99 of 16384, so the white pixels of a mask
  lie evenly scattered and every mask holds the white pixels of the masks below it.
- "925.bmp" (570 x 355) and "926.bmp" (581 x 355): 24-bit landscapes with sky, sun,
  hills and a lake, for the photo areas of the test page.
Plain Python, no libraries; bottom-up bitmaps.
"""
import math
import os
import struct
import sys

SIZE = 128
# White pixels of a mask; three of them are fixed counts the test page is known by.
FIXED_COUNTS = {1: 164, 50: 8275, 75: 12411}


def white_count(level):
    return FIXED_COUNTS.get(level, int(level * SIZE * SIZE / 99 + 0.5))


def bayer(size):
    """The ordered dither matrix of `size` (a power of two) as rows of thresholds."""
    matrix = [[0]]
    n = 1
    while n < size:
        grown = [[0] * (2 * n) for _ in range(2 * n)]
        for y in range(n):
            for x in range(n):
                v = 4 * matrix[y][x]
                grown[y][x] = v
                grown[y][x + n] = v + 2
                grown[y + n][x] = v + 3
                grown[y + n][x + n] = v + 1
        matrix = grown
        n *= 2
    return matrix


def write_mask(path, thresholds, count):
    row_size = 16  # 128 bits
    palette = bytes((255, 255, 255, 0, 0, 0, 0, 0))
    data = bytearray()
    for y in range(SIZE - 1, -1, -1):
        row = bytearray(row_size)
        for x in range(SIZE):
            if thresholds[y][x] >= count:  # black: bit 1
                row[x // 8] |= 0x80 >> (x % 8)
        data += row
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 1, 0, len(data), 2835, 2835, 2, 2)
    offset = 14 + len(header) + len(palette)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset))
        f.write(header + palette + data)


def write_photo(path, width, height, seed):
    row_size = (width * 3 + 3) & ~3
    sun_x, sun_y = width * (0.25 + 0.5 * seed), height * 0.25
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        horizon = height * (0.55 + 0.08 * math.sin(seed * 3 + 0.0))
        for x in range(width):
            hill = height * (0.5 + 0.12 * math.sin(x / width * 6.3 + seed * 5) + 0.05 * math.sin(x / width * 19))
            if y < hill:
                t = y / max(hill, 1)
                r, g, b = 90 + 120 * t, 150 + 80 * t, 230
                d = math.hypot(x - sun_x, y - sun_y)
                if d < height * 0.09:
                    r, g, b = 255, 230, 90
                elif d < height * 0.16:
                    k = 1 - (d - height * 0.09) / (height * 0.07)
                    r, g, b = r + (255 - r) * k, g + (230 - g) * k, b + (90 - b) * k
            elif y < horizon + height * 0.18:
                shade = 0.7 + 0.3 * math.sin(x * 0.05 + y * 0.11)
                r, g, b = 50 * shade, 140 * shade, 60 * shade
            else:
                wave = 0.85 + 0.15 * math.sin(x * 0.21 + y * 0.37)
                r, g, b = 40 * wave, 100 * wave, 170 * wave
            row += bytes((int(b) & 255, int(g) & 255, int(r) & 255))
        row += b"\0" * (row_size - len(row))
        data += row
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54))
        f.write(header + data)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    thresholds = bayer(SIZE)
    for level in range(76):
        write_mask(os.path.join(folder, "MASK_%02d.bmp" % level), thresholds, white_count(level))
    write_photo(os.path.join(folder, "925.bmp"), 570, 355, 0.1)
    write_photo(os.path.join(folder, "926.bmp"), 581, 355, 0.7)


if __name__ == "__main__":
    main()
