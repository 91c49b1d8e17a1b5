#!/usr/bin/env python3
"""Writes the calendar's shipped data from one table of rules:

- extern/holidays/HolidayRules.inc: the rules of the movable-holiday libraries (one
  library per rule name, built from extern/holidays/HolidayLibrary.cpp);
- data/holiday.dat: Germany and its sixteen Länder with their public holidays and
  special days;
- data/holiday_types.dat: the formats of the kinds of day;
- data/dictionaries/*.dat: the calendar word lists;
- data/res/moon_*.bmp: the four moon pictures and their masks (32 x 32, 256 colours).

The output is committed; run this again after changing it:  tools/make_holiday_data.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DATA = os.path.join(ROOT, "data")

PUBLIC = 1000007
SPECIAL = 1000008

# ---- the rules of the movable-holiday libraries ------------------------------------------
# Kinds: ("easter", offset days), ("sunday", month, day, offset days) = the Sunday on or
# before month/day moved by the offset, ("fixed", month, day). Every row holds from its
# first to its last year (inclusive); a library answers failure for the years no row
# covers. A library may have several rows for different years.
FIRST_GREGORIAN_EASTER = 1583
LAST = 9999
ADVENT4 = (12, 24)  # the fourth Sunday of Advent is the Sunday on or before 24 December

RULES = [
    # library, first year, last year, rule
    ("weiberfastnacht", FIRST_GREGORIAN_EASTER, LAST, ("easter", -52)),
    ("rosenmontag", FIRST_GREGORIAN_EASTER, LAST, ("easter", -48)),
    ("faschingsdienstag", FIRST_GREGORIAN_EASTER, LAST, ("easter", -47)),
    ("aschermittwoch", FIRST_GREGORIAN_EASTER, LAST, ("easter", -46)),
    ("gruendonnerstag", FIRST_GREGORIAN_EASTER, LAST, ("easter", -3)),
    ("karfreitag", FIRST_GREGORIAN_EASTER, LAST, ("easter", -2)),
    ("ostersonntag", FIRST_GREGORIAN_EASTER, LAST, ("easter", 0)),
    ("ostermontag", FIRST_GREGORIAN_EASTER, LAST, ("easter", 1)),
    ("himmelfahrt", FIRST_GREGORIAN_EASTER, LAST, ("easter", 39)),
    ("pfingstsonntag", FIRST_GREGORIAN_EASTER, LAST, ("easter", 49)),
    ("pfingstmontag", FIRST_GREGORIAN_EASTER, LAST, ("easter", 50)),
    ("fronleichnam", FIRST_GREGORIAN_EASTER, LAST, ("easter", 60)),
    ("muttertag", 1583, LAST, ("sunday", 5, 14, 0)),  # second Sunday of May
    ("erntedankfest", 1583, LAST, ("sunday", 10, 7, 0)),  # first Sunday of October
    ("volkstrauertag", 1583, LAST, ("sunday",) + ADVENT4 + (-35,)),
    ("totensonntag", 1583, LAST, ("sunday",) + ADVENT4 + (-28,)),
    ("advent1", 1583, LAST, ("sunday",) + ADVENT4 + (-21,)),
    ("advent2", 1583, LAST, ("sunday",) + ADVENT4 + (-14,)),
    ("advent3", 1583, LAST, ("sunday",) + ADVENT4 + (-7,)),
    ("advent4", 1583, LAST, ("sunday",) + ADVENT4 + (0,)),
    # the Wednesday before the Sunday of the dead
    ("bussundbettag", 1583, LAST, ("sunday",) + ADVENT4 + (-32,)),
    ("bussundbettag_bis1994", 1583, 1994, ("sunday",) + ADVENT4 + (-32,)),
    # summer time: 1980 from the first Sunday of April, since 1981 from the last Sunday of
    # March; until 1995 to the last Sunday of September, since 1996 of October
    ("sommerzeit_beginn", 1980, 1980, ("sunday", 4, 7, 0)),
    ("sommerzeit_beginn", 1981, LAST, ("sunday", 3, 31, 0)),
    ("sommerzeit_ende", 1980, 1995, ("sunday", 9, 30, 0)),
    ("sommerzeit_ende", 1996, LAST, ("sunday", 10, 31, 0)),
    # fixed days that hold only from or until a year
    ("frauentag_ab2019", 2019, LAST, ("fixed", 3, 8)),
    ("frauentag_ab2023", 2023, LAST, ("fixed", 3, 8)),
    ("weltkindertag_ab2019", 2019, LAST, ("fixed", 9, 20)),
    ("reformationstag_ab2017", 2017, LAST, ("fixed", 10, 31)),
    ("reformationstag_2017", 2017, 2017, ("fixed", 10, 31)),
]

LIBRARY_SUFFIX = ".so"

# ---- the holidays ---------------------------------------------------------------------------
LAENDER = [  # regions 1 to 16, alphabetical
    ("BW", "Baden-Württemberg"), ("BY", "Bayern"), ("BE", "Berlin"), ("BB", "Brandenburg"),
    ("HB", "Bremen"), ("HH", "Hamburg"), ("HE", "Hessen"), ("MV", "Mecklenburg-Vorpommern"),
    ("NI", "Niedersachsen"), ("NW", "Nordrhein-Westfalen"), ("RP", "Rheinland-Pfalz"),
    ("SL", "Saarland"), ("SN", "Sachsen"), ("ST", "Sachsen-Anhalt"), ("SH", "Schleswig-Holstein"),
    ("TH", "Thüringen"),
]
ALL = [code for code, _ in LAENDER]

# name, type, where (list of Länder or ALL), and either a library or (month, day) every
# year, or a (year, month, day) once.
HOLIDAYS = [
    ("Neujahr", PUBLIC, ALL, (1, 1)),
    ("Heilige Drei Könige", PUBLIC, ["BW", "BY", "ST"], (1, 6)),
    ("Valentinstag", SPECIAL, ALL, (2, 14)),
    ("Weiberfastnacht", SPECIAL, ALL, "weiberfastnacht"),
    ("Rosenmontag", SPECIAL, ALL, "rosenmontag"),
    ("Faschingsdienstag", SPECIAL, ALL, "faschingsdienstag"),
    ("Aschermittwoch", SPECIAL, ALL, "aschermittwoch"),
    ("Internationaler Frauentag", PUBLIC, ["BE"], "frauentag_ab2019"),
    ("Internationaler Frauentag", PUBLIC, ["MV"], "frauentag_ab2023"),
    ("Beginn der Sommerzeit", SPECIAL, ALL, "sommerzeit_beginn"),
    ("Gründonnerstag", SPECIAL, ALL, "gruendonnerstag"),
    ("Karfreitag", PUBLIC, ALL, "karfreitag"),
    ("Ostersonntag", PUBLIC, ["BB"], "ostersonntag"),
    ("Ostersonntag", SPECIAL, [c for c in ALL if c != "BB"], "ostersonntag"),
    ("Ostermontag", PUBLIC, ALL, "ostermontag"),
    ("Tag der Arbeit", PUBLIC, ALL, (5, 1)),
    ("Tag der Befreiung", PUBLIC, ["BE"], (2020, 5, 8)),
    ("Tag der Befreiung", PUBLIC, ["BE"], (2025, 5, 8)),
    ("Muttertag", SPECIAL, ALL, "muttertag"),
    ("Christi Himmelfahrt", PUBLIC, ALL, "himmelfahrt"),
    ("Pfingstsonntag", PUBLIC, ["BB"], "pfingstsonntag"),
    ("Pfingstsonntag", SPECIAL, [c for c in ALL if c != "BB"], "pfingstsonntag"),
    ("Pfingstmontag", PUBLIC, ALL, "pfingstmontag"),
    ("Fronleichnam", PUBLIC, ["BW", "BY", "HE", "NW", "RP", "SL"], "fronleichnam"),
    ("Mariä Himmelfahrt", PUBLIC, ["BY", "SL"], (8, 15)),
    ("Weltkindertag", PUBLIC, ["TH"], "weltkindertag_ab2019"),
    ("Tag der Deutschen Einheit", PUBLIC, ALL, (10, 3)),
    ("Erntedankfest", SPECIAL, ALL, "erntedankfest"),
    ("Ende der Sommerzeit", SPECIAL, ALL, "sommerzeit_ende"),
    ("Reformationstag", PUBLIC, ["BB", "MV", "SN", "ST", "TH"], (10, 31)),
    ("Reformationstag", PUBLIC, ["HB", "HH", "NI", "SH"], "reformationstag_ab2017"),
    ("Reformationstag", PUBLIC, ["BW", "BY", "BE", "HE", "NW", "RP", "SL"], "reformationstag_2017"),
    ("Allerheiligen", PUBLIC, ["BW", "BY", "NW", "RP", "SL"], (11, 1)),
    ("Martinstag", SPECIAL, ALL, (11, 11)),
    ("Volkstrauertag", SPECIAL, ALL, "volkstrauertag"),
    ("Buß- und Bettag", PUBLIC, ["SN"], "bussundbettag"),
    ("Buß- und Bettag", PUBLIC, [c for c in ALL if c != "SN"], "bussundbettag_bis1994"),
    ("Totensonntag", SPECIAL, ALL, "totensonntag"),
    ("1. Advent", SPECIAL, ALL, "advent1"),
    ("2. Advent", SPECIAL, ALL, "advent2"),
    ("Nikolaus", SPECIAL, ALL, (12, 6)),
    ("3. Advent", SPECIAL, ALL, "advent3"),
    ("4. Advent", SPECIAL, ALL, "advent4"),
    ("Heiligabend", SPECIAL, ALL, (12, 24)),
    ("1. Weihnachtstag", PUBLIC, ALL, (12, 25)),
    ("2. Weihnachtstag", PUBLIC, ALL, (12, 26)),
    ("Silvester", SPECIAL, ALL, (12, 31)),
]

# Yearly holidays are stored with this (unused) start year.
YEARLY_START = 1990

# ---- the kinds of day ------------------------------------------------------------------------


def rgb(r, g, b):
    return r | (g << 8) | (b << 16)


TYPES = [  # id, class, name, colour, bold, show the holiday name
    (1000000, 1, "Normal", rgb(0, 0, 0), False, False),
    (1000001, 1, "Sonntag", rgb(255, 0, 0), False, False),
    (1000002, 1, "Samstag", rgb(96, 96, 96), False, False),
    (1000003, 1, "Vor- Folgemonat", rgb(192, 192, 192), False, False),
    (1000004, 1, "Überschrift Monat", rgb(0, 0, 0), True, False),
    (1000005, 1, "Überschrift Wochentage", rgb(0, 0, 0), True, False),
    (1000006, 2, "Ferien", rgb(0, 128, 0), False, False),
    (1000007, 2, "Feiertag", rgb(255, 0, 0), False, True),
    (1000008, 2, "Sondertag", rgb(0, 0, 192), False, True),
    (1000009, 2, "Geburtstag", rgb(224, 112, 0), False, True),
]

# ---- the word lists ---------------------------------------------------------------------------
MONTH_KEYS = ["January", "February", "March", "April", "May", "June", "July", "August", "September",
              "October", "November", "December"]
DAY_KEYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"]

WORD_LISTS = [  # file, name, description, months, weekdays, 1-, 2-, 3-letter forms
    ("deutsch.dat", "Deutsch", "Deutsch",
     ["Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
      "November", "Dezember"],
     ["Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"],
     ["S", "M", "D", "M", "D", "F", "S"], ["So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"],
     ["Son", "Mon", "Die", "Mit", "Don", "Fre", "Sam"]),
    ("english.dat", "English", "Englisch",
     ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
      "November", "December"],
     ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"],
     ["S", "M", "T", "W", "T", "F", "S"], ["Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"],
     ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"]),
    ("francais.dat", "Français", "Französisch",
     ["janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre",
      "novembre", "décembre"],
     ["dimanche", "lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi"],
     ["D", "L", "M", "M", "J", "V", "S"], ["Di", "Lu", "Ma", "Me", "Je", "Ve", "Sa"],
     ["Dim", "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam"]),
]


# ---- writers -----------------------------------------------------------------------------------
def escape(text):
    """Attribute text as the program's XML writer puts it without a declaration."""
    out = []
    for ch in text:
        if ch == "&":
            out.append("&amp;")
        elif ch == "<":
            out.append("&lt;")
        elif ch == ">":
            out.append("&gt;")
        elif ch == '"':
            out.append("&quot;")
        elif ord(ch) > 127:
            out.append("&#x%X;" % ord(ch))
        else:
            out.append(ch)
    return "".join(out)


