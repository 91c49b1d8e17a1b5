#!/usr/bin/env python3
"""Writes the data files of the horoscope program Rorevuve into data/Rorevuve/:

- staedte.dat: every place of Germany, Austria and Switzerland in the GeoNames data of the
  packages libgeonames0 and libgeonames-common (German names), sorted, unique, names of at
  most 20 characters, coordinates to the minute, zone 1. The packages are needed only here:
  unpack them with `dpkg-deb -x <deb> <root>` and pass `--geonames-root <root>`, or install
  them (root "/"). Source and licence go to staedte-quelle.txt beside it.
- sommer.txt: the summer-time periods of Europe/Berlin 1916-2037 from Python's zoneinfo, one
  line per period and calendar year, hours in column 42.
- 1.bmp .. 17.bmp: the symbols of the chart picture, black on white, drawn with DejaVu Sans.
- planeten.txt: 480 lines, the caption of every planet-in-sign and planet-in-house text on
  the even lines, the text itself from horoscope_planet_texts.py on the odd line below.

The output is committed; run again after changing this:
  tools/make_horoscope_data.py [--geonames-root DIR] [--days] [--check-places]
--check-places compares the shipped staedte.dat with GeoNames line by line (exit code 1 on
a difference).
--days prints, for every day 1916-2037, "year month day hours..." (the summer-time hours in
force at some time of that day, 0 for none), for the tests.
"""
import argparse
import ctypes
import datetime
import os
import sys
import zoneinfo

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
OUT = os.path.join(ROOT, "data", "Rorevuve")

FIRST_YEAR, LAST_YEAR = 1916, 2037
BERLIN = zoneinfo.ZoneInfo("Europe/Berlin")


def write_lines(name, lines):
    with open(os.path.join(OUT, name), "wb") as f:
        for line in lines:
            f.write(line.encode("cp1252") + b"\r\n")


# ---- birthplaces -------------------------------------------------------------------------
def deg_min(value):
    """Degrees and minutes rounded to the minute, as (sign, degrees, minutes)."""
    minutes = round(abs(value) * 60)
    return (-1 if value < 0 else 1), minutes // 60, minutes % 60


def coordinate_field(value):
    sign, d, m = deg_min(value)
    text = "%03d.%02d" % (d, m)
    return ("-" + text[1:]) if sign < 0 else text


def sort_key(name):
    table = str.maketrans({"ä": "a", "ö": "o", "ü": "u", "Ä": "A", "Ö": "O", "Ü": "U", "ß": "ss"})
    return (name.translate(table).casefold(), name)


def geonames_places(root):
    libc = ctypes.CDLL("libc.so.6")
    libc.setlocale.restype = ctypes.c_char_p
    os.environ["LANGUAGE"] = "de"
    libc.setlocale(6, b"C.UTF-8")
    libc.bindtextdomain(b"geonames", os.path.join(root, "usr/share/locale").encode())
    lib = ctypes.CDLL(os.path.join(root, "usr/lib/x86_64-linux-gnu/libgeonames.so.0"))
    lib.geonames_get_city.restype = ctypes.c_void_p
    lib.geonames_get_city.argtypes = [ctypes.c_uint]
    for field in ("name", "country_code"):
        getattr(lib, "geonames_city_get_" + field).restype = ctypes.c_char_p
        getattr(lib, "geonames_city_get_" + field).argtypes = [ctypes.c_void_p]
    for field in ("latitude", "longitude"):
        getattr(lib, "geonames_city_get_" + field).restype = ctypes.c_double
        getattr(lib, "geonames_city_get_" + field).argtypes = [ctypes.c_void_p]
    lib.geonames_city_get_population.restype = ctypes.c_uint
    lib.geonames_city_get_population.argtypes = [ctypes.c_void_p]
    places = []
    for i in range(lib.geonames_get_n_cities()):
        city = lib.geonames_get_city(i)
        if lib.geonames_city_get_country_code(city) not in (b"DE", b"AT", b"CH"):
            continue
        places.append((lib.geonames_city_get_name(city).decode("utf-8"), lib.geonames_city_get_latitude(city),
                       lib.geonames_city_get_longitude(city), lib.geonames_city_get_population(city)))
    return places


def place_name(name):
    """At most 20 characters of the code page; characters it lacks are spelt out."""
    name = name.encode("cp1252", "replace").decode("cp1252")
    return name[:20].rstrip()


def place_lines(root):
    chosen = {}
    for name, lat, lon, population in geonames_places(root):
        short = place_name(name)
        # Of places that share a name the larger one keeps it.
        if short not in chosen or population > chosen[short][2]:
            chosen[short] = (lat, lon, population)
    lines = []
    for name in sorted(chosen, key=sort_key):
        lat, lon, _ = chosen[name]
        lines.append("%-20s=%s %s %3d" % (name, coordinate_field(lon), coordinate_field(lat), 1))
    return lines


def check_places(root):
    """True when the shipped staedte.dat holds exactly the places GeoNames gives today."""
    with open(os.path.join(OUT, "staedte.dat"), "rb") as f:
        shipped = f.read().decode("cp1252").split("\r\n")[:-1]
    expected = place_lines(root)
    for a, b in zip(shipped, expected):
        if a != b:
            print("differs: %r / %r" % (a, b))
            return False
    return len(shipped) == len(expected)


