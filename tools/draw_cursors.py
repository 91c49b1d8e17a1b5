#!/usr/bin/env python3
"""Draws the mouse cursors of Kolvane's layout editor.

    python3 tools/draw_cursors.py [resource folder]

Without an argument it writes into data/res/cursors/ of this source tree. Each cursor is
a 32 by 32 PNG with alpha, named by its resource id or name; its hot spot is stored in
the PNG text entries "HotspotX" and "HotspotY", which the program's cursor loader reads.
The pictures are drawn here from simple shapes with the standard library only: every
pixel is sampled 4 by 4 times, which smooths the edges.
"""
import math
import os
import struct
import sys
import zlib

SIZE = 32
SAMPLES = 4
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
PAINT = (30, 120, 215, 255)
ERASER = (236, 120, 150, 255)
NO_SIGN = (210, 30, 40, 255)


class Canvas:
    """Shapes are tests of a point (x, y) in pixel units; later shapes paint over earlier."""

    def __init__(self):
        self.layers = []

    def add(self, test, colour):
        self.layers.append((test, colour))

    def render(self):
        rows = []
        step = 1.0 / SAMPLES
        for py in range(SIZE):
            row = bytearray()
            for px in range(SIZE):
                acc = [0.0, 0.0, 0.0, 0.0]
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        x = px + (sx + 0.5) * step
                        y = py + (sy + 0.5) * step
                        colour = None
                        for test, c in self.layers:
                            if test(x, y):
                                colour = c
                        if colour:
                            a = colour[3] / 255.0
                            for i in range(3):
                                acc[i] += colour[i] * a
                            acc[3] += a
                n = SAMPLES * SAMPLES
                alpha = acc[3] / n
                if acc[3] > 0:
                    rgb = [int(round(acc[i] / acc[3])) for i in range(3)]
                else:
                    rgb = [0, 0, 0]
                row += bytes(rgb + [int(round(alpha * 255))])
            rows.append(bytes(row))
        return rows


# ---- shape tests

def segment(x0, y0, x1, y1, width):
    def test(x, y):
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        cx, cy = x0 + t * dx, y0 + t * dy
        return (x - cx) ** 2 + (y - cy) ** 2 <= (width / 2.0) ** 2
    return test


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def ring_rect(x0, y0, x1, y1, width):
    inner = rect(x0 + width, y0 + width, x1 - width, y1 - width)
    outer = rect(x0, y0, x1, y1)
    return lambda x, y: outer(x, y) and not inner(x, y)


