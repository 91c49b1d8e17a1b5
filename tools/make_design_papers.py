#!/usr/bin/env python3
"""Draws the album "Briefpapiere" of the design papers: twelve A4 letter papers of our own,
drawn as vector pictures and rendered with librsvg at print resolution (300 dpi).

    make_design_papers.py OUT

OUT is the program's Albums/DesignPapier folder; the tool writes "album1.zip", the pictures
below "bilder/album1" (PNG on white, 2480 x 3508 pixels) and "albums.dat" (listing album0.zip,
the small album the data set stages, and album1.zip). The papers' descriptions for the
information dialog are in data/DPBackgrounds/DPB_Info.txt. Without rsvg-convert or vips only
the small album is listed, and the tool says so. A paper rendered by an earlier build with the
same tools and programs comes from the render cache (render_cache.py).
"""
import math
import os
import random
import shutil
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_clipart_albums as albums  # noqa: E402
import render_cache  # noqa: E402

WIDTH_MM, HEIGHT_MM = 210, 297
DPI = 300
PIXELS = (round(WIDTH_MM / 25.4 * DPI), round(HEIGHT_MM / 25.4 * DPI))


def svg(body, ground="#ffffff"):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%dmm" height="%dmm" viewBox="0 0 %d %d">'
            '<rect width="%d" height="%d" fill="%s"/>%s</svg>'
            % (WIDTH_MM, HEIGHT_MM, WIDTH_MM, HEIGHT_MM, WIDTH_MM, HEIGHT_MM, ground, body))


def heart(x, y, size, colour):
    s = size / 2.0
    return ('<path d="M %.2f %.2f C %.2f %.2f %.2f %.2f %.2f %.2f C %.2f %.2f %.2f %.2f %.2f %.2f Z" fill="%s"/>'
            % (x, y + s, x - 2.2 * s, y - 0.4 * s, x - 0.8 * s, y - 1.8 * s, x, y - 0.7 * s,
               x + 0.8 * s, y - 1.8 * s, x + 2.2 * s, y - 0.4 * s, x, y + s, colour))


def star(x, y, outer, colour, points=5):
    corners = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else outer * 0.45
        a = math.pi * i / points - math.pi / 2
        corners.append("%.2f,%.2f" % (x + r * math.cos(a), y + r * math.sin(a)))
    return '<polygon points="%s" fill="%s"/>' % (" ".join(corners), colour)


def leaf(x, y, length, angle, colour):
    return ('<path d="M 0 0 Q %.2f %.2f %.2f 0 Q %.2f %.2f 0 0 Z" fill="%s" transform="translate(%.2f %.2f) '
            'rotate(%.1f)"/>' % (length / 2, -length / 4, length, length / 2, length / 4, colour, x, y, angle))


def snowflake(x, y, r, colour):
    arms = ""
    for i in range(6):
        a = 60 * i
        arms += ('<g transform="rotate(%d)"><line x1="0" y1="0" x2="0" y2="%.2f"/><line x1="0" y1="%.2f" x2="%.2f" '
                 'y2="%.2f"/><line x1="0" y1="%.2f" x2="%.2f" y2="%.2f"/></g>'
                 % (a, -r, -r * 0.6, r * 0.25, -r * 0.85, -r * 0.6, -r * 0.25, -r * 0.85))
    return ('<g transform="translate(%.2f %.2f)" stroke="%s" stroke-width="%.2f" stroke-linecap="round">%s</g>'
            % (x, y, colour, r * 0.09, arms))


def border_points(margin, step):
    """Points along a rectangle `margin` millimetres inside the page, about `step` apart."""
    w, h = WIDTH_MM - 2 * margin, HEIGHT_MM - 2 * margin
    nx, ny = max(1, round(w / step)), max(1, round(h / step))
    points = [(margin + w * i / nx, margin) for i in range(nx)]
    points += [(WIDTH_MM - margin, margin + h * i / ny) for i in range(ny)]
    points += [(WIDTH_MM - margin - w * i / nx, HEIGHT_MM - margin) for i in range(nx)]
    points += [(margin, HEIGHT_MM - margin - h * i / ny) for i in range(ny)]
    return points


def rose_garland():
    body = ""
    for i, (x, y) in enumerate(border_points(9, 14)):
        body += leaf(x, y, 7, 45 + 90 * (i % 4), "#6f9a5a")
        body += '<circle cx="%.2f" cy="%.2f" r="3.2" fill="#d9607a"/><circle cx="%.2f" cy="%.2f" r="1.6" ' \
                'fill="#f3b0bf"/>' % (x, y, x, y)
    return svg(body, "#fffafa")


