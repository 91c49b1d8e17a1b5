#!/usr/bin/env python3
"""Writes the photos with camera facts (Exif tags) that the tests of the item details read:
our own test photo tests/fixtures/eigenes_foto.jpg with an APP1 segment put in front of its
first segment.

- tests/fixtures/exif_foto.jpg: date, description, maker, model, Exif version, exposure
  1/125 s, flash fired, focal length 35/2 mm and shutter speed 7/1, in Motorola order;
- tests/fixtures/exif_grenzfaelle.jpg (Intel order): exposure 1/0, a focal length of 0/0,
  a description of 1030 bytes with an "ä" across the 1023-byte limit, the flash not fired,
  and no maker, model, date or version.

The output is committed; run this again after changing it:  tools/make_exif_photo.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(os.path.dirname(HERE), "tests", "fixtures")

ASCII, SHORT, LONG, RATIONAL, UNDEFINED, SRATIONAL = 2, 3, 4, 5, 7, 10


def tiff(order, ifd0, exif):
    """A TIFF block: IFD0 with the pointer to the Exif IFD, then the Exif IFD, then the
    values that do not fit into an entry."""
    e = order  # "<" or ">"

    def value_bytes(kind, value):
        if kind == ASCII:
            return value.encode("utf-8") + b"\0", len(value.encode("utf-8")) + 1
        if kind == UNDEFINED:
            return value, len(value)
        if kind == SHORT:
            return struct.pack(e + "H", value), 1
        if kind == LONG:
            return struct.pack(e + "I", value), 1
        if kind == RATIONAL:
            return struct.pack(e + "II", *value), 1
        if kind == SRATIONAL:
            return struct.pack(e + "ii", *value), 1
        raise ValueError(kind)

    header = (b"MM" if e == ">" else b"II") + struct.pack(e + "HI", 42, 8)
    ifd0 = sorted(ifd0 + [(0x8769, LONG, 0)])
    exif = sorted(exif)
    size0 = 2 + 12 * len(ifd0) + 4
    size1 = 2 + 12 * len(exif) + 4
    exif_offset = 8 + size0
    extra_offset = exif_offset + size1
    extra = b""

    def ifd(entries, fix):
        nonlocal extra
        out = struct.pack(e + "H", len(entries))
        for tag, kind, value in entries:
            if tag == 0x8769:
                value = fix
            data, count = value_bytes(kind, value)
            if len(data) <= 4:
                out += struct.pack(e + "HHI", tag, kind, count) + data.ljust(4, b"\0")
            else:
                out += struct.pack(e + "HHII", tag, kind, count, extra_offset + len(extra))
                extra += data
                if len(extra) % 2:
                    extra += b"\0"
        return out + struct.pack(e + "I", 0)

    block0 = ifd(ifd0, exif_offset)
    block1 = ifd(exif, 0)
    return header + block0 + block1 + extra


def write(name, block):
    with open(os.path.join(FIXTURES, "eigenes_foto.jpg"), "rb") as f:
        jpeg = f.read()
    assert jpeg[:2] == b"\xff\xd8"
    payload = b"Exif\0\0" + block
    app1 = b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload
    with open(os.path.join(FIXTURES, name), "wb") as f:
        f.write(jpeg[:2] + app1 + jpeg[2:])


def main():
    write("exif_foto.jpg", tiff(">", [
        (0x010E, ASCII, "Sonnenuntergang am Hafen"),
        (0x010F, ASCII, "Kolvane Kamerawerk"),
        (0x0110, ASCII, "KV-100 Zoom"),
    ], [
        (0x829A, RATIONAL, (1, 125)),
        (0x9000, UNDEFINED, b"0230"),
        (0x9003, ASCII, "2026:07:14 19:45:03"),
        (0x9201, SRATIONAL, (7, 1)),
        (0x9209, SHORT, 0x19),
        (0x920A, RATIONAL, (35, 2)),
    ]))
    long_text = "x" * 1022 + "ä" + "y" * 6
    assert len(long_text.encode("utf-8")) == 1030
    write("exif_grenzfaelle.jpg", tiff("<", [
        (0x010E, ASCII, long_text),
    ], [
        (0x829A, RATIONAL, (1, 0)),
        (0x9209, SHORT, 0x10),
        (0x920A, RATIONAL, (0, 0)),
    ]))


if __name__ == "__main__":
    main()