def element(indent, tag, attrs, children=None):
    head = " " * indent + "<" + tag + "".join(' %s="%s"' % (k, escape(str(v))) for k, v in attrs)
    if not children:
        return [head + "/>"]
    lines = [head + ">"]
    for child in children:
        lines.extend(child)
    lines.append(" " * indent + "</" + tag + ">")
    return lines


def write(path, lines):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def holiday_element(name, type_id, rule):
    attrs = [("type", type_id), ("name", name)]
    if isinstance(rule, str):
        attrs.append(("dll", rule + LIBRARY_SUFFIX))
        attrs += [("sysHoliday", 1), ("enabled", 1)]
    elif len(rule) == 2:
        attrs += [("start_year", YEARLY_START), ("start_month", rule[0]), ("start_day", rule[1]),
                  ("every_year", 1), ("sysHoliday", 1), ("enabled", 1)]
    else:
        attrs += [("start_year", rule[0]), ("start_month", rule[1]), ("start_day", rule[2]),
                  ("every_year", 0), ("sysHoliday", 1), ("enabled", 1)]
    return element(6, "holiday", attrs)


def write_holidays():
    regions = []
    for number, (code, name) in enumerate(LAENDER, start=1):
        holidays = [holiday_element(h, t, rule) for h, t, where, rule in HOLIDAYS if code in where]
        regions.append(element(4, "region", [("id", number), ("name", name), ("type", 0), ("sysregion", 1)],
                               holidays))
    country = element(2, "country", [("id", 1), ("name", "Deutschland"), ("sysCountry", 1)], regions)
    write(os.path.join(DATA, "holiday.dat"), element(0, "countries", [], [country]))


