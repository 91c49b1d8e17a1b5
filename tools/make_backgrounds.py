#!/usr/bin/env python3
"""Draws the album "Papiere und Verläufe" of the backgrounds: patterns, gradients and paper
textures of our own at print resolution.

    make_backgrounds.py OUT

OUT is the program's Albums/Hintergruende folder; the tool writes "album1.zip", the
pictures below "bilder/album1" and "albums.dat" (listing album0.zip, the small album the
data set stages, and album1.zip). Patterns and paper textures are tiles of 600 x 600
pixels (5 cm at 300 dpi) that join without a seam; gradients are whole pages the program
stretches. A picture drawn by an earlier build with the same tools comes from the render
cache (render_cache.py).
"""
import math
import os
import random
import shutil
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_clipart_albums as albums  # noqa: E402
import render_cache  # noqa: E402

TILE = 600
PAGE_W, PAGE_H = 1240, 1754      # a gradient over an A4 page at 150 dpi: smooth when stretched


def mix(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t + 0.5) for i in range(3))


def smooth(edge, value, width=1.5):
    """0 well inside (value < edge), 1 well outside, a soft step of `width` pixels between."""
    return min(1.0, max(0.0, (value - edge) / width + 0.5))


def rows_of(width, height, color_at):
    rows = []
    for y in range(height):
        line = bytearray(width * 4)
        for x in range(width):
            r, g, b = color_at(x, y)
            line[4 * x:4 * x + 4] = bytes((r, g, b, 255))
        rows.append(line)
    return rows


def periodic_noise(seed, cells):
    """Value noise on a grid of cells x cells that repeats every TILE pixels."""
    rnd = random.Random(seed)
    grid = [[rnd.random() for _ in range(cells)] for _ in range(cells)]
    step = TILE / cells

    def at(x, y):
        gx, gy = x / step, y / step
        x0, y0 = int(gx) % cells, int(gy) % cells
        x1, y1 = (x0 + 1) % cells, (y0 + 1) % cells
        fx, fy = gx - int(gx), gy - int(gy)
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        top = grid[y0][x0] + (grid[y0][x1] - grid[y0][x0]) * fx
        bottom = grid[y1][x0] + (grid[y1][x1] - grid[y1][x0]) * fx
        return top + (bottom - top) * fy
    return at


# ---- patterns (tiles) --------------------------------------------------------------------

def dots(x, y):
    ground, dot = (252, 246, 236), (226, 120, 120)
    period = TILE / 6
    cx, cy = (x % period) - period / 2, (y % period) - period / 2
    return mix(dot, ground, smooth(period * 0.22, math.hypot(cx + 0.5, cy + 0.5)))


def diagonal_stripes(x, y):
    ground, stripe = (236, 244, 250), (150, 190, 220)
    period = TILE / 8                    # 8 stripes across the tile: the diagonal repeats
    d = abs((x + y) % period - period / 2) / math.sqrt(2)
    return mix(stripe, ground, smooth(period * 0.12, d))


def gingham(x, y):
    ground, colour = (255, 255, 255), (200, 70, 70)
    period = TILE / 10
    a = 0.45 if (x % period) < period / 2 else 0.0
    b = 0.45 if (y % period) < period / 2 else 0.0
    return mix(ground, colour, a + b)


def waves(x, y):
    ground, wave = (238, 248, 246), (90, 170, 170)
    period = TILE / 6
    centre = period / 2 + period * 0.18 * math.sin(2 * math.pi * x / (TILE / 3))
    d = abs((y % period) - centre)
    return mix(wave, ground, smooth(period * 0.08, d))


def harlequin(x, y):
    a, b = (246, 234, 210), (224, 196, 150)
    size = TILE / 6
    u, v = (x % size) / size - 0.5, (y % size) / size - 0.5
    return a if abs(u) + abs(v) < 0.5 else b


def little_hearts(x, y):
    ground, heart = (255, 244, 246), (220, 90, 120)
    period = TILE / 5
    u = ((x % period) - period / 2) / (period * 0.3)
    v = (period / 2 - (y % period)) / (period * 0.3) + 0.2
    inside = (u * u + v * v - 1) ** 3 - u * u * v ** 3
    return mix(heart, ground, smooth(0.0, inside, 0.08))


