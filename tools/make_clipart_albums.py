#!/usr/bin/env python3
"""Builds the clipart albums of the default data set from the public-domain drawings of
Debian's openclipart-svg package.

    make_clipart_albums.py LIST SVG_ROOT OUT [--jobs N]

LIST (tools/clipart/drawings.txt) names every drawing we ship, one a line:
    path below SVG_ROOT | album | German title | keywords (comma separated)
The albums are numbered in the order they first appear (album1.zip, album2.zip, ...);
album0.zip is the small "Symbole" album that the data set stages from data/Albums/Clipart.

Every drawing is rendered with librsvg's rsvg-convert, cropped to what it draws, large enough
to print at 300 dpi at the size the editor gives a clipart dropped on a page (as large as fits
into half the page's width and half its height) on the largest page of the shipped products,
an A3 newspaper page. It is stored as the album takes it: the picture on white as a PNG file,
its mask beside it (".msk", an 8-bit grey bitmap, run-length compressed, white where the
drawing covers, grey along its smooth edges), a 64 x 48 thumbnail and an item file in the
album archive. libvips does the pixel work. OUT (the program's Albums/Clipart folder)
receives "albums.dat", the album archives and the pictures below "bilder". A drawing librsvg
cannot render is left out with a message. A drawing that an earlier build rendered with the
same tool, drawing and programs comes from the render cache (render_cache.py). Without
SVG_ROOT, rsvg-convert or vips only the small album is listed, and the tool says so.
"""
import argparse
import concurrent.futures
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import unicodedata
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import render_cache  # noqa: E402

CLIP_DPI = 300
CLIP_DPM = 11811       # 300 dpi in pixels per metre
# Half the largest shipped page (A3 portrait), in millimetres: a dropped clipart fits into it.
DROP_BOX_MM = (297 / 2.0, 420 / 2.0)
PROBE_PX = 240         # first, small rendering that finds what the drawing covers
THUMB_W, THUMB_H = 64, 48


# ---- reading the PNG that rsvg-convert writes (8-bit RGBA, not interlaced) ----------------