def font_attrs(face, height, weight):
    return [("lfFaceName", face), ("lfCharSet", 0), ("lfClipPrecision", 0), ("lfEscapement", 0),
            ("lfHeight", height), ("lfItalic", 0), ("lfOrientation", 0), ("lfOutPrecision", 0),
            ("lfPitchAndFamily", 0), ("lfQuality", 0), ("lfStrikeOut", 0), ("lfUnderline", 0),
            ("lfWeight", weight), ("lfWidth", 0)]


def write_types():
    types = []
    for type_id, type_class, name, colour, bold, show_name in TYPES:
        text_format = element(4, "textformat",
                              [("TypeId", type_id), ("BackgroundColor", -16777216), ("TextColor", colour),
                               ("hAlign", 1), ("vAlign", 4), ("Effect", 0)],
                              [element(6, "font", font_attrs("Arial", -67, 700 if bold else 400))])
        children = [text_format]
        if type_class in (2, 3):
            children.append(element(4, "holidaytextformat",
                                    [("TypeId", type_id), ("TextColor", colour), ("vAlign", 8), ("Effect", 0),
                                     ("ShowHolidayName", 1 if show_name else 0)],
                                    [element(6, "font", font_attrs("Arial", -21, 400))]))
        types.append(element(2, "type", [("id", type_id), ("class", type_class), ("name", name),
                                         ("color", colour)], children))
    write(os.path.join(DATA, "holiday_types.dat"), element(0, "types", [], types))