def scales(x, y):
    ground, line_colour = (234, 242, 228), (120, 160, 110)
    size = TILE / 8
    row = int(y // (size / 2))
    shift = size / 2 if row % 2 else 0.0
    cx = ((x + shift) % size) - size / 2
    cy = (y % (size / 2))
    d = math.hypot(cx, cy)
    return mix(line_colour, ground, smooth(1.2, abs(d - size / 2)))


# ---- paper textures (tiles) ----------------------------------------------------------------

def handmade_paper():
    coarse, fine = periodic_noise(1, 12), periodic_noise(2, 60)
    fibres = random.Random(3)
    specks = {(fibres.randrange(TILE), fibres.randrange(TILE)) for _ in range(900)}

    def at(x, y):
        shade = 0.6 * coarse(x, y) + 0.4 * fine(x, y)
        c = mix((236, 226, 200), (250, 244, 228), shade)
        return mix(c, (200, 186, 150), 0.5) if (x, y) in specks else c
    return at


def recycled_paper():
    noise = periodic_noise(4, 40)
    rnd = random.Random(5)
    specks = {(rnd.randrange(TILE), rnd.randrange(TILE)): rnd.choice([(90, 90, 90), (150, 120, 90), (110, 130, 160)])
              for _ in range(700)}

    def at(x, y):
        c = mix((222, 220, 212), (236, 234, 226), noise(x, y))
        return specks.get((x, y), c)
    return at


def linen():
    noise = periodic_noise(6, 30)

    def at(x, y):
        weave = 0.5 + 0.25 * math.sin(2 * math.pi * x / 6) + 0.25 * math.sin(2 * math.pi * y / 6)
        return mix((222, 214, 196), (246, 240, 226), 0.55 * weave + 0.45 * noise(x, y))
    return at


# ---- gradients (pages) -------------------------------------------------------------------

def sky(x, y):
    return mix((120, 170, 230), (240, 248, 255), y / (PAGE_H - 1))


def sunset(x, y):
    t = y / (PAGE_H - 1)
    return mix((250, 210, 120), (230, 110, 90), t * 2) if t < 0.5 else mix((230, 110, 90), (110, 60, 120), t * 2 - 1)


def rose_glow(x, y):
    d = math.hypot(x - PAGE_W / 2, y - PAGE_H / 2) / math.hypot(PAGE_W / 2, PAGE_H / 2)
    return mix((255, 248, 248), (230, 170, 185), d)


ITEMS = [
    # file, title, tile, size, colour function
    ("punkte", "Punkte rot", True, TILE, dots),
    ("streifen_diagonal", "Streifen diagonal", True, TILE, diagonal_stripes),
    ("vichy", "Vichy-Karo", True, TILE, gingham),
    ("wellen_tuerkis", "Wellen türkis", True, TILE, waves),
    ("rauten", "Rauten", True, TILE, harlequin),
    ("herzchen", "Herzchen", True, TILE, little_hearts),
    ("schuppen", "Schuppen grün", True, TILE, scales),
    ("buettenpapier", "Büttenpapier", True, TILE, None),
    ("recyclingpapier", "Recyclingpapier", True, TILE, None),
    ("leinen", "Leinenstruktur", True, TILE, None),
    ("verlauf_himmel", "Verlauf Himmelblau", False, None, sky),
    ("verlauf_abendrot", "Verlauf Abendrot", False, None, sunset),
    ("verlauf_rose", "Verlauf Rosé", False, None, rose_glow),
]
TEXTURES = {"buettenpapier": handmade_paper, "recyclingpapier": recycled_paper, "leinen": linen}


def draw(name, size, colour):
    """The picture of one item (a 24-bit bitmap) and its thumbnail."""
    colour = colour or TEXTURES[name]()
    width, height = (size, size) if size else (PAGE_W, PAGE_H)
    rows = rows_of(width, height, colour)
    picture, _ = albums.picture_and_mask(width, height, rows)
    return picture, albums.thumbnail(width, height, rows)


def main():
    if len(sys.argv) != 2:
        sys.exit("make_backgrounds.py OUT")
    out = sys.argv[1]
    staging = os.path.join(out, ".entstehung", "album1")
    objects = ""
    source = render_cache.source_of(__file__, albums.__file__)
    render_cache.prune()
    for name, title, tile, size, colour in ITEMS:
        picture, thumb = render_cache.cached(render_cache.key_of("backgrounds", source, name),
                                             lambda: draw(name, size, colour))
        albums.write(os.path.join(out, "bilder", "album1", name + ".bmp"), picture)
        albums.write(os.path.join(staging, name + ".bmp(0).thumb.bmp"), thumb)
        albums.write(os.path.join(staging, name + ".bmp(0).xml"),
                     '<?xml version="1.0" encoding="UTF-8"?>\n<OBJECT><PROPERTIES url="\\bilder\\album1\\%s.bmp" '
                     'thumbnail="%s.bmp(0).thumb.bmp" title="%s" width="0" height="0" relativepath="true" '
                     'crc32="%d" tile="%s"/></OBJECT>\n'
                     % (name, name, albums.xml_text(title), zlib.crc32(picture), "true" if tile else "false"))
        objects += '<OBJECT href="%s.bmp(0).xml"/>' % name
    albums.write(os.path.join(staging, "index.xml"),
                 albums.album_index("Papiere und Verläufe", "Muster, Papierstrukturen und Farbverläufe", objects))
    albums.pack(staging, os.path.join(out, "album1.zip"))
    shutil.rmtree(os.path.join(out, ".entstehung"), ignore_errors=True)
    albums.write(os.path.join(out, "albums.dat"), '<ALBUMS><ALBUM path="\\album0.zip"/><ALBUM path="\\album1.zip"/></ALBUMS>')


if __name__ == "__main__":
    main()