def round_rect(x0, y0, x1, y1, r):
    def test(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return test


def ring_round_rect(x0, y0, x1, y1, r, width):
    outer = round_rect(x0, y0, x1, y1, r)
    inner = round_rect(x0 + width, y0 + width, x1 - width, y1 - width, max(0.5, r - width))
    return lambda x, y: outer(x, y) and not inner(x, y)


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def ring_ellipse(cx, cy, rx, ry, width):
    outer = ellipse(cx, cy, rx, ry)
    inner = ellipse(cx, cy, rx - width, ry - width)
    return lambda x, y: outer(x, y) and not inner(x, y)


def polygon(points):
    def test(x, y):
        inside = False
        n = len(points)
        for i in range(n):
            xa, ya = points[i]
            xb, yb = points[(i + 1) % n]
            if (ya > y) != (yb > y) and x < xa + (y - ya) * (xb - xa) / (yb - ya):
                inside = not inside
        return inside
    return test


def outlined(canvas, test_of_width, colour=BLACK):
    """A shape given as a function of its stroke width: white halo first, then colour."""
    canvas.add(test_of_width(3.5), WHITE)
    canvas.add(test_of_width(1.5), colour)


def polyline(points, width, closed=False):
    tests = [segment(points[i][0], points[i][1], points[i + 1][0], points[i + 1][1], width)
             for i in range(len(points) - 1)]
    if closed:
        tests.append(segment(points[-1][0], points[-1][1], points[0][0], points[0][1], width))
    return lambda x, y: any(t(x, y) for t in tests)


# ---- building blocks

def crosshair(canvas, hx=7.5, hy=7.5):
    outlined(canvas, lambda w: lambda x, y: segment(hx, hy - 7, hx, hy + 7, w)(x, y) or
             segment(hx - 7, hy, hx + 7, hy, w)(x, y))


def badge(canvas, inner, filled_shape=None):
    """A small picture at the lower right of a cross cursor: white backing, then the shape."""
    canvas.add(rect(15, 15, 31, 31), (255, 255, 255, 230))
    canvas.add(ring_rect(15, 15, 31, 31, 1), (120, 120, 120, 255))
    inner(canvas)


def bucket(canvas, fill=PAINT):
    # A tilted pail with paint running from its lip; the drop's tip is the hot spot.
    body = polygon([(9, 6), (21, 12), (17, 24), (5, 18)])
    canvas.add(lambda x, y: body(x, y) or segment(9, 6, 21, 12, 4)(x, y), WHITE)
    canvas.add(polygon([(10, 8), (20, 13), (16.5, 22.5), (6.5, 17.5)]), (150, 150, 150, 255))
    canvas.add(segment(9, 6, 21, 12, 2), BLACK)
    canvas.add(polyline([(9, 6), (5, 18), (17, 24), (21, 12)], 1.5), BLACK)
    canvas.add(segment(11, 3, 17, 6, 1.5), BLACK)
    canvas.add(segment(21, 12, 25, 20, 4), WHITE)
    canvas.add(segment(21, 12, 25, 20, 2.5), fill)
    canvas.add(ellipse(25.5, 21, 2.5, 3), fill)


def no_sign(canvas, cx=24, cy=24, r=6):
    canvas.add(ellipse(cx, cy, r + 1.5, r + 1.5), WHITE)
    canvas.add(ring_ellipse(cx, cy, r, r, 1.8), NO_SIGN)
    d = r / math.sqrt(2)
    canvas.add(segment(cx - d, cy - d, cx + d, cy + d, 1.8), NO_SIGN)


def letter_t(canvas, x0, y0, x1, y1, filled):
    colour = BLACK if filled else (60, 60, 60, 255)
    mid = (x0 + x1) / 2.0
    canvas.add(segment(x0, y0, x1, y0, 3 if filled else 2), colour)
    canvas.add(segment(mid, y0, mid, y1, 3 if filled else 2), colour)


# ---- the cursors: name -> (hot spot, drawing)

def shape_cursor(shape_outline, shape_fill, pressed):
    def draw(c):
        crosshair(c)

        def inner(cv):
            if pressed and shape_fill:
                cv.add(shape_fill, PAINT)
            cv.add(shape_outline, BLACK)
        badge(c, inner)
    return (7, 7), draw


def line_cursor(pressed):
    def draw(c):
        crosshair(c)
        badge(c, lambda cv: cv.add(segment(18, 28, 28, 18, 3 if pressed else 1.6), PAINT if pressed else BLACK))
    return (7, 7), draw


def text_cursor(pressed):
    def draw(c):
        crosshair(c)

        def inner(cv):
            if pressed:
                cv.add(rect(17, 17, 29, 29), (200, 225, 250, 255))
            letter_t(cv, 18, 19, 28, 28, True)
        badge(c, inner)
    return (7, 7), draw


POLY = [(18, 28), (19, 18), (28, 21), (24, 28)]


def poly_cursor(drawing):
    def draw(c):
        crosshair(c)

        def inner(cv):
            cv.add(polyline(POLY, 1.6, closed=not drawing), BLACK)
            for (x, y) in POLY:
                cv.add(rect(x - 1.5, y - 1.5, x + 1.5, y + 1.5), PAINT if drawing else BLACK)
        badge(c, inner)
    return (7, 7), draw


def bucket_cursor(extra):
    def draw(c):
        bucket(c)
        if extra:
            extra(c)
    return (26, 24), draw


def small(test_builder):
    """A mark in the top-right corner of the bucket cursors telling what is filled."""
    def draw(c):
        c.add(rect(21, 0, 31, 10), WHITE)
        test_builder(c)
    return draw


def eraser_cursor(nothing):
    def draw(c):
        body = polygon([(4, 20), (16, 8), (26, 14), (14, 26)])
        c.add(lambda x, y: body(x, y) or polyline([(4, 20), (16, 8), (26, 14), (14, 26)], 4, True)(x, y), WHITE)
        c.add(body, ERASER)
        c.add(polygon([(4, 20), (10, 14), (20, 20), (14, 26)]), (245, 245, 245, 255))
        c.add(polyline([(4, 20), (16, 8), (26, 14), (14, 26)], 1.5, True), BLACK)
        c.add(segment(10, 14, 20, 20, 1.2), BLACK)
        if nothing:
            no_sign(c, 25, 25, 5)
    return (5, 21), draw


def eyedropper_cursor():
    def draw(c):
        outlined(c, lambda w: segment(3, 28, 17, 14, w + 3))
        c.add(segment(4, 27, 16, 15, 2.5), (230, 230, 230, 255))
        outlined(c, lambda w: segment(17, 14, 25, 6, w + 5))
        c.add(segment(17, 14, 25, 6, 6), (60, 60, 60, 255))
        outlined(c, lambda w: segment(14, 11, 20, 17, w + 1))
    return (2, 29), draw


def scroll_cursor():
    def draw(c):
        def arrows(w):
            tests = [segment(16, 3, 16, 29, w), segment(3, 16, 29, 16, w),
                     polyline([(11, 8), (16, 3), (21, 8)], w), polyline([(11, 24), (16, 29), (21, 24)], w),
                     polyline([(8, 11), (3, 16), (8, 21)], w), polyline([(24, 11), (29, 16), (24, 21)], w)]
            return lambda x, y: any(t(x, y) for t in tests)
        outlined(c, arrows)
        c.add(ellipse(16, 16, 3, 3), PAINT)
    return (16, 16), draw


def zoom_cursor(plus):
    def draw(c):
        outlined(c, lambda w: segment(20, 20, 29, 29, w + 3))
        c.add(ellipse(12, 12, 10.5, 10.5), WHITE)
        c.add(ellipse(12, 12, 8, 8), (225, 238, 250, 255))
        c.add(ring_ellipse(12, 12, 9.5, 9.5, 2), BLACK)
        c.add(segment(7.5, 12, 16.5, 12, 2.2), BLACK)
        if plus:
            c.add(segment(12, 7.5, 12, 16.5, 2.2), BLACK)
    return (12, 12), draw


def drag_cursor(mark):
    """An arrow carrying a sheet: moving items; with a plus copying them, with the sign nowhere."""
    def draw(c):
        arrow = polygon([(1, 1), (1, 17), (5, 13), (8, 20), (11, 19), (8, 12), (13, 12)])
        c.add(lambda x, y: arrow(x, y) or polyline([(1, 1), (1, 17), (5, 13), (8, 20), (11, 19), (8, 12), (13, 12)],
                                                   2.5, True)(x, y), WHITE)
        c.add(polyline([(1, 1), (1, 17), (5, 13), (8, 20), (11, 19), (8, 12), (13, 12)], 1.2, True), BLACK)
        c.add(polygon([(1.8, 3), (1.8, 15), (5.2, 11.6), (8.5, 18.5), (10, 18), (6.8, 11), (11, 11)]), BLACK)
        if mark != "none":
            c.add(rect(11, 15, 24, 28), WHITE)
            c.add(ring_rect(11, 15, 24, 28, 1.2), BLACK)
            for row in (19, 22, 25):
                c.add(segment(13.5, row, 21.5, row, 1), (120, 120, 120, 255))
        if mark == "copy":
            c.add(rect(20, 20, 31, 31), WHITE)
            c.add(ring_rect(20, 20, 31, 31, 1), BLACK)
            c.add(segment(22.5, 25.5, 28.5, 25.5, 1.8), BLACK)
            c.add(segment(25.5, 22.5, 25.5, 28.5, 1.8), BLACK)
        if mark == "none":
            no_sign(c, 21, 23, 6)
    return (1, 1), draw


def pencil_cursor():
    # A pencil lying from the upper right down to its tip at the lower left.
    def draw(c):
        outlined(c, lambda w: segment(7, 25, 26, 6, w + 6))
        c.add(segment(9, 23, 24, 8, 6), (240, 190, 60, 255))
        c.add(segment(24.5, 7.5, 26.5, 5.5, 6.5), ERASER)
        c.add(segment(22, 10, 23.5, 8.5, 7), (170, 170, 170, 255))
        c.add(polygon([(2.5, 29.5), (5, 21.5), (10.5, 27)]), (235, 205, 160, 255))
        c.add(polygon([(2.5, 29.5), (3.6, 26), (6, 28.4)]), BLACK)
        c.add(polyline([(5, 21.5), (2.5, 29.5), (10.5, 27)], 1.2), BLACK)
        c.add(polyline([(5, 21.5), (22, 4.5), (27.5, 10), (10.5, 27)], 1.2), BLACK)
    return (2, 29), draw


def stamp_cursor(source_set):
    # A rubber stamp: round handle, neck, wide foot; the middle of its face is the hot spot.
    def draw(c):
        body = [ellipse(16, 7, 5.5, 5), rect(13.5, 10, 18.5, 18), round_rect(6, 17, 26, 24, 2), rect(7, 24, 25, 27)]
        c.add(lambda x, y: any(t(x, y) for t in body) or round_rect(4.5, 15.5, 27.5, 28.5, 3)(x, y) or
              ellipse(16, 7, 7, 6.5)(x, y), WHITE)
        c.add(ellipse(16, 7, 5, 4.5), (150, 95, 60, 255))
        c.add(rect(14, 10.5, 18, 17.5), (150, 95, 60, 255))
        c.add(round_rect(6.5, 17.5, 25.5, 23.5, 2), (110, 110, 110, 255))
        c.add(rect(7.5, 24, 24.5, 26.5), PAINT if source_set else (40, 40, 40, 255))
        c.add(ring_ellipse(16, 7, 5, 4.5, 1.2), BLACK)
        c.add(ring_round_rect(6.5, 17.5, 25.5, 23.5, 2, 1.2), BLACK)
        if not source_set:
            # Not yet a source to copy from: a small target to click on one.
            c.add(ellipse(26, 6, 5.5, 5.5), WHITE)
            c.add(ring_ellipse(26, 6, 4, 4, 1.3), NO_SIGN)
            c.add(lambda x, y: segment(26, 0.5, 26, 11.5, 1.3)(x, y) or segment(20.5, 6, 31.5, 6, 1.3)(x, y), NO_SIGN)
    return (16, 25), draw


def hand_cursor():
    # An open hand, palm towards the viewer: four fingers, a thumb, the palm.
    def draw(c):
        fingers = [(10, 6, 10, 17), (14, 3.5, 14, 16), (18, 3.5, 18, 16), (22, 6, 22, 17)]

        def hand(w):
            parts = [segment(x0, y0, x1, y1, 3.2 + w) for (x0, y0, x1, y1) in fingers]
            parts.append(segment(5, 15, 10, 21, 3.2 + w))
            parts.append(round_rect(8.5 - w / 2, 13 - w / 2, 23.5 + w / 2, 28 + w / 2, 4))
            return lambda x, y: any(t(x, y) for t in parts)
        c.add(hand(3), WHITE)
        c.add(hand(1.4), BLACK)
        c.add(hand(0), (255, 224, 190, 255))
        for (x0, y0, x1, y1) in fingers[1:]:
            c.add(segment(x0 - 2, 14, x0 - 2, 17, 0.8), BLACK)
    return (16, 16), draw


CURSORS = {
    # dragging album items: no drop, move, copy
    "148": drag_cursor("none"),
    "149": drag_cursor("move"),
    "717": drag_cursor("copy"),
    # paint bucket: outline area, nothing, page background, texts, rectangles, ellipses, polygons
    "653": bucket_cursor(small(lambda c: c.add(ring_ellipse(26, 5, 4.5, 4.5, 1.2), BLACK))),
    "1003": bucket_cursor(lambda c: no_sign(c, 25, 7, 5)),
    "1004": bucket_cursor(small(lambda c: (c.add(rect(22, 0.5, 30, 9.5), PAINT), c.add(ring_rect(22, 0.5, 30, 9.5, 1), BLACK)))),
    "1005": bucket_cursor(small(lambda c: letter_t(c, 22, 1, 30, 9.5, True))),
    "1006": bucket_cursor(small(lambda c: c.add(ring_rect(22, 1.5, 30.5, 9, 1.2), BLACK))),
    "1008": bucket_cursor(small(lambda c: c.add(ring_ellipse(26.3, 5.3, 4.5, 3.5, 1.2), BLACK))),
    "1009": bucket_cursor(small(lambda c: c.add(polyline([(22, 9), (26, 1), (30.5, 9)], 1.2, True), BLACK))),
    # eraser, eye dropper, scroll, zoom
    "654": eraser_cursor(False),
    "1007": eraser_cursor(True),
    "655": eyedropper_cursor(),
    "1002": scroll_cursor(),
    # picture editing: pencil, clone stamp before and after its source is set, hand
    "804": pencil_cursor(),
    "803": stamp_cursor(False),
    "1010": stamp_cursor(True),
    "1001": hand_cursor(),
    "CURSOR_ZOOM_PLUS": zoom_cursor(True),
    "CURSOR_ZOOM_MINUS": zoom_cursor(False),
    # creating tools: idle and pressed
    "1329": line_cursor(False),
    "1018": line_cursor(True),
    "1013": shape_cursor(ring_rect(17.5, 19, 29, 28, 1.4), rect(17.5, 19, 29, 28), False),
    "1012": shape_cursor(ring_rect(17.5, 19, 29, 28, 1.4), rect(17.5, 19, 29, 28), True),
    "1331": shape_cursor(ring_round_rect(17.5, 19, 29, 28, 3, 1.4), round_rect(17.5, 19, 29, 28, 3), False),
    "1330": shape_cursor(ring_round_rect(17.5, 19, 29, 28, 3, 1.4), round_rect(17.5, 19, 29, 28, 3), True),
    "1017": shape_cursor(ring_ellipse(23.3, 23.5, 6, 4.6, 1.4), ellipse(23.3, 23.5, 6, 4.6), False),
    "1016": shape_cursor(ring_ellipse(23.3, 23.5, 6, 4.6, 1.4), ellipse(23.3, 23.5, 6, 4.6), True),
    "1015": text_cursor(False),
    "1014": text_cursor(True),
    "1011": poly_cursor(False),
    "967": poly_cursor(True),
}


def png_bytes(rows, hotspot):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"tEXt", b"HotspotX\x00" + str(hotspot[0]).encode()) +
            chunk(b"tEXt", b"HotspotY\x00" + str(hotspot[1]).encode()) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "res", "cursors")
    os.makedirs(folder, exist_ok=True)
    for name, (hotspot, draw) in sorted(CURSORS.items()):
        canvas = Canvas()
        draw(canvas)
        with open(os.path.join(folder, name + ".png"), "wb") as out:
            out.write(png_bytes(canvas.render(), hotspot))


if __name__ == "__main__":
    main()