def write_word_lists():
    for file_name, name, description, months, days, one, two, three in WORD_LISTS:
        entries = []
        for key, word in zip(MONTH_KEYS, months):
            entries.append(element(4, "entry", [("id", key), ("value", word)]))
        for key, word in zip(DAY_KEYS, days):
            entries.append(element(4, "entry", [("id", key), ("value", word)]))
        for suffix, words in (("_1L", one), ("_2L", two), ("_3L", three)):
            for key, word in zip(DAY_KEYS, words):
                entries.append(element(4, "entry", [("id", key + suffix), ("value", word)]))
        write(os.path.join(DATA, "dictionaries", file_name),
              element(0, "dictionary", [("name", name), ("description", description)],
                      [element(2, "entries", [], entries)]))


def write_rules():
    kinds = {"easter": "kEaster", "sunday": "kSundayOnOrBefore", "fixed": "kFixed"}
    lines = ["// Generated by tools/make_holiday_data.py from its table of rules; do not edit.",
             "// library, first year, last year, kind, month, day, offset in days"]
    for library, first, last, rule in RULES:
        kind = rule[0]
        if kind == "easter":
            month, day, offset = 0, 0, rule[1]
        elif kind == "sunday":
            month, day, offset = rule[1], rule[2], rule[3]
        else:
            month, day, offset = rule[1], rule[2], 0
        lines.append('{"%s", %d, %d, HolidayRuleKind::%s, %d, %d, %d},' % (library, first, last, kinds[kind],
                                                                        month, day, offset))
    path = os.path.join(ROOT, "extern", "holidays", "HolidayRules.inc")
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    libraries = sorted({r[0] for r in RULES})
    with open(os.path.join(ROOT, "extern", "holidays", "libraries.txt"), "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(libraries) + "\n")


# ---- moon pictures -------------------------------------------------------------------------------
def bmp8(path, pixels, palette):
    """An 8-bit bottom-up BMP file of 32 x 32 pixels; `pixels[y][x]` indexes the palette."""
    width = height = 32
    stride = width
    image = bytearray()
    for y in range(height - 1, -1, -1):
        image += bytes(pixels[y])
    colours = bytearray()
    for r, g, b in palette + [(0, 0, 0)] * (256 - len(palette)):
        colours += bytes((b, g, r, 0))
    offset = 14 + 40 + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, stride * height, 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + colours + image)