def read_png(data):
    """Width, height and rows of RGBA bytes of an 8-bit RGBA or RGB PNG (not interlaced)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("kein PNG")
    pos, idat, width, bpp = 8, bytearray(), 0, 4
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or color not in (2, 6) or interlace:
                raise ValueError("unerwartetes PNG-Format")
            bpp = 4 if color == 6 else 3
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    raw = zlib.decompress(bytes(idat))
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 255
        prev = line
        if bpp == 3:
            rgba = bytearray(b"\xff" * (width * 4))
            for channel in range(3):
                rgba[channel::4] = line[channel::3]
            line = rgba
        rows.append(line)
    return width, height, rows


def rsvg(svg, args):
    done = subprocess.run(["rsvg-convert", *args, svg], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=False, timeout=300)
    if done.returncode != 0 or not done.stdout:
        raise ValueError(done.stderr.decode("utf-8", "replace").strip() or "rsvg-convert schlug fehl")
    return read_png(done.stdout)


def covered_box(width, height, rows):
    """(left, top, right, bottom) of the pixels that are not fully transparent, exclusive."""
    left, top, right, bottom = width, height, 0, 0
    for y, row in enumerate(rows):
        alpha = row[3::4]
        if not any(alpha):
            continue
        xs = [x for x, a in enumerate(alpha) if a]
        left, right = min(left, xs[0]), max(right, xs[-1] + 1)
        top, bottom = min(top, y), y + 1
    return (left, top, right, bottom) if right > left else None


def drop_pixels(width, height):
    """Pixels (width, height) a drawing of this proportion needs to print at CLIP_DPI at the
    size a dropped clipart takes on the largest shipped page."""
    scale = min(DROP_BOX_MM[0] / width, DROP_BOX_MM[1] / height)
    return (max(1, math.ceil(width * scale * CLIP_DPI / 25.4)),
            max(1, math.ceil(height * scale * CLIP_DPI / 25.4)))


def render(svg, png):
    """Renders the drawing cropped to what it covers into the RGBA PNG `png`, large enough
    for print (drop_pixels); returns its width and height and a small thumbnail of it."""
    pw, ph, rows = rsvg(svg, ["-a", "-w", str(PROBE_PX), "-h", str(PROBE_PX)])
    box = covered_box(pw, ph, rows)
    if not box:
        raise ValueError("die Zeichnung ist leer")
    # One probe pixel of margin on each side, for antialiasing outside the probe's box.
    left, top = max(0, box[0] - 1), max(0, box[1] - 1)
    right, bottom = min(pw, box[2] + 1), min(ph, box[3] + 1)
    width, height = drop_pixels(right - left, bottom - top)
    scale = max(width / (right - left), height / (bottom - top))
    args = ["-a", "-w", str(round(pw * scale)), "-h", str(round(ph * scale)),
            "--page-width=%dpx" % width, "--page-height=%dpx" % height,
            "--left=%dpx" % -round(left * scale), "--top=%dpx" % -round(top * scale), "-o", png]
    done = subprocess.run(["rsvg-convert", *args, svg], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=False, timeout=600)
    if done.returncode != 0 or not os.path.isfile(png):
        raise ValueError(done.stderr.decode("utf-8", "replace").strip() or "rsvg-convert schlug fehl")
    probe = [row[4 * left:4 * right] for row in rows[top:bottom]]
    return width, height, thumbnail(right - left, bottom - top, probe)


def vips(*args):
    done = subprocess.run(["vips", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False,
                          timeout=600)
    if done.returncode != 0:
        raise ValueError(done.stderr.decode("utf-8", "replace").strip() or "vips schlug fehl")
    return done.stdout.decode("ascii", "replace").strip()


def vips_header(path, field):
    done = subprocess.run(["vipsheader", "-f", field, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=False, timeout=60)
    return done.stdout.decode("ascii", "replace").strip()


def rle8_mask(width, height, alpha):
    """The 8-bit grey mask bitmap of the alpha bytes (rows top down), run-length compressed."""
    rows = [rle8_row(alpha[y * width:(y + 1) * width]) for y in range(height - 1, -1, -1)]
    rows.append(b"\x00\x01")
    return bmp(width, height, 8, rows, GREY_PALETTE, 256, compression=1)


# ---- the album's files --------------------------------------------------------------------

def bmp(width, height, bits, rows_bottom_up, palette=b"", colors=0, compression=0):
    data = b"".join(rows_bottom_up)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(data), CLIP_DPM, CLIP_DPM,
                         colors, 0)
    offset = 14 + len(header) + len(palette)
    return struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset) + header + palette + data


GREY_PALETTE = b"".join(bytes((i, i, i, 0)) for i in range(256))


RUNS = re.compile(rb"(.)\1*", re.S)


def rle8_row(values):
    """One row of an 8-bit bitmap compressed with runs (BI_RLE8), with its end-of-line mark."""
    out = bytearray()
    for run in RUNS.finditer(bytes(values)):
        value, length = values[run.start()], run.end() - run.start()
        while length:
            part = min(length, 255)
            out += bytes((part, value))
            length -= part
    return bytes(out) + b"\x00\x00"


def picture_and_mask(width, height, rows):
    """The 24-bit picture on white and the 8-bit grey mask (the alpha, run-length
    compressed)."""
    pad24 = bytes((4 - width * 3 % 4) % 4)
    picture, mask = [], []
    for row in reversed(rows):
        out = bytearray(width * 3)
        alpha = row[3::4]
        for x in range(width):
            a = alpha[x]
            if a == 255:
                out[3 * x] = row[4 * x + 2]
                out[3 * x + 1] = row[4 * x + 1]
                out[3 * x + 2] = row[4 * x]
            elif a == 0:
                out[3 * x:3 * x + 3] = b"\xff\xff\xff"
            else:
                white = 255 * (255 - a)
                out[3 * x] = (row[4 * x + 2] * a + white) // 255
                out[3 * x + 1] = (row[4 * x + 1] * a + white) // 255
                out[3 * x + 2] = (row[4 * x] * a + white) // 255
        picture.append(bytes(out) + pad24)
        mask.append(rle8_row(alpha))
    mask.append(b"\x00\x01")
    return (bmp(width, height, 24, picture),
            bmp(width, height, 8, mask, GREY_PALETTE, 256, compression=1))


def thumbnail(width, height, rows):
    """A 64 x 48 picture of the drawing on white, kept in proportion, each pixel the mean
    of the picture's pixels below it."""
    scale = min(THUMB_W / width, THUMB_H / height)
    w, h = max(1, int(width * scale)), max(1, int(height * scale))
    x0, y0 = (THUMB_W - w) // 2, (THUMB_H - h) // 2
    out = [[(255, 255, 255)] * THUMB_W for _ in range(THUMB_H)]
    for ty in range(h):
        sy0, sy1 = int(ty / scale), max(int(ty / scale) + 1, int((ty + 1) / scale))
        for tx in range(w):
            sx0, sx1 = int(tx / scale), max(int(tx / scale) + 1, int((tx + 1) / scale))
            r = g = b = n = 0
            for sy in range(sy0, min(sy1, height), 2):
                row = rows[sy]
                for sx in range(sx0, min(sx1, width), 2):
                    a = row[4 * sx + 3]
                    r += (row[4 * sx] * a + 255 * (255 - a)) // 255
                    g += (row[4 * sx + 1] * a + 255 * (255 - a)) // 255
                    b += (row[4 * sx + 2] * a + 255 * (255 - a)) // 255
                    n += 1
            if n:
                out[y0 + ty][x0 + tx] = (r // n, g // n, b // n)
    pad = bytes((4 - THUMB_W * 3 % 4) % 4)
    lines = [b"".join(bytes((b, g, r)) for r, g, b in row) + pad for row in reversed(out)]
    return bmp(THUMB_W, THUMB_H, 24, lines)


def slug(text):
    """A file name of plain letters from a German title: "Grüner Ballon" -> "gruener_ballon"."""
    text = text.lower().replace("ä", "ae").replace("ö", "oe").replace("ü", "ue").replace("ß", "ss")
    text = unicodedata.normalize("NFKD", text).encode("ascii", "ignore").decode()
    return "_".join("".join(c if c.isalnum() else " " for c in text).split())


def xml_text(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def album_index(title, description, objects):
    """The "index.xml" of an album archive listing the item files `objects` (XML)."""
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<ALBUM><PROPERTY producer="KV" title="%s" description="%s" '
            'userAlbum="false"/><OBJECTS>%s</OBJECTS></ALBUM>\n' % (xml_text(title), xml_text(description), objects))


def read_list(path):
    """[(svg path, album, title, keywords)]; a wrong line stops the build with its number."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            fields = [field.strip() for field in line.split("|")]
            if len(fields) != 4 or not all(fields[:3]):
                sys.exit("%s:%d: erwartet: Datei | Album | Titel | Stichwörter" % (path, number))
            entries.append(tuple(fields))
    return entries


def with_resolution(png, dots_per_metre):
    """The PNG file `png` with its resolution chunk (pHYs) set to `dots_per_metre`."""
    body = struct.pack(">IIB", dots_per_metre, dots_per_metre, 1)
    chunk = struct.pack(">I4s", len(body), b"pHYs") + body + struct.pack(">I", zlib.crc32(b"pHYs" + body))
    pos, after_header = 8, None
    while pos + 8 <= len(png):
        length, kind = struct.unpack(">I4s", png[pos:pos + 8])
        end = pos + 12 + length
        if kind == b"pHYs":
            return png[:pos] + chunk + png[end:]
        if kind == b"IHDR":
            after_header = end
        pos = end
    if after_header is None:
        raise ValueError("kein PNG")
    return png[:after_header] + chunk + png[after_header:]


def render_item(svg, work):
    """The drawing's picture (PNG on white, 300 dpi), mask and thumbnail as bytes."""
    width, height, thumb = render(svg, work + ".png")
    with open(work + ".png", "rb") as f:
        has_alpha = f.read(26)[25] == 6
    # vips reads librsvg's picture as it is; the print resolution goes into the PNG file after.
    if has_alpha:
        vips("flatten", work + ".png", work + ".rgb.png", "--background", "255 255 255")
        vips("extract_band", work + ".png", work + ".alpha.raw", "3")
        with open(work + ".alpha.raw", "rb") as f:
            alpha = f.read()
    else:
        # A drawing that covers all of its box comes without alpha.
        vips("copy", work + ".png", work + ".rgb.png")
        alpha = b"\xff" * (width * height)
    with open(work + ".rgb.png", "rb") as f:
        picture = with_resolution(f.read(), CLIP_DPM)
    if len(alpha) != width * height:
        raise ValueError("unerwartete Maskengröße")
    return picture, rle8_mask(width, height, alpha), thumb


def make_item(job):
    """Renders one drawing, or takes it from the render cache: its target path and its
    picture, mask and thumbnail as bytes; None for a drawing that is left out."""
    svg, target, versions = job
    work = target + ".entstehung"
    try:
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(svg, "rb") as f:
            key = render_cache.key_of("clipart", render_cache.source_of(__file__), f.read(), *versions)
        made = render_cache.cached(key, lambda: render_item(svg, work))
        return (target, *made)
    except (ValueError, OSError, subprocess.SubprocessError, zlib.error) as error:
        print("%s: %s; die Zeichnung wird ausgelassen" % (svg, error), file=sys.stderr)
        return None
    finally:
        for suffix in (".png", ".rgb.png", ".alpha.raw"):
            if os.path.exists(work + suffix):
                os.remove(work + suffix)


def renderer_versions():
    """The versions of librsvg and libvips, which decide the rendered pictures."""
    return render_cache.program_version("rsvg-convert", "--version"), render_cache.program_version("vips", "--version")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data.encode("utf-8") if isinstance(data, str) else data)