def waves_top_bottom():
    def band(y0, flip):
        d = "M 0 %.1f" % y0
        for i in range(0, WIDTH_MM + 10, 10):
            d += " Q %.1f %.1f %.1f %.1f" % (i + 5, y0 + (6 if (i // 10) % 2 else -6) * flip, i + 10, y0)
        edge = 0 if flip > 0 else HEIGHT_MM
        return d + " L %d %d L 0 %d Z" % (WIDTH_MM, edge, edge)
    body = '<path d="%s" fill="#9fd3dc"/><path d="%s" fill="#4aa3b5"/>' % (band(32, 1), band(24, 1))
    body += '<path d="%s" fill="#9fd3dc"/><path d="%s" fill="#4aa3b5"/>' % (band(HEIGHT_MM - 32, -1),
                                                                             band(HEIGHT_MM - 24, -1))
    return svg(body)


def gold_frame():
    body = ('<rect x="8" y="8" width="194" height="281" fill="none" stroke="#b8912e" stroke-width="1.6"/>'
            '<rect x="11" y="11" width="188" height="275" fill="none" stroke="#d8b85c" stroke-width="0.5"/>')
    for x, y in ((11, 11), (199, 11), (11, 286), (199, 286)):
        body += star(x, y, 4.5, "#b8912e", 4)
    return svg(body, "#fffdf5")


def dotted_border():
    colours = ["#e36b5c", "#f2b33d", "#62b36f", "#4f8fd6", "#a66fc9"]
    body = "".join('<circle cx="%.2f" cy="%.2f" r="2.1" fill="%s"/>' % (x, y, colours[i % len(colours)])
                   for i, (x, y) in enumerate(border_points(8, 7)))
    return svg(body)


def starry_head():
    rnd = random.Random(11)
    body = ('<defs><linearGradient id="night" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#1d2a5c"/>'
            '<stop offset="1" stop-color="#3f5a9e"/></linearGradient></defs>'
            '<rect width="210" height="48" fill="url(#night)"/>')
    for _ in range(40):
        body += star(rnd.uniform(4, 206), rnd.uniform(4, 44), rnd.uniform(0.8, 2.4), "#fff3b0")
    body += '<rect y="48" width="210" height="1.5" fill="#f2cf5b"/>'
    return svg(body)


def leafy_corners():
    body = ""
    for cx, cy, turn in ((0, 0, 0), (210, 0, 90), (210, 297, 180), (0, 297, 270)):
        for i in range(9):
            angle = turn + 5 + i * 10
            length = 20 + (i % 3) * 8
            body += leaf(cx, cy, length, angle, ["#7aa55b", "#a3c46b", "#5c8a48"][i % 3])
    return svg(body, "#fbfdf7")


def gradient_head():
    body = ('<defs><linearGradient id="head" x1="0" y1="0" x2="1" y2="0"><stop offset="0" stop-color="#e86a92"/>'
            '<stop offset="1" stop-color="#f7b267"/></linearGradient></defs>'
            '<rect width="210" height="38" fill="url(#head)"/><rect y="287" width="210" height="10" fill="url(#head)"/>')
    return svg(body)


def side_stripes():
    colours = ["#2f6f8f", "#5fa8c8", "#a8d5e6"]
    body = "".join('<rect x="%d" width="6" height="297" fill="%s"/>' % (i * 6, colours[i]) for i in range(3))
    return svg(body)


def scattered_hearts():
    rnd = random.Random(7)
    body = ""
    for x, y in border_points(10, 18):
        body += heart(x + rnd.uniform(-3, 3), y + rnd.uniform(-3, 3), rnd.uniform(4, 7),
                      rnd.choice(["#e0506e", "#f08aa0", "#c93a5a"]))
    return svg(body, "#fff7f9")


def confetti():
    rnd = random.Random(3)
    colours = ["#e94f37", "#f6c445", "#3fa7d6", "#59cd90", "#a970ff"]
    body = ""
    for _ in range(160):
        x, y = rnd.uniform(0, 210), rnd.uniform(0, 297)
        if 22 < x < 188 and 22 < y < 275:
            continue
        body += ('<rect x="-1.6" y="-0.7" width="3.2" height="1.4" fill="%s" transform="translate(%.2f %.2f) '
                 'rotate(%d)"/>' % (rnd.choice(colours), x, y, rnd.randrange(180)))
    return svg(body)


def snowflakes():
    rnd = random.Random(5)
    body = '<rect width="210" height="30" fill="#dcecf7"/><rect y="267" width="210" height="30" fill="#dcecf7"/>'
    for i in range(14):
        body += snowflake(7.5 + i * 15, 15, rnd.uniform(4, 6.5), "#6d9dc5")
        body += snowflake(7.5 + i * 15, 282, rnd.uniform(4, 6.5), "#6d9dc5")
    return svg(body)


def ruled_with_margin():
    body = "".join('<line x1="15" y1="%.1f" x2="200" y2="%.1f" stroke="#9bb7d4" stroke-width="0.25"/>' % (y, y)
                   for y in [40 + 8.5 * i for i in range(29)])
    body += '<line x1="30" y1="0" x2="30" y2="297" stroke="#e07a7a" stroke-width="0.4"/>'
    return svg(body, "#fffef8")


PAPERS = [
    # file, title, drawing
    ("rosenranke", "Rosenranke", rose_garland),
    ("wellen", "Wellen oben und unten", waves_top_bottom),
    ("goldrahmen", "Goldrahmen", gold_frame),
    ("punkterand", "Bunter Punkterand", dotted_border),
    ("sternenhimmel", "Sternenhimmel", starry_head),
    ("blaetterecken", "Blätterecken", leafy_corners),
    ("farbverlauf", "Farbverlauf Rosé-Orange", gradient_head),
    ("seitenstreifen", "Seitenstreifen blau", side_stripes),
    ("herzen", "Herzen am Rand", scattered_hearts),
    ("konfetti", "Konfetti", confetti),
    ("schneeflocken", "Schneeflocken", snowflakes),
    ("liniert_rand", "Liniert mit Rand", ruled_with_margin),
]


def render(name, drawing, work):
    """The paper as a PNG on white at 300 dpi, and its 64 x 48 thumbnail."""
    source = os.path.join(work, name + ".svg")
    with open(source, "w", encoding="utf-8") as f:
        f.write(drawing)
    full, flat = os.path.join(work, name + ".rgba.png"), os.path.join(work, name + ".png")
    subprocess.run(["rsvg-convert", "-w", str(PIXELS[0]), "-h", str(PIXELS[1]), "-o", full, source], check=True,
                   timeout=600)
    # The paper's ground covers the page: librsvg writes it without alpha.
    albums.vips("copy", full, flat, "--xres", str(DPI / 25.4), "--yres", str(DPI / 25.4))
    width, height, rows = albums.rsvg(source, ["-w", str(round(240 * WIDTH_MM / HEIGHT_MM)), "-h", "240"])
    with open(flat, "rb") as f:
        return f.read(), albums.thumbnail(width, height, rows)


def main():
    if len(sys.argv) != 2:
        sys.exit("make_design_papers.py OUT")
    out = sys.argv[1]
    work = os.path.join(out, ".entstehung")
    shutil.rmtree(work, ignore_errors=True)
    archives = ["album0.zip"]
    if not all(shutil.which(tool) for tool in ("rsvg-convert", "vips")):
        print("rsvg-convert oder vips fehlt; nur das kleine Album der Designpapiere wird eingerichtet.")
    else:
        staging = os.path.join(work, "album1")
        os.makedirs(staging)
        objects = ""
        source = render_cache.source_of(__file__, albums.__file__)
        versions = albums.renderer_versions()
        render_cache.prune()
        for name, title, drawing in PAPERS:
            picture, thumb = render_cache.cached(render_cache.key_of("design-papers", source, name, *versions),
                                                 lambda: render(name, drawing(), work))
            albums.write(os.path.join(out, "bilder", "album1", name + ".png"), picture)
            albums.write(os.path.join(staging, name + ".png(0).thumb.bmp"), thumb)
            albums.write(os.path.join(staging, name + ".png(0).xml"),
                         '<?xml version="1.0" encoding="UTF-8"?>\n<OBJECT><PROPERTIES url="\\bilder\\album1\\%s.png" '
                         'thumbnail="%s.png(0).thumb.bmp" title="%s" width="0" height="0" relativepath="true" '
                         'crc32="%d"/></OBJECT>\n' % (name, name, albums.xml_text(title), zlib.crc32(picture)))
            objects += '<OBJECT href="%s.png(0).xml"/>' % name
        albums.write(os.path.join(staging, "index.xml"),
                     albums.album_index("Briefpapiere", "Briefpapiere mit Rand, Kopf und Muster", objects))
        albums.pack(staging, os.path.join(out, "album1.zip"))
        archives.append("album1.zip")
    shutil.rmtree(work, ignore_errors=True)
    albums.write(os.path.join(out, "albums.dat"),
                 "<ALBUMS>%s</ALBUMS>" % "".join('<ALBUM path="\\%s"/>' % a for a in archives))


if __name__ == "__main__":
    main()