def write_moons():
    # The moon as a disc of radius 14 about the picture's centre; the lit part grows from
    # the right (first quarter) to the full disc and shrinks to the left (last quarter).
    # Image: white where transparent, the disc drawn in dark grey and the lit part in
    # pale yellow. Mask: white where the picture is opaque, black elsewhere.
    palette = [(255, 255, 255), (0, 0, 0), (64, 64, 72), (255, 244, 170)]
    lit_side = {"moon_new": None, "moon_1st_quarter": "right", "moon_full": "all", "moon_3rd_quarter": "left"}
    for name, side in lit_side.items():
        image = [[0] * 32 for _ in range(32)]
        mask = [[1] * 32 for _ in range(32)]
        for y in range(32):
            for x in range(32):
                dx, dy = x - 15.5, y - 15.5
                if dx * dx + dy * dy > 14.5 * 14.5:
                    continue
                mask[y][x] = 0
                lit = side == "all" or (side == "right" and dx > 0) or (side == "left" and dx < 0)
                image[y][x] = 3 if lit else 2
        bmp8(os.path.join(DATA, "res", name + ".bmp"), image, palette)
        bmp8(os.path.join(DATA, "res", name + "_mask.bmp"), mask, palette)


if __name__ == "__main__":
    write_rules()
    write_holidays()
    write_types()
    write_word_lists()
    write_moons()