def pack(folder, archive):
    """The folder's files as a ZIP archive, in name order."""
    with zipfile.ZipFile(archive + ".part", "w", zipfile.ZIP_DEFLATED) as z:
        for name in sorted(os.listdir(folder)):
            z.write(os.path.join(folder, name), name)
    os.replace(archive + ".part", archive)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("list")
    parser.add_argument("svg_root")
    parser.add_argument("out")
    # One drawing per processor the build may use (a CPU set included).
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    args = parser.parse_args()

    entries = read_list(args.list)
    os.makedirs(args.out, exist_ok=True)
    work = os.path.join(args.out, ".entstehung")
    shutil.rmtree(work, ignore_errors=True)
    archives = ["album0.zip"]
    if not os.path.isdir(args.svg_root) or not all(shutil.which(tool) for tool in ("rsvg-convert", "vips")):
        print("Die Cliparts aus openclipart-svg fehlen (Paket openclipart-svg, rsvg-convert oder vips nicht "
              "installiert); nur das kleine Album \"Symbole\" wird eingerichtet.")
    else:
        albums, jobs = {}, []
        for svg, album, title, keywords in entries:
            number = albums.setdefault(album, (len(albums) + 1, []))[0]
            folder = "album%d" % number
            name = slug(title) + ".png"
            if any(item[1] == name for item in albums[album][1]):
                sys.exit("%s: zwei Bilder heißen \"%s\" im Album \"%s\"" % (args.list, title, album))
            albums[album][1].append((title, name, keywords))
            jobs.append((os.path.join(args.svg_root, svg), os.path.join(args.out, "bilder", folder, name)))
        versions = renderer_versions()
        jobs = [(svg, target, versions) for svg, target in jobs]
        render_cache.prune()
        made = {}
        with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            for (svg, target, _), result in zip(jobs, pool.map(make_item, jobs)):
                if result:
                    made[target] = result
        for album, (number, items) in albums.items():
            folder = "album%d" % number
            staging = os.path.join(work, folder)
            objects = ""
            for title, name, keywords in items:
                if os.path.join(args.out, "bilder", folder, name) not in made:
                    continue
                target, picture, mask, thumb = made[os.path.join(args.out, "bilder", folder, name)]
                write(target, picture)
                write(target[:-4] + ".msk", mask)
                write(os.path.join(staging, name + "(0).thumb.bmp"), thumb)
                write(os.path.join(staging, name + "(0).xml"),
                      '<?xml version="1.0" encoding="UTF-8"?>\n<OBJECT><PROPERTIES url="\\bilder\\%s\\%s" '
                      'thumbnail="%s(0).thumb.bmp" title="%s" keywords="%s" width="0" height="0" '
                      'relativepath="true" crc32="%d"/></OBJECT>\n'
                      % (folder, name, name, xml_text(title), xml_text(keywords), zlib.crc32(picture)))
                objects += '<OBJECT href="%s(0).xml"/>' % name
            if not objects:
                continue
            write(os.path.join(staging, "index.xml"), album_index(album, album, objects))
            pack(staging, os.path.join(args.out, folder + ".zip"))
            archives.append(folder + ".zip")
        shutil.rmtree(work, ignore_errors=True)
    write(os.path.join(args.out, "albums.dat"),
          "<ALBUMS>%s</ALBUMS>" % "".join('<ALBUM path="\\%s"/>' % a for a in archives))


if __name__ == "__main__":
    main()