def make_places(root):
    lines = place_lines(root)
    write_lines("staedte.dat", lines)
    with open(os.path.join(OUT, "staedte-quelle.txt"), "wb") as f:
        f.write(("Ortsliste staedte.dat: Orte in Deutschland, Österreich und der Schweiz aus GeoNames "
                 "(https://www.geonames.org), deutsche Namen aus dem Paket libgeonames-common.\r\n"
                 "Lizenz der Daten: Creative Commons Namensnennung 4.0 International (CC BY 4.0), "
                 "https://creativecommons.org/licenses/by/4.0/\r\n"
                 "Änderungen: Namen auf 20 Zeichen gekürzt, Koordinaten auf die Minute gerundet, "
                 "Zeitzone 1 Stunde.\r\n").encode("cp1252"))
    return len(lines)


# ---- summer time -------------------------------------------------------------------------
def summer_hours(day, hour):
    # Standard time in Berlin is one hour ahead of universal time; whatever lies beyond it is
    # summer time (two hours in the double summer time of 1945 and 1947).
    local = datetime.datetime(day.year, day.month, day.day, hour, tzinfo=BERLIN)
    return int(local.utcoffset().total_seconds() // 3600) - 1


def day_hours(day):
    """The summer-time hours in force at some time of the day (0 = none), ascending."""
    return sorted({summer_hours(day, h) for h in range(24)})


def summer_periods():
    """(first day, last day, hours): every run of days on which those hours are in force at
    some time. A day of change belongs to the periods on both sides of it."""
    periods = []
    days = []
    day = datetime.date(FIRST_YEAR, 1, 1)
    while day <= datetime.date(LAST_YEAR, 12, 31):
        days.append((day, day_hours(day)))
        day += datetime.timedelta(days=1)
    for hours in sorted({h for _, hs in days for h in hs if h > 0}):
        start = None
        for i, (day, hs) in enumerate(days):
            if hours in hs and start is None:
                start = day
            if start is not None and (hours not in hs or i == len(days) - 1):
                periods.append((start, day if hours in hs else days[i - 1][0], hours))
                start = None
    return sorted(periods)


def make_summer():
    lines = []
    for first, last, hours in summer_periods():
        for year in range(first.year, last.year + 1):
            a = max(first, datetime.date(year, 1, 1))
            b = min(last, datetime.date(year, 12, 31))
            kind = "doppelte Sommerzeit" if hours == 2 else "Sommerzeit"
            lines.append("%4d    %02d.%02d.%4d bis    %02d.%02d.%4d     %d Std. %s" %
                         (year, a.day, a.month, a.year, b.day, b.month, b.year, hours, kind))
    for line in lines:
        assert line[41].isdigit(), line
    write_lines("sommer.txt", lines)
    return len(lines)


def print_days():
    day = datetime.date(FIRST_YEAR, 1, 1)
    out = []
    while day <= datetime.date(LAST_YEAR, 12, 31):
        out.append("%d %d %d %s" % (day.year, day.month, day.day, " ".join(str(h) for h in day_hours(day))))
        day += datetime.timedelta(days=1)
    sys.stdout.write("\n".join(out) + "\n")


# ---- symbols -----------------------------------------------------------------------------
SYMBOLS = ["\u263f", "\u2640", "\u2642", "\u2643", "\u2644", "\u2645", "\u2646", "\u2647", "\u2609", "\u263d",
           "\u260c", "\u260d", "\u25b3", "\u25a1", "\u26b9", "\u2220", ""]


def make_symbols():
    from PIL import Image, ImageDraw, ImageFont
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 18)
    size = 20
    for number, symbol in enumerate(SYMBOLS, start=1):
        image = Image.new("RGB", (size, size), "white")
        draw = ImageDraw.Draw(image)
        if symbol == "\u26b9":
            # The sextile: three lines crossing in the middle (the font lacks the glyph).
            c, r = size / 2, size / 2 - 3
            draw.line((c - r, c, c + r, c), fill="black", width=2)
            draw.line((c - r / 2, c - r * 0.866, c + r / 2, c + r * 0.866), fill="black", width=2)
            draw.line((c - r / 2, c + r * 0.866, c + r / 2, c - r * 0.866), fill="black", width=2)
        elif symbol:
            draw.text((size / 2, size / 2), symbol, font=font, fill="black", anchor="mm")
        image.save(os.path.join(OUT, "%d.bmp" % number), "BMP")


# ---- planet texts ------------------------------------------------------------------------
BODIES = ["Sonne", "Merkur", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptun", "Pluto", "Mond"]
SIGNS = ["im Widder", "im Stier", "in den Zwillingen", "im Krebs", "im Löwen", "in der Jungfrau", "in der Waage",
         "im Skorpion", "im Schützen", "im Steinbock", "im Wassermann", "in den Fischen"]


def make_planet_texts():
    sys.path.insert(0, HERE)
    from horoscope_planet_texts import HOUSE_TEXTS, SIGN_TEXTS
    lines = []
    for body in BODIES:
        for sign, text in zip(SIGNS, SIGN_TEXTS[body], strict=True):
            lines += ["%s %s" % (body, sign), text]
        for house, text in zip(range(1, 13), HOUSE_TEXTS[body], strict=True):
            lines += ["%s im %d. Haus" % (body, house), text]
    assert len(lines) == 480
    write_lines("planeten.txt", lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--geonames-root", default=None)
    parser.add_argument("--days", action="store_true")
    parser.add_argument("--check-places", action="store_true")
    args = parser.parse_args()
    if args.days:
        print_days()
        return
    if args.check_places:
        sys.exit(0 if check_places(args.geonames_root or "/") else 1)
    os.makedirs(OUT, exist_ok=True)
    print("sommer.txt:", make_summer(), "lines")
    make_symbols()
    make_planet_texts()
    if args.geonames_root:
        print("staedte.dat:", make_places(args.geonames_root), "places")


if __name__ == "__main__":
    main()
