#!/usr/bin/env python3
"""Draws the plain slider's thumb, "BTN_SCROLLU.bmp", into the program's resources.

    python3 tools/draw_slider_thumb.py [resource folder]

The picture is 24 x 20 pixels, 24-bit, twice as wide as the thumb: the left half is the
thumb's shape mask, read by its blue channel (0: the thumb itself, 128: its drop shadow,
255: the background shows), the right half the thumb's colours, black wherever the mask
lets the background or the shadow through. Plain Python, no libraries.
"""
import os
import struct
import sys

WIDTH, HEIGHT = 12, 20  # one half
BODY_RIGHT, BODY_BOTTOM = 9, 17  # the thumb's body, from (0, 0)
SHADOW = 2  # offset of the drop shadow
OUTLINE = (0, 0, 0)
FACE_TOP = (236, 240, 245)
FACE_BOTTOM = (190, 200, 212)
GRIP = (120, 132, 148)


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def thumb_pixel(x, y):
    """(mask blue value, colour) of one thumb pixel."""
    in_body = x <= BODY_RIGHT and y <= BODY_BOTTOM
    if in_body:
        if x in (0, BODY_RIGHT) or y in (0, BODY_BOTTOM):
            return 0, OUTLINE
        if y in (7, 9, 11) and 2 <= x <= BODY_RIGHT - 2:
            return 0, GRIP
        return 0, mix(FACE_TOP, FACE_BOTTOM, y / BODY_BOTTOM)
    in_shadow = SHADOW <= x <= BODY_RIGHT + SHADOW and SHADOW <= y <= BODY_BOTTOM + SHADOW
    if in_shadow:
        return 128, (0, 0, 0)
    return 255, (0, 0, 0)


def write_bmp24(path, width, height, rows):
    """rows: top-down lists of (r, g, b)."""
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        data += line + bytes(stride - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    res = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "res")
    os.makedirs(res, exist_ok=True)
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            m, _ = thumb_pixel(x, y)
            row.append((m, m, m))
        for x in range(WIDTH):
            _, colour = thumb_pixel(x, y)
            row.append(colour)
        rows.append(row)
    write_bmp24(os.path.join(res, "BTN_SCROLLU.bmp"), 2 * WIDTH, HEIGHT, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
