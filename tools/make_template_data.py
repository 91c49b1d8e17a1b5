#!/usr/bin/env python3
"""Writes the shipped templates of the default product data into data/:

- one folder "<name>.<tpl_ext>/" per template holding its "index.xml" (root "XMLProject"),
  packed by the build into the template archive of that name (the template albums that
  list them are written by hand into the category files);
- the family files ("tpl_family", ISO-8859-2) of the families with more than one template;
- the description "index.xml" of every occasion archive (its preview pictures come from
  tools/make_product_pictures.py). The occasion data files are the catalogue's own rebuild
  over these templates; after a change to the templates, build and run
      KV_OCCASION_DATA_OUT=<source>/data/Occasions build/tests/test_templates \
          --gtest_filter=ShippedTemplates.OccasionDataFilesAreTheCataloguesOwnRebuild

Page coordinates are tenths of a millimetre; colours are Windows RGB values (red in the
low byte). The output is committed; run this again after changing it:
    tools/make_template_data.py
"""
import base64
import functools
import os
import sys
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(os.path.dirname(HERE), "data")

AUTHOR = "Orlenhaus Verlags GmbH"
COMPANY = "Orlenhaus Verlags GmbH"


def rgb(r, g, b):
    return r | (g << 8) | (b << 16)


BLACK = rgb(0, 0, 0)
WHITE = rgb(255, 255, 255)
GREY = rgb(128, 128, 128)


def b64(text):
    """Texts of projects are stored Base64-encoded in the 8-bit code page."""
    return base64.b64encode(text.encode("cp1252")).decode("ascii")


def attrs(pairs):
    return "".join(" %s=%s" % (k, quoteattr(str(v))) for k, v in pairs)


# ---- page objects -------------------------------------------------------------------------------

# Faces the set-up installs: the metric-compatible stand-ins of the faces the templates were
# drawn with, so that the font box names the face the text is drawn in.
SANS, SERIF, HEAVY = "Liberation Sans", "Liberation Serif", "DejaVu Sans"


class Font:
    def __init__(self, face=SANS, size=-67, bold=False, italic=False):
        self.face, self.size, self.bold, self.italic = face, size, bold, italic

    def xml(self):
        # Fields left out keep the reader's defaults.
        return "<font%s/>" % attrs([("lfFaceName", self.face), ("lfHeight", self.size),
                                    ("lfWeight", 700 if self.bold else 400)] +
                                   ([("lfItalic", 1)] if self.italic else []))


# The program's vertical alignments are the text-drawing flags: 0 top, 4 centre, 8 bottom.
V_FLAGS = (0, 4, 8)


def format_attrs(color, h_align, v_align):
    # h_align 0 left, 1 centre, 2 right; v_align 0 top, 1 centre, 2 bottom
    return [("h_align", h_align), ("v_align", V_FLAGS[v_align]), ("fill_color", color)]


def base(kind, rect, extra=(), children="", fill=False, brush=WHITE, border=BLACK, width=0, placeholder=False):
    left, top, right, bottom = rect
    pairs = [("type", kind), ("borderWidth", width)]
    # Attributes that hold the reader's defaults are left out.
    if width:
        pairs += [("borderColor", border)]
    pairs += [("brushColor", brush), ("fill", "true")] if fill else [("fill", "false")]
    if placeholder:
        pairs += [("placeholder", "true")]
    return "<object%s><position%s/>%s</object>" % (
        attrs(pairs + list(extra)), attrs([("left", left), ("top", top), ("right", right), ("bottom", bottom)]),
        children)


def rectangle(rect, brush, border=None, width=1):
    return base("rectangle", rect, fill=True, brush=brush, border=brush if border is None else border, width=width)


def ellipse(rect, brush):
    return base("ellipse", rect, fill=True, brush=brush, border=brush, width=1)


def line(x0, y0, x1, y1, color=GREY, width=3):
    return base("line", (x0, y0, x1, y1), border=color, width=width)


def text(rect, content, font=None, color=BLACK, h_align=1, v_align=1, placeholder=False):
    """A text frame; as a placeholder its text invites the user's own."""
    font = font or Font()
    props = "<properties%s>%s</properties>" % (
        attrs([("justified", "false"), ("encoding", "base64"), ("text", b64(content))] +
              format_attrs(color, h_align, v_align)), font.xml())
    return base("text", rect, children=props, placeholder=placeholder)


# Items of the program's user-data catalogue.
USER_STREET, USER_FIRST_AND_LAST_NAME, USER_POSTCODE_AND_TOWN = 4, 26, 28


def user_field(rect, field_id, font=None, color=BLACK, h_align=0):
    """A field of the user's own data (name, street ...), filled in when a project is made."""
    font = font or Font(size=-42)
    props = "<properties%s>%s</properties>" % (
        attrs([("justified", "false"), ("id", field_id)] + format_attrs(color, h_align, 1)), font.xml())
    return base("user_field", rect, children=props)


def photo(rect):
    """An empty photo frame the user fills with a picture of his own."""
    return base("picture", rect, placeholder=True, children="<properties/>")


def clipart(rect, url):
    props = "<properties wizobj=\"false\"><clipart%s/></properties>" % attrs([("path", url), ("relpath", "true")])
    return base("clipart", rect, children=props)


def page_number(rect, font=None, color=GREY):
    font = font or Font(size=-35)
    fmt = format_attrs(color, 1, 1)
    # The number stands after the text ("Seite 3"): its position is the text's length.
    label = "Seite "
    props = "<properties%s><textInfo%s>%s</textInfo>%s</properties>" % (
        attrs([("justified", "false")] + fmt + [("counterpos", len(label)), ("formatType", 0), ("counterType", 0),
                                                ("text", label)]),
        attrs(fmt), font.xml(), font.xml())
    return base("SheetCounter", rect, children=props)


def side(background, objects):
    return "<page><background color=\"%d\"/><objects>%s</objects></page>" % (background, "".join(objects))


def sheet(unit_id, sides):
    return "<SHEET unitId=\"%d\"><PAGES>%s</PAGES></SHEET>" % (unit_id, "".join(sides))


class Template:
    def __init__(self, type_id, type_name, category_id, category_name, title, subject, keywords, comments=""):
        self.type_id, self.type_name = type_id, type_name
        self.category_id, self.category_name = category_id, category_name
        self.title, self.subject, self.keywords, self.comments = title, subject, keywords, comments
        self.sheets = []

    def xml(self):
        root = attrs([("version", "1"), ("title", b64(self.title)), ("subject", b64(self.subject)),
                      ("author", b64(AUTHOR)), ("company", b64(COMPANY)), ("preview_filename", "thumb"),
                      ("preview_extension", "jpg"), ("comments", b64(self.comments)),
                      ("keywords", b64(self.keywords))])
        return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<XMLProject%s>\n<project_type%s/>\n<category%s/>\n"
                "<SHEETS>\n%s\n</SHEETS>\n</XMLProject>\n") % (
            root, attrs([("id", self.type_id), ("name", self.type_name)]),
            attrs([("id", self.category_id), ("name", self.category_name)]), "\n".join(self.sheets))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def write_template(folder, relative, extension, template):
    """`relative` as stored in families ("\\karten\\geburtstag\\tpl0")."""
    parts = relative.strip("\\").split("\\")
    write(os.path.join(DATA, folder, *parts[:-1], parts[-1] + "." + extension, "index.xml"),
          template.xml().encode("utf-8"))


def write_family(folder, relative, extension, name, templates, master):
    body = "".join("\t<tpl path=%s master=\"%s\"/>\n" % (quoteattr(t), "true" if t == master else "false")
                   for t in templates)
    xml = ("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<tpl_family folder=%s name=%s>\n%s</tpl_family>\n" %
           (quoteattr(relative), quoteattr(name), body))
    parts = relative.strip("\\").split("\\")
    write(os.path.join(DATA, folder, *parts[:-1], parts[-1] + "." + extension), xml.encode("iso-8859-2"))


# ---- greeting cards ---------------------------------------------------------------------------------

CARDS = (1, "Karten und Etiketten")
GREETING = (2, "Grußkarte A5 gefaltet")
CD_LABEL = (3, "CD-Etikett rund")
CD_COVER = (4, "CD-Cover 12 × 12 cm")
# CD covers and labels are a project type of their own, whose editor offers the track list.
CD_TYPE = (4, "CD-Hüllen und Etiketten")

# A folded A5 card lies as A4 landscape: the right half is the front, the left half the back.
CARD_W, CARD_H = 2970, 2100


def card(title, subject, keywords, accent, motif_url, headline, inside_left, inside_right, back_note,
         comments=""):
    t = Template(CARDS[0], CARDS[1], GREETING[0], GREETING[1], title, subject, keywords, comments)
    front = side(WHITE, [
        rectangle((1485, 0, CARD_W, CARD_H), accent),
        rectangle((1585, 100, CARD_W - 100, CARD_H - 100), WHITE),
        photo((1735, 260, CARD_W - 250, 1260)),
        clipart((2085, 1320, 2385, 1620), motif_url),
        text((1685, 1640, CARD_W - 200, 1940), headline, Font(SERIF, -110, bold=True), accent),
        text((200, 1650, 1285, 1900), back_note, Font(size=-38), GREY),
        line(300, 1600, 1185, 1600, GREY, 2),
    ])
    t.sheets.append(sheet(0, [front, card_inside(inside_left, inside_right)]))
    return t


def card_inside(inside_left, inside_right, paper=rgb(250, 247, 240)):
    """The inside of a folded card: a saying on the left, the letter and the sender's name
    and address on the right."""
    return side(WHITE, [
        rectangle((0, 0, 1485, CARD_H), paper),
        text((150, 200, 1335, 1700), inside_left, Font(SERIF, -58, italic=True), BLACK, 1, 1),
        text((1635, 200, CARD_W - 150, 1350), inside_right, Font(size=-50), BLACK, 0, 0),
        line(1635, 1450, CARD_W - 150, 1450, GREY, 2),
        user_field((1635, 1500, CARD_W - 150, 1620), USER_FIRST_AND_LAST_NAME, Font(size=-46)),
        user_field((1635, 1640, CARD_W - 150, 1740), USER_STREET, Font(size=-38)),
        user_field((1635, 1760, CARD_W - 150, 1860), USER_POSTCODE_AND_TOWN, Font(size=-38)),
    ])


# Addressed to nobody in particular: the user writes the name in, or keeps it as it is.
BIRTHDAY_GREETING = "Liebes Geburtstagskind,\n\n"
BIRTHDAY_TEXT = ("Zum Geburtstag wünschen wir Dir von Herzen alles Gute, viel Glück, Gesundheit "
                 "und ein Jahr voller schöner Überraschungen. Lass Dich heute feiern!")


def greeting_cards():
    red, blue, green, gold = rgb(200, 40, 60), rgb(40, 90, 170), rgb(40, 130, 70), rgb(190, 150, 40)
    birthday = [
        card("Geburtstagskarte Konfetti", "Geburtstag", "Geburtstag; Karte; Konfetti", red,
             "\\bilder\\ballon.bmp", "Alles Gute zum Geburtstag!",
             "Ein Jahr älter, ein Jahr weiser –\nund noch immer jung genug für jedes Abenteuer.",
             BIRTHDAY_GREETING + BIRTHDAY_TEXT, "Mit herzlichen Grüßen aus der Heimat", "Verspielt, bunt"),
        card("Geburtstagskarte Sonnenschein", "Geburtstag", "Geburtstag; Karte; Sonne", gold,
             "\\bilder\\sonne.bmp", "Herzlichen Glückwunsch!",
             "Möge Dein neues Lebensjahr so hell werden\nwie ein Sommermorgen am See.",
             BIRTHDAY_GREETING + BIRTHDAY_TEXT, "Gestaltet mit viel Sonnenschein", "Hell, sommerlich"),
        card("Geburtstagskarte Sternstunde", "Geburtstag", "Geburtstag; Karte; Sterne", blue,
             "\\bilder\\stern.bmp", "Du bist ein Star!",
             "Für jeden Tag des neuen Jahres\nwünschen wir Dir eine kleine Sternstunde.",
             BIRTHDAY_GREETING + BIRTHDAY_TEXT, "Für alle, die heute strahlen", "Elegant, nachtblau"),
    ]
    for i, t in enumerate(birthday):
        write_template("Drucksachen", "\\karten\\geburtstag\\tpl%d" % i, "kdt", t)
    # The birthday family is written with the further birthday cards (occasion_cards).

    mixed = [
        card("Einladung zur Geburtstagsfeier", "Geburtstag - Einladung", "Geburtstag; Einladung; Feier", green,
             "\\bilder\\ballon.bmp", "Wir feiern!",
             "Kommt vorbei, bringt gute Laune mit\nund feiert mit uns bis in die Nacht.",
             "Am Samstag, dem 14. Juni, um 18 Uhr laden wir Euch herzlich in unseren Garten ein. "
             "Für Essen und Getränke ist gesorgt, für Musik auch.", "Wir freuen uns auf Euch", "Fröhlich, grün"),
        card("Hochzeitskarte Herzen", "Hochzeit", "Hochzeit; Glückwunsch; Herz", rgb(170, 40, 90),
             "\\bilder\\herz.bmp", "Zur Hochzeit alles Liebe",
             "Zwei Herzen, ein Weg –\nmöge er Euch immer gemeinsam weiterführen.",
             "Liebes Brautpaar,\n\nzu Eurer Hochzeit wünschen wir Euch von Herzen Glück, Zuversicht "
             "und viele gemeinsame Jahre voller Liebe und Lachen.", "In herzlicher Verbundenheit", "Romantisch"),
    ]
    for i, t in enumerate(mixed):
        write_template("Drucksachen", "\\karten\\feste\\tpl%d" % i, "kdt", t)
    write_family("Drucksachen", "\\karten\\feste", "kdf", "Feste feiern",
                 ["\\karten\\feste\\tpl%d" % i for i in range(2)], "\\karten\\feste\\tpl0")

    write_template("Drucksachen", "\\karten\\weihnachten\\tpl0", "kdt", card(
        "Weihnachtskarte Tannenzweig", "Weihnachten", "Weihnachten; Advent; Karte", rgb(30, 110, 60),
        "\\bilder\\stern.bmp", "Frohe Weihnachten",
        "Stille Nacht, warmes Licht –\nwir denken an Dich.",
        "Liebe Familie,\n\nwir wünschen Euch ein friedliches Weihnachtsfest, besinnliche Stunden im Kreis "
        "Eurer Lieben und einen guten Rutsch ins neue Jahr.", "Gedruckt auf Recyclingpapier", "Festlich, klassisch"))


# ---- greeting cards for every occasion, with the cliparts of the occasion albums --------------------

def clipart_drawings():
    """The drawing of every clipart of the clipart albums, by its URL below the clipart folder."""
    import make_clipart_albums as albums
    numbers, drawings = {}, {}
    for svg, album, title, _ in albums.read_list(os.path.join(HERE, "clipart", "drawings.txt")):
        number = numbers.setdefault(album, len(numbers) + 1)
        drawings["\\bilder\\album%d\\%s.png" % (number, albums.slug(title))] = svg
    return drawings


CLIPART_SVG = "/usr/share/openclipart/svg"


@functools.lru_cache(maxsize=None)
def clipart_aspect(url):
    """Width / height of the clipart at `url`, measured the way tools/make_clipart_albums.py
    crops its drawing."""
    import make_clipart_albums as albums
    svg = clipart_drawings().get(url)
    if svg is None:
        sys.exit("unknown clipart " + url)
    w, h, rows = albums.rsvg(os.path.join(CLIPART_SVG, svg), ["-a", "-w", "240", "-h", "240"])
    left, top, right, bottom = albums.covered_box(w, h, rows)
    return (right - left + 2) / float(bottom - top + 2)


def fitted(url, cx, cy, size):
    """The rectangle of at most size x size around (cx, cy) that shows the clipart at `url`
    undistorted."""
    aspect = clipart_aspect(url)
    w, h = (size, int(size / aspect)) if aspect >= 1 else (int(size * aspect), size)
    return (cx - w // 2, cy - h // 2, cx - w // 2 + w, cy - h // 2 + h)


def occasion_card(subject, keywords, design, layout):
    """A folded card of an occasion. layout "Foto": a photo frame with the motif below it;
    "Motiv": the motif large on a coloured ground with the headline under it."""
    name, accent, url, headline, inside_left, inside_right, back_note, style = design
    title = "%s %s" % (subject, name) if layout == "Foto" else "%s %s mit Motiv" % (subject, name)
    if layout == "Foto":
        t = card(title, subject, keywords, accent, url, headline, inside_left, inside_right, back_note, style)
        # The motif keeps its proportions in the 30 mm square the card gives it.
        t.sheets[0] = t.sheets[0].replace(clipart((2085, 1320, 2385, 1620), url),
                                          clipart(fitted(url, 2235, 1470, 300), url))
        return t
    t = Template(CARDS[0], CARDS[1], GREETING[0], GREETING[1], title, subject, keywords, style)
    light = rgb(*(255 - (255 - ((accent >> shift) & 255)) // 6 for shift in (0, 8, 16)))
    front = side(WHITE, [
        rectangle((1485, 0, CARD_W, CARD_H), light),
        rectangle((1485, 0, CARD_W, 120), accent),
        rectangle((1485, CARD_H - 120, CARD_W, CARD_H), accent),
        clipart(fitted(url, 2227, 760, 500), url),
        text((1635, 1150, CARD_W - 150, 1750), headline, Font(SERIF, -120, bold=True), accent),
        line(1835, 1800, CARD_W - 350, 1800, accent, 4),
        text((200, 1650, 1285, 1900), back_note, Font(size=-38), GREY),
        line(300, 1600, 1185, 1600, GREY, 2),
    ])
    t.sheets.append(sheet(0, [front, card_inside(inside_left, inside_right, light)]))
    return t


# Per occasion: the family's folder and name, subject, keywords and four designs (name, colour,
# clipart, headline, saying, letter, note on the back, style); every design comes with a photo
# and as a large motif.
OCCASION_CARDS = [
    ("\\karten\\hochzeit", "Hochzeitskarten", "Hochzeit", "Hochzeit; Glückwunsch; Trauung; Karte", [
        ("Eheringe", rgb(170, 40, 90), "\\bilder\\album4\\eheringe.png", "Alles Liebe zur Hochzeit",
         "Zwei Ringe, ein Versprechen –\nfür alle Zeit.",
         "Liebes Brautpaar,\n\nzu Eurer Hochzeit wünschen wir Euch von Herzen Glück, Zuversicht und viele "
         "gemeinsame Jahre voller Liebe und Lachen.", "In herzlicher Verbundenheit", "Romantisch, beere"),
        ("Tauben", rgb(70, 100, 160), "\\bilder\\album4\\taube.png", "Für Euren Weg zu zweit",
         "Wo Liebe ist,\nda ist auch Frieden.",
         "Liebe Sarah, lieber Jonas,\n\nmöge Euer gemeinsamer Weg immer von Vertrauen, Geduld und viel "
         "Freude begleitet sein.", "Mit den besten Wünschen", "Ruhig, taubenblau"),
        ("Rose", rgb(180, 30, 50), "\\bilder\\album4\\rose.png", "Herzlichen Glückwunsch",
         "Die Liebe ist das Einzige,\ndas wächst, wenn man es verschenkt.",
         "Liebes Hochzeitspaar,\n\nwir freuen uns mit Euch über diesen besonderen Tag und wünschen Euch "
         "eine wunderbare gemeinsame Zukunft.", "Von Herzen", "Klassisch, rot"),
        ("Schwäne", rgb(50, 110, 130), "\\bilder\\album4\\schwanenpaar.png", "Zum schönsten Tag",
         "Ein Leben lang Hand in Hand –\ndas wünschen wir Euch.",
         "Liebe Anna, lieber Felix,\n\nzu Eurer Trauung gratulieren wir Euch herzlich und wünschen Euch "
         "alles Glück dieser Erde.", "Gestaltet für das Brautpaar", "Elegant, petrol"),
    ]),
    ("\\karten\\geburt", "Geburtskarten", "Geburt", "Geburt; Baby; Glückwunsch; Karte", [
        ("Teddy", rgb(70, 120, 190), "\\bilder\\album5\\teddybaer.png", "Willkommen, kleiner Schatz!",
         "Ein kleines Wunder ist da –\nwir freuen uns mit Euch.",
         "Liebe Eltern,\n\nzur Geburt Eures Kindes gratulieren wir Euch von Herzen und wünschen der kleinen "
         "Familie Gesundheit und viel Glück.", "Mit lieben Grüßen", "Zart, hellblau"),
        ("Quietscheente", rgb(200, 140, 20), "\\bilder\\album5\\quietscheente.png", "Hallo Baby!",
         "Klein sind die Hände,\ngroß ist das Glück.",
         "Liebe Familie Berger,\n\nherzlichen Glückwunsch zum Nachwuchs! Wir wünschen Euch ruhige Nächte "
         "und viele glückliche Momente zu dritt.", "Für die kleine Familie", "Fröhlich, gelb"),
        ("Babyflasche", rgb(190, 80, 130), "\\bilder\\album5\\babyflasche.png", "Es ist ein Mädchen!",
         "Willkommen auf der Welt,\nkleine Prinzessin.",
         "Liebe Eltern,\n\nwir freuen uns riesig über Eure Tochter und wünschen Euch allen einen guten "
         "Start ins Familienleben.", "Mit herzlichen Glückwünschen", "Zart, rosa"),
        ("Bauklötze", rgb(40, 130, 110), "\\bilder\\album5\\baukloetze.png", "Es ist ein Junge!",
         "Herzlich willkommen,\nkleiner Mann!",
         "Liebe Eltern,\n\nwir gratulieren Euch herzlich zur Geburt Eures Sohnes und wünschen ihm einen "
         "behüteten Start ins Leben.", "Mit herzlichen Glückwünschen", "Verspielt, türkis"),
    ]),
    ("\\karten\\advent", "Weihnachtskarten", "Weihnachten", "Weihnachten; Advent; Fest; Karte", [
        ("Christbaum", rgb(30, 110, 60), "\\bilder\\album2\\weihnachtsbaum.png", "Frohe Weihnachten",
         "Lichterglanz und Tannenduft –\nwir wünschen frohe Festtage.",
         "Liebe Freunde,\n\nwir wünschen Euch ein friedliches Weihnachtsfest, besinnliche Stunden mit Euren "
         "Lieben und einen guten Start ins neue Jahr.", "Gedruckt auf Recyclingpapier", "Festlich, tannengrün"),
        ("Weihnachtsmann", rgb(180, 30, 40), "\\bilder\\album2\\weihnachtsmann.png", "Ho, ho, ho!",
         "Der Weihnachtsmann ist unterwegs –\nhoffentlich auch zu Dir.",
         "Liebe Kinder,\n\nwir wünschen Euch ein fröhliches Fest mit vielen Geschenken, Plätzchen und "
         "leuchtenden Augen unter dem Tannenbaum.", "Frohe Feiertage", "Fröhlich, rot"),
        ("Schneemann", rgb(40, 80, 140), "\\bilder\\album2\\schneemann.png", "Frohes Fest",
         "Draußen Schnee, drinnen Kerzenschein –\nso soll Weihnachten sein.",
         "Liebe Nachbarn,\n\nfür die Feiertage wünschen wir Ihnen Ruhe, Wärme und Gemütlichkeit und für "
         "das neue Jahr Gesundheit und Glück.", "Winterliche Grüße", "Winterlich, blau"),
        ("Engel", rgb(170, 130, 30), "\\bilder\\album2\\engel.png", "Gesegnete Weihnachten",
         "Ein Engel wache über Dich\nin dieser Heiligen Nacht.",
         "Liebe Familie,\n\nwir denken an Euch und wünschen Euch eine gesegnete Weihnachtszeit voller "
         "Frieden und Zuversicht.", "In Gedanken bei Euch", "Besinnlich, gold"),
    ]),
    ("\\karten\\ostern", "Osterkarten", "Ostern", "Ostern; Frühling; Fest; Karte", [
        ("Osterhase", rgb(70, 140, 50), "\\bilder\\album3\\osterhase.png", "Frohe Ostern!",
         "Der Osterhase war schon da –\nnun wird gesucht!",
         "Liebe Lena,\n\nwir wünschen Dir ein sonniges Osterfest, viele bunte Eier im Garten und schöne "
         "Stunden mit der ganzen Familie.", "Frühlingshafte Grüße", "Frisch, grün"),
        ("Ostereier", rgb(190, 70, 130), "\\bilder\\album3\\ostereier.png", "Fröhliche Ostern",
         "Bunte Eier, grüne Wiesen –\nder Frühling ist da.",
         "Liebe Großeltern,\n\nzum Osterfest senden wir Euch herzliche Grüße und freuen uns schon auf den "
         "gemeinsamen Spaziergang am Ostermontag.", "Eure Enkel", "Bunt, fröhlich"),
        ("Osterglocke", rgb(190, 140, 10), "\\bilder\\album3\\osterglocke.png", "Frühlingsgrüße",
         "Wenn die Osterglocken blühen,\nist Ostern nicht mehr weit.",
         "Liebe Freunde,\n\nwir wünschen Euch frohe Ostertage mit viel Sonne, gutem Essen und einer Prise "
         "Frühlingsgefühl.", "Mit sonnigen Grüßen", "Sonnig, gelb"),
        ("Küken", rgb(210, 120, 20), "\\bilder\\album3\\kueken.png", "Frohe Ostertage",
         "Klein und gelb und flauschig –\nein Ostergruß für Dich.",
         "Lieber Paul,\n\nein kleines Küken bringt Dir unsere Ostergrüße und wünscht Dir schöne Feiertage "
         "und viel Erfolg beim Eiersuchen.", "Frohe Feiertage", "Verspielt, orange"),
    ]),
    ("\\karten\\danke", "Dankeskarten", "Danke", "Danke; Dankeschön; Karte", [
        ("Blumenstrauß", rgb(170, 50, 100), "\\bilder\\album6\\blumenstrauss.png", "Vielen Dank!",
         "Danke für alles,\nwas Du für mich getan hast.",
         "Liebe Claudia,\n\nfür Deine Hilfe beim Umzug möchte ich mich ganz herzlich bedanken. Ohne Dich "
         "hätte ich das nicht geschafft!", "Von Herzen", "Herzlich, beere"),
        ("Sonnenblume", rgb(190, 130, 10), "\\bilder\\album6\\sonnenblume.png", "Danke schön",
         "Ein kleines Dankeschön\nmit großer Wirkung.",
         "Liebe Familie Weber,\n\nherzlichen Dank für die vielen Glückwünsche und Geschenke. Wir haben uns "
         "sehr darüber gefreut.", "Mit sonnigen Grüßen", "Sonnig, gelb"),
        ("Gänseblümchen", rgb(60, 120, 60), "\\bilder\\album6\\gaensebluemchen.png", "Von Herzen danke",
         "Manchmal sagt ein Danke\nmehr als tausend Worte.",
         "Liebe Kolleginnen und Kollegen,\n\nvielen Dank für die schöne Abschiedsfeier und das wunderbare "
         "Geschenk. Ich werde Euch vermissen.", "Mit lieben Grüßen", "Natürlich, grün"),
        ("Magnolie", rgb(110, 80, 150), "\\bilder\\album6\\magnolie.png", "Herzlichen Dank",
         "Für Deine Freundschaft\ndanke ich Dir von Herzen.",
         "Lieber Michael,\n\ndanke für Deine Zeit, Deine Geduld und Deinen guten Rat in den letzten Wochen. "
         "Das werde ich nicht vergessen.", "In Freundschaft", "Ruhig, violett"),
    ]),
    ("\\karten\\einladung", "Einladungskarten", "Einladung", "Einladung; Feier; Fest; Karte", [
        ("Sommerfest", rgb(40, 130, 70), "\\bilder\\album8\\limonade.png", "Einladung zum Sommerfest",
         "Sonne, Musik und gute Freunde –\nmehr braucht es nicht.",
         "Liebe Nachbarn,\n\nam Samstag, dem 5. Juli, feiern wir ab 16 Uhr unser Sommerfest im Garten. "
         "Wir freuen uns auf Euch!", "Wir freuen uns auf Euch", "Sommerlich, grün"),
        ("Kaffeetafel", rgb(130, 80, 40), "\\bilder\\album8\\kaffeetasse.png", "Einladung zum Kaffee",
         "Ein Stück Kuchen,\neine Tasse Kaffee und Zeit.",
         "Liebe Tante Erika,\n\nam Sonntag um 15 Uhr laden wir Dich herzlich zu Kaffee und Kuchen ein. "
         "Bring gern gute Laune mit!", "Bis Sonntag", "Gemütlich, braun"),
        ("Tanzabend", rgb(60, 60, 140), "\\bilder\\album11\\achtelnoten.png", "Komm zum Tanzen!",
         "Musik an, Licht aus –\nheute wird getanzt!",
         "Liebe Freunde,\n\nam Freitag, dem 12. September, feiern wir ab 20 Uhr im Gemeindehaus. Für Musik "
         "und Getränke ist gesorgt.", "Tanzschuhe nicht vergessen", "Abendlich, blau"),
        ("Kinderparty", rgb(210, 80, 30), "\\bilder\\album1\\partyhut.png", "Einladung zur Party",
         "Spiele, Kuchen und viel Spaß –\nsei dabei!",
         "Lieber Leon,\n\nich werde sieben Jahre alt und lade Dich am Mittwoch um 14 Uhr zu meiner "
         "Geburtstagsfeier ein. Bis bald!", "Antwort bitte bis Montag", "Bunt, verspielt"),
    ]),
    ("\\karten\\trauer", "Trauerkarten", "Trauer", "Trauer; Beileid; Anteilnahme; Karte", [
        ("Lotusblüte", rgb(80, 80, 95), "\\bilder\\album6\\lotusbluete.png", "In stiller Trauer",
         "Was man tief im Herzen besitzt,\nkann man nicht verlieren.",
         "Liebe Familie Schneider,\n\nmit großer Anteilnahme haben wir vom Tod Eures Vaters erfahren. In "
         "diesen schweren Stunden sind wir bei Euch.", "In Gedanken bei Euch", "Still, grau"),
        ("Taube", rgb(70, 90, 120), "\\bilder\\album4\\friedenstaube.png", "Herzliche Anteilnahme",
         "Erinnerungen sind kleine Sterne,\ndie tröstend ins Dunkel leuchten.",
         "Liebe Monika,\n\nwir sind tief betroffen und sprechen Dir unser aufrichtiges Beileid aus. Wenn "
         "Du Hilfe brauchst, sind wir für Dich da.", "In Verbundenheit", "Ruhig, blaugrau"),
        ("Ornament", rgb(90, 90, 90), "\\bilder\\album12\\eckornament.png", "In Gedenken",
         "Das Schönste, was ein Mensch\nhinterlassen kann, ist ein Lächeln.",
         "Lieber Herr Krause,\n\nzum Verlust Ihrer Frau sprechen wir Ihnen unser tief empfundenes Mitgefühl "
         "aus. Wir behalten sie in guter Erinnerung.", "Mit stillem Gruß", "Schlicht, grau"),
        ("Blüte", rgb(100, 80, 110), "\\bilder\\album6\\bluete.png", "Mit stillem Gruß",
         "Wir teilen Deine Trauer\nund denken an Dich.",
         "Liebe Familie,\n\nin Gedanken sind wir bei Euch und wünschen Euch viel Kraft und Trost in dieser "
         "schweren Zeit.", "In Anteilnahme", "Still, violett"),
    ]),
]

# Five more birthday cards join the three of the birthday family.
BIRTHDAY_DESIGNS = [
    ("Torte", rgb(190, 40, 50), "\\bilder\\album1\\geburtstagstorte.png", "Hoch sollst Du leben!",
     "Kerzen aus, Wunsch gedacht –\nmöge er in Erfüllung gehen.", BIRTHDAY_GREETING + BIRTHDAY_TEXT,
     "Mit den besten Wünschen", "Festlich, rot"),
    ("Luftballons", rgb(40, 100, 180), "\\bilder\\album1\\luftballons.png", "Hurra, Geburtstag!",
     "Lass die Ballons steigen\nund feiere Dich selbst.", BIRTHDAY_GREETING + BIRTHDAY_TEXT,
     "Mit fröhlichen Grüßen", "Luftig, blau"),
    ("Geschenk", rgb(120, 60, 160), "\\bilder\\album1\\geschenk_mit_schleife.png", "Für Dich!",
     "Das schönste Geschenk\nbist Du selbst.", BIRTHDAY_GREETING + BIRTHDAY_TEXT,
     "Von Deinen Enkeln", "Verspielt, violett"),
    ("Partyhut", rgb(210, 100, 20), "\\bilder\\album1\\partyhut.png", "Lass uns feiern!",
     "Heute ist Dein Tag –\ngenieße jede Minute.", BIRTHDAY_GREETING + BIRTHDAY_TEXT,
     "Auf viele weitere Jahre", "Fröhlich, orange"),
]


def occasion_cards():
    """The greeting cards of every occasion; returns the families for the category file."""
    birthday = [occasion_card("Geburtstag", "Geburtstag; Karte; Feier", d, "Motiv") for d in BIRTHDAY_DESIGNS]
    birthday.append(occasion_card("Geburtstag", "Geburtstag; Karte; Feier", BIRTHDAY_DESIGNS[0], "Foto"))
    for i, t in enumerate(birthday, 3):
        write_template("Drucksachen", "\\karten\\geburtstag\\tpl%d" % i, "kdt", t)
    write_family("Drucksachen", "\\karten\\geburtstag", "kdf", "Geburtstagskarten",
                 ["\\karten\\geburtstag\\tpl%d" % i for i in range(3 + len(birthday))],
                 "\\karten\\geburtstag\\tpl0")
    for folder, family, subject, keywords, designs in OCCASION_CARDS:
        templates = [occasion_card(subject, keywords, d, layout) for layout in ("Foto", "Motiv") for d in designs]
        paths = ["%s\\tpl%d" % (folder, i) for i in range(len(templates))]
        for path, t in zip(paths, templates):
            write_template("Drucksachen", path, "kdt", t)
        write_family("Drucksachen", folder, "kdf", family, paths, paths[0])


# ---- letter sheets -----------------------------------------------------------------------------

LETTER = (1, "Briefbogen A4")
LETTER_W, LETTER_H = 2100, 2970


def letter_sheet(title, keywords, style, objects):
    t = Template(CARDS[0], CARDS[1], LETTER[0], LETTER[1], title, "Brief", keywords, style)
    t.sheets.append(sheet(0, [side(WHITE, objects)]))
    return t


def letter_sheets():
    accent = rgb(40, 90, 150)
    # The sender's own data heads the sheet; the window of a DL envelope shows the
    # return line and the address field (DIN 5008 form B).
    letterhead = letter_sheet("Briefbogen Klassisch", "Brief; Briefbogen; Briefpapier", "Schlicht, blau", [
        user_field((200, 150, 1900, 280), 26, Font(SERIF, -80, bold=True), accent, 2),
        user_field((200, 290, 1900, 360), 4, Font(size=-38), GREY, 2),
        user_field((200, 360, 1900, 430), 28, Font(size=-38), GREY, 2),
        line(200, 460, 1900, 460, accent, 4),
        user_field((250, 470, 1100, 520), 26, Font(size=-25), GREY),
        line(200, 1050, 1900, 1050, rgb(220, 220, 220), 2),
        line(200, 2750, 1900, 2750, accent, 2),
        user_field((200, 2770, 1000, 2830), 7, Font(size=-30), GREY),
        user_field((1000, 2770, 1900, 2830), 11, Font(size=-30), GREY, 2),
    ])
    # A white sheet of the size for every letter of one's own.
    blank = letter_sheet("Briefbogen Blanko", "Brief; Briefbogen; Blanko; leer", "Leer", [])
    for i, t in enumerate([letterhead, blank]):
        write_template("Drucksachen", "\\briefbogen\\tpl%d" % i, "kdt", t)
    # The family is written with the further letter sheets (more_products).


# ---- CD covers and label -------------------------------------------------------------------------------

def cd_cover(title, subject, keywords, accent, album_title, artist, tracks, style):
    t = Template(CD_TYPE[0], CD_TYPE[1], CD_COVER[0], CD_COVER[1], title, subject, keywords, style)
    t.sheets.append(sheet(0, [side(rgb(20, 20, 30), [
        rectangle((0, 0, 1200, 420), accent),
        text((60, 60, 1140, 240), album_title, Font(HEAVY, -90, bold=True), WHITE),
        text((60, 250, 1140, 370), artist, Font(size=-50), WHITE),
        photo((150, 470, 1050, 900)),
        text((80, 930, 1120, 1160), tracks, Font(size=-30), rgb(230, 230, 230), 0, 0),
        line(80, 915, 1120, 915, accent, 4),
    ])]))
    return t


def cd_label(title="Sommerlieder", keywords="CD; Etikett; Musik; Sommer", style="Sonnig, rund",
             colors=(rgb(250, 200, 60), rgb(255, 230, 140), rgb(160, 60, 20)), motif=None, volume="Vol. 1"):
    outer, middle, ink = colors
    t = Template(CD_TYPE[0], CD_TYPE[1], CD_LABEL[0], CD_LABEL[1], "CD-Etikett " + title, "Musik", keywords, style)
    t.sheets.append(sheet(0, [side(WHITE, [
        ellipse((0, 0, 1170, 1170), outer),
        ellipse((180, 180, 990, 990), middle),
        ellipse((380, 380, 790, 790), WHITE),
        text((150, 60, 1020, 300), title, Font(HEAVY, -80, bold=True), ink),
        clipart(fitted(motif, 585, 935, 230), motif) if motif else clipart((470, 820, 700, 1050), "\\bilder\\sonne.bmp"),
        text((200, 860, 460, 960), volume, Font(size=-40), ink),
        user_field((710, 860, 1000, 960), USER_FIRST_AND_LAST_NAME, Font(size=-32), ink, 1),
    ])]))
    return t


def cds():
    write_template("CD", "\\cd\\cover\\tpl0", "kdt", cd_cover(
        "CD-Cover Urlaubsmusik", "Musik - Urlaub", "CD; Cover; Urlaub; Musik", rgb(30, 140, 190),
        "Urlaub am Meer", "Unsere Lieblingslieder 2008",
        "1  Sonnenaufgang am Strand\n2  Wellen und Wind\n3  Fischerhafen\n4  Abendrot\n5  Heimweg",
        "Maritim, modern"))
    write_template("CD", "\\cd\\cover\\tpl1", "kdt", cd_cover(
        "CD-Cover Hochzeitsfeier", "Hochzeit - Musik", "CD; Cover; Hochzeit; Tanz", rgb(170, 40, 90),
        "Unser Hochzeitstanz", "Die Lieder unseres schönsten Tages",
        "1  Der erste Walzer\n2  Für immer Du\n3  Sternenhimmel\n4  Tanz bis zum Morgen", "Romantisch, dunkel"))
    # The families of the covers and the labels are written with the further ones (more_products).


# ---- perpetual birthday calendar -------------------------------------------------------------------

CALENDAR = (12, "Kalender")
BIRTHDAY_CALENDAR = (1, "Geburtstagskalender A4 hoch")
MONTHS = ["Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
          "November", "Dezember"]
DAYS = [31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]


def calendar(title, accent, paper, face, cover_title, cover_text, style):
    t = Template(CALENDAR[0], CALENDAR[1], BIRTHDAY_CALENDAR[0], BIRTHDAY_CALENDAR[1], title,
                 "Geburtstag - Kalender", "Geburtstag; Kalender; immerwährend; Jahrestage", style)
    t.sheets.append(sheet(0, [side(paper, [
        rectangle((0, 0, 2100, 350), accent),
        text((100, 60, 2000, 300), cover_title, Font(face, -150, bold=True), WHITE),
        photo((250, 500, 1850, 2100)),
        text((200, 2200, 1900, 2700), cover_text, Font(face, -60, italic=True), BLACK),
        user_field((200, 2750, 1900, 2850), USER_FIRST_AND_LAST_NAME, Font(face, -45), GREY, 1),
    ])]))
    for month, name in enumerate(MONTHS):
        objects = [
            rectangle((0, 0, 2100, 260), accent),
            text((100, 40, 2000, 220), name, Font(face, -130, bold=True), WHITE),
            photo((300, 330, 1800, 1180)),
        ]
        # The days run down two columns of ruled lines.
        half = (DAYS[month] + 1) // 2
        for day in range(1, DAYS[month] + 1):
            column, row = (0, day - 1) if day <= half else (1, day - 1 - half)
            x = 150 + column * 950
            y = 1300 + row * 100
            objects.append(text((x, y, x + 120, y + 90), "%d." % day, Font(face, -42, bold=True), accent, 2, 2))
            objects.append(line(x + 140, y + 88, x + 900, y + 88, GREY, 2))
        t.sheets.append(sheet(month + 1, [side(paper, objects)]))
    return t


def calendars():
    write_template("Kalender", "\\immerwaehrend\\tpl0", "kkt", calendar(
        "Geburtstagskalender Klassisch", rgb(150, 30, 40), WHITE, SERIF, "Unsere Geburtstage",
        "Damit kein Geburtstag mehr vergessen wird: Tragen Sie Namen und Jahrgang ein, Jahr für Jahr.",
        "Klassisch, Serifenschrift"))
    write_template("Kalender", "\\immerwaehrend\\tpl1", "kkt", calendar(
        "Geburtstagskalender Fröhlich", rgb(240, 140, 20), rgb(255, 252, 235), SANS,
        "Wer hat Geburtstag?",
        "Ein Kalender für immer: Familie, Freunde und Nachbarn, jeder bekommt seinen Platz.", "Fröhlich, warm"))
    write_template("Kalender", "\\immerwaehrend\\tpl2", "kkt", calendar(
        "Geburtstagskalender Blütenzeit", rgb(170, 60, 120), rgb(255, 246, 250), SERIF,
        "Unsere Ehrentage",
        "Für jeden Monat ein Foto und Platz für alle, die wir zum Geburtstag überraschen.", "Blumig, beere"))
    write_template("Kalender", "\\immerwaehrend\\tpl3", "kkt", calendar(
        "Geburtstagskalender Modern", rgb(40, 110, 130), WHITE, SANS, "Geburtstage",
        "Namen eintragen, Jahrgang dazu, und nie wieder zu spät gratulieren.", "Modern, petrol"))
    write_family("Kalender", "\\immerwaehrend", "kkf", "Immerwährender Geburtstagskalender",
                 ["\\immerwaehrend\\tpl%d" % i for i in range(4)], "\\immerwaehrend\\tpl0")


# ---- photo calendars with month calendars (wall A4 portrait, desk A5 landscape) ---------------------

WALL_CALENDAR = (2, "Wandkalender A4 hoch")
DESK_CALENDAR = (3, "Tischkalender A5 quer")


def text_format(type_id, color, font, background=-16777216, h_align=1, v_align=4):
    """A cell format of a month calendar: the kind of day's text colour, font and background."""
    return "<textformat%s>%s</textformat>" % (
        attrs([("TypeId", type_id), ("BackgroundColor", background), ("TextColor", color), ("hAlign", h_align),
               ("vAlign", v_align), ("Effect", 0)]), font.xml())


def month_calendar(rect, month, accent, face, header_size, frame_color):
    """A month calendar of month 1-12: month name and year on top, two-letter weekdays, Monday
    first, the days of the neighbouring months, moon phases top right, holiday names and framed
    day cells. Day kinds without a format of their own take the holiday types' formats."""
    from datetime import date
    days = (date(2026, month, 1) - date(1899, 12, 30)).days
    formats = "".join([
        text_format(1000004, accent, Font(face, header_size, bold=True)),
        text_format(1000005, accent, Font(face, -45, bold=True)),
    ])
    props = ("<properties%s><border%s/><holidaytextformats/><textformats UseOwnTextFormats=\"true\">%s"
             "</textformats></properties>") % (
        attrs([("StartWeekDay", 1), ("HeaderWeekDays", 2), ("HeaderMonth", 2), ("Orientation", 0),
               ("BorderLayout", 2), ("MoonPhasesDsiplay", 3), ("WeekSize", 0), ("WeekHeaderAlign", 0),
               ("ShowOutsideDays", 1), ("SameAsDay", 1), ("UseOwnTextFormats", "true"),
               ("UseOwnHolidayNameTextFormats", "true")]),
        attrs([("lopnStyle", 0), ("lopnColor", frame_color), ("lopnWidth", 2)]), formats)
    return base("monthobject", rect, children="<month status=\"0\" datetime=\"%d\"/>%s" % (days, props))


def year_text(rect, before, font, color):
    """The calendar's year after a text of ours ("Kalender 2026")."""
    fmt = format_attrs(color, 1, 1)
    props = "<properties%s><textInfo%s>%s</textInfo></properties>" % (
        attrs([("justified", "false"), ("yearpos", len(before)), ("formatType", 0), ("separatorType", 0),
               ("text", before)]), attrs(fmt), font.xml())
    return base("year", rect, children=props)


def photo_calendar(category, size, title, subject, keywords, style, accent, paper, face, cover_title, layout, motif):
    width, height = size
    t = Template(CALENDAR[0], CALENDAR[1], category[0], category[1], title, subject, keywords, style)
    t.sheets.append(sheet(0, [side(paper, layout["cover"](width, height, accent, face, cover_title, motif))]))
    for month in range(1, 13):
        t.sheets.append(sheet(month, [side(paper, layout["month"](width, height, accent, face, month))]))
    return t


def cover_motif(motif, cx, cy, size):
    """The cover's clipart: the small sun of the data set as it is, a drawing of the albums
    in its own proportion."""
    if motif.count("\\") == 2:
        return clipart((cx - size // 2, cy - size // 2, cx + size // 2, cy + size // 2), motif)
    return clipart(fitted(motif, cx, cy, size), motif)


def wall_cover(width, height, accent, face, title, motif):
    return [
        rectangle((0, 0, width, 420), accent),
        text((100, 80, width - 100, 360), title, Font(face, -150, bold=True), WHITE),
        cover_motif(motif, 1050, 1250, 700),
        year_text((200, 2000, width - 200, 2300), "Kalender ", Font(face, -160, bold=True), accent),
        rectangle((0, height - 120, width, height), accent),
    ]


def wall_month(width, height, accent, face, month):
    return [
        photo((150, 150, width - 150, 1450)),
        rectangle((150, 1480, width - 150, 1490), accent),
        month_calendar((150, 1530, width - 150, height - 150), month, accent, face, -100, rgb(160, 160, 160)),
    ]


def desk_cover(width, height, accent, face, title, motif):
    return [
        rectangle((0, 0, 700, height), accent),
        cover_motif(motif, 350, 650, 400),
        text((800, 250, width - 100, 600), title, Font(face, -120, bold=True), accent),
        year_text((800, 700, width - 100, 950), "Kalender ", Font(face, -110, bold=True), BLACK),
    ]


def desk_month(width, height, accent, face, month):
    return [
        photo((80, 80, 1000, height - 80)),
        month_calendar((1060, 80, width - 80, height - 80), month, accent, face, -70, rgb(170, 170, 170)),
    ]


WALL = {"cover": wall_cover, "month": wall_month}
DESK = {"cover": desk_cover, "month": desk_month}


SUN = "\\bilder\\sonne.bmp"
SUNFLOWER = "\\bilder\\album6\\sonnenblume.png"
LIGHTHOUSE = "\\bilder\\album9\\leuchtturm.png"
SNOWMAN = "\\bilder\\album2\\schneemann.png"
# Per kind of photo calendar: its folder, category, page size, layout, family name, and its
# templates (title, keywords besides the kind's own, style, accent, paper, face, cover
# title, cover motif).
PHOTO_CALENDARS = [
    ("wandkalender", WALL_CALENDAR, (2100, 2970), WALL, "Wandkalender", "Wandkalender mit Fotos", [
        ("Wandkalender Klassisch", "Feiertage; Mondphasen", "Klassisch, dunkelblau", rgb(30, 50, 110), WHITE,
         SERIF, "Mein Jahr in Bildern", SUN),
        ("Wandkalender Sommer", "Feiertage; Mondphasen", "Fröhlich, orange", rgb(230, 120, 20),
         rgb(255, 252, 240), SANS, "Schöne Momente", SUN),
        ("Wandkalender Blumenjahr", "Blumen; Feiertage", "Blumig, grün", rgb(60, 130, 60), rgb(248, 252, 244),
         SERIF, "Ein Jahr voller Blüten", SUNFLOWER),
        ("Wandkalender Fernweh", "Reisen; Urlaub", "Maritim, blau", rgb(20, 90, 140), WHITE, SANS, "Unterwegs",
         LIGHTHOUSE),
    ]),
    ("tischkalender", DESK_CALENDAR, (2100, 1480), DESK, "Tischkalender", "Tischkalender mit Fotos", [
        ("Tischkalender Grün", "Feiertage; Mondphasen", "Ruhig, grün", rgb(40, 120, 70), WHITE, SANS,
         "Mein Tischkalender", SUN),
        ("Tischkalender Sonnig", "Sommer; Feiertage", "Fröhlich, gelb", rgb(220, 150, 20), rgb(255, 252, 238),
         SANS, "Sonnige Tage", SUNFLOWER),
        ("Tischkalender Winter", "Winter; Feiertage", "Kühl, blau", rgb(50, 90, 150), WHITE, SERIF,
         "Mein Jahr", SNOWMAN),
        ("Tischkalender Reise", "Reisen; Urlaub", "Maritim, türkis", rgb(20, 120, 130), rgb(244, 252, 252), SANS,
         "Fernweh", LIGHTHOUSE),
    ]),
]


def photo_calendars():
    for folder, category, size, layout, kind, family, designs in PHOTO_CALENDARS:
        paths = []
        for number, (title, keywords, style, accent, paper, face, cover_title, motif) in enumerate(designs):
            paths.append("\\%s\\tpl%d" % (folder, number))
            write_template("Kalender", paths[-1], "kkt", photo_calendar(
                category, size, title, "Jahr - Kalender", "Kalender; %s; Fotokalender; %s" % (kind, keywords), style,
                accent, paper, face, cover_title, layout, motif))
        write_family("Kalender", "\\" + folder, "kkf", family, paths, paths[0])


# ---- book ------------------------------------------------------------------------------------------------

BOOKS = (13, "Bücher")
BOOK_A5 = (1, "Buch A5 hoch")


# The units of a book: its title page, its inner pages, numbered in the page list, and its
# back cover, the covers named by their units in the page list.
BOOK_PAGE_UNIT, BOOK_TITLE_UNIT, BOOK_BACK_UNIT = 1, 4, 3


def book(title="Erinnerungsbuch Unser Jahr", style="Ruhig, Leinenoptik", accent=rgb(40, 90, 150),
         cover=rgb(245, 240, 230)):
    """A book opens with its title page and closes with its back cover. Between them stands
    a neutral inner page (a photo, a text and the page number, which every repeated page
    fills in its own way): a book made from the template repeats it for every further page
    it is asked for."""
    t = Template(BOOKS[0], BOOKS[1], BOOK_A5[0], BOOK_A5[1], title,
                 "Geburtstag - Erinnerung", "Buch; Erinnerungen; Fotobuch; Geburtstag", style)
    ink = rgb(40, 40, 40)
    t.sheets.append(sheet(BOOK_TITLE_UNIT, [side(cover, [
        rectangle((0, 0, 1480, 120), accent),
        text((100, 260, 1380, 520), "Unser Jahr", Font(SERIF, -140, bold=True), accent),
        text((100, 540, 1380, 660), "Ein Buch voller Erinnerungen", Font(SERIF, -55, italic=True), ink),
        photo((240, 760, 1240, 1660)),
        user_field((100, 1800, 1380, 1900), USER_FIRST_AND_LAST_NAME, Font(SERIF, -50), ink, 1),
    ])]))
    t.sheets.append(sheet(BOOK_PAGE_UNIT, [side(WHITE, [
        line(120, 150, 1360, 150, accent, 4),
        photo((120, 220, 1360, 1100)),
        text((120, 1160, 1360, 1880), "Hier ist Platz für Ihre Erinnerungen.", Font(SERIF, -45), ink, 0, 0,
             placeholder=True),
        page_number((590, 1950, 890, 2040)),
    ])]))
    # The back cover: a small photo, a closing word of the user's and who made the book.
    t.sheets.append(sheet(BOOK_BACK_UNIT, [side(cover, [
        photo((440, 300, 1040, 900)),
        text((160, 1000, 1320, 1500), "Hier ist Platz für ein paar Worte zum Schluss.",
             Font(SERIF, -50, italic=True), ink, 1, 1, placeholder=True),
        text((100, 1680, 1380, 1780), "Gestaltet von", Font(SERIF, -40), ink),
        user_field((100, 1790, 1380, 1890), USER_FIRST_AND_LAST_NAME, Font(SERIF, -50), ink, 1),
        rectangle((0, 1980, 1480, 2100), accent),
    ])]))
    return t


# ---- newspaper ---------------------------------------------------------------------------------------

NEWSPAPERS = (27, "Zeitungen")
NEWSPAPER_A3 = (1, "Zeitung A3")
NEWS_W, NEWS_H = 2970, 4200


def columns(top, bottom, texts, ink):
    objects = []
    width = (NEWS_W - 300) // len(texts)
    for i, body in enumerate(texts):
        left = 150 + i * width
        objects.append(text((left + 20, top, left + width - 20, bottom), body, Font(SERIF, -40), ink, 0, 0))
        if i:
            objects.append(line(left, top, left, bottom, GREY, 2))
    return objects


def newspaper(title="Geburtstagszeitung Der Jubilar", style="Nostalgisch, Zeitungsdruck", accent=rgb(150, 20, 30),
              tint=rgb(244, 238, 224)):
    t = Template(NEWSPAPERS[0], NEWSPAPERS[1], NEWSPAPER_A3[0], NEWSPAPER_A3[1], title,
                 "Geburtstag - Zeitung", "Geburtstag; Zeitung; Jubiläum; Überraschung", style)
    ink = rgb(20, 20, 20)
    masthead = [
        rectangle((150, 80, NEWS_W - 150, 420), tint),
        text((150, 80, NEWS_W - 150, 420), "Der Jubilar", Font(SERIF, -260, bold=True), ink),
        line(150, 440, NEWS_W - 150, 440, ink, 8),
        text((150, 460, NEWS_W - 150, 560), "Sonderausgabe zum 60. Geburtstag · Samstag, 14. Juni 2008 · Preis: ein Lächeln",
             Font(SERIF, -42, italic=True), ink),
        line(150, 580, NEWS_W - 150, 580, ink, 3),
    ]
    front = side(WHITE, masthead + [
        text((150, 640, NEWS_W - 150, 900), "Sechzig Jahre und kein bisschen leise!",
             Font(SERIF, -120, bold=True), accent),
        photo((150, 950, 1800, 2250)),
        text((1860, 950, NEWS_W - 150, 2250),
             "Unser Jubilar wurde an einem stürmischen Junitag geboren. Die Hebamme soll gesagt haben: "
             "Der wird einmal laut. Sie sollte recht behalten – in den besten Sinnen des Wortes.",
             Font(SERIF, -46, italic=True), ink, 0, 0),
        line(150, 2300, NEWS_W - 150, 2300, GREY, 3),
    ] + columns(2350, 4000, [
        "Kindheit am Fluss: Schon mit sechs Jahren baute er Flöße aus Brettern und Wäscheleinen. "
        "Dass keines davon schwamm, hat ihn nie gestört.",
        "Lehrjahre: In der Werkstatt seines Onkels lernte er, dass jedes Problem eine Lösung hat – "
        "meistens eine Schraube, manchmal Geduld.",
        "Die große Liebe: Beim Tanz im Dorfgemeinschaftshaus trat er ihr auf den Fuß. "
        "Sie verzieh ihm, und seitdem tanzen sie gemeinsam.",
    ], ink) + [page_number((1335, 4060, 1635, 4150))])
    second = side(WHITE, [
        text((150, 120, NEWS_W - 150, 320), "Glückwünsche aus aller Welt", Font(SERIF, -110, bold=True), accent),
        line(150, 340, NEWS_W - 150, 340, ink, 4),
        photo((150, 400, 1450, 1400)), photo((1520, 400, NEWS_W - 150, 1400)),
    ] + columns(1480, 3900, [
        "Aus Hamburg schreibt die Schwester: Bleib, wie Du bist – nur pünktlicher dürftest Du werden.",
        "Die Kollegen vom Kegelverein gratulieren mit einem dreifachen Gut Holz und einer Runde für alle.",
        "Die Enkel haben ein Gedicht geschrieben. Es reimt sich nicht, aber es kommt von Herzen.",
    ], ink) + [page_number((1335, 4060, 1635, 4150))])
    t.sheets.append(sheet(0, [front, second]))
    inner_front = side(WHITE, [
        text((150, 120, NEWS_W - 150, 320), "Das Jahr, in dem alles begann", Font(SERIF, -110, bold=True), ink),
        line(150, 340, NEWS_W - 150, 340, ink, 4),
        rectangle((150, 400, NEWS_W - 150, 1100), rgb(240, 235, 220)),
        text((200, 430, NEWS_W - 200, 1070),
             "1948: Ein Brot kostete wenige Pfennige, im Radio lief Tanzmusik, und in einem kleinen "
             "Haus am Fluss tat ein Junge seinen ersten Schrei.", Font(SERIF, -55, italic=True), ink),
    ] + columns(1180, 3900, [
        "Was sonst geschah: Die Sommer waren heiß, die Winter lang, und auf den Straßen fuhren mehr "
        "Fahrräder als Autos.",
        "Preise von damals: Ein Kinobesuch, ein Eis und eine Straßenbahnfahrt – zusammen weniger als eine Mark.",
        "Hits des Jahres: Man tanzte Foxtrott und Walzer, und jede Familie sang am Sonntag gemeinsam.",
    ], ink) + [page_number((1335, 4060, 1635, 4150))])
    inner_back = side(WHITE, [
        text((150, 120, NEWS_W - 150, 320), "Rätsel, Rezepte und Gratulanten", Font(SERIF, -110, bold=True), ink),
        line(150, 340, NEWS_W - 150, 340, ink, 4),
        clipart((1285, 420, 1685, 820), "\\bilder\\ballon.bmp"),
    ] + columns(900, 3500, [
        "Omas Geburtstagskuchen: 250 g Butter, 250 g Zucker, fünf Eier, 500 g Mehl und eine Prise Liebe. "
        "Eine Stunde backen, dann sofort verteilen.",
        "Quizfrage: Wie viele Kerzen passen auf einen Kuchen von dreißig Zentimetern? Antwort: genug.",
        "Es gratulieren: Familie, Freunde, Nachbarn und der Briefträger, der jedes Jahr die meiste Post bringt.",
    ], ink) + [
        line(150, 3550, NEWS_W - 150, 3550, GREY, 3),
        user_field((150, 3600, NEWS_W - 150, 3700), USER_FIRST_AND_LAST_NAME, Font(SERIF, -48), ink, 1),
        page_number((1335, 4060, 1635, 4150)),
    ])
    t.sheets.append(sheet(1, [inner_front, inner_back]))
    return t


# ---- four templates for every further product: letter sheets, CD covers and labels, book, newspaper -----

def more_products():
    """The further letter sheets, CD covers and labels, and the colour variants of the book and
    the newspaper, each product's templates grouped in one family."""
    accent = rgb(120, 50, 90)
    modern = letter_sheet("Briefbogen Modern", "Brief; Briefbogen; Briefpapier; modern", "Modern, beere", [
        rectangle((0, 0, 120, LETTER_H), accent),
        user_field((250, 150, 1900, 280), 26, Font(size=-72, bold=True), accent, 0),
        user_field((250, 290, 1900, 360), 4, Font(size=-36), GREY, 0),
        user_field((250, 360, 1900, 430), 28, Font(size=-36), GREY, 0),
        line(250, 470, 1900, 470, accent, 3),
        user_field((250, 480, 1100, 530), 26, Font(size=-25), GREY),
        user_field((250, 2780, 1900, 2850), 7, Font(size=-30), accent, 1),
    ])
    flowers = "\\bilder\\album6\\blumenstrauss.png"
    floral = letter_sheet("Briefbogen Blumengruß", "Brief; Briefbogen; Briefpapier; Blumen", "Verspielt, Blumen", [
        clipart(fitted(flowers, 1700, 300, 300), flowers),
        user_field((200, 170, 1450, 300), 26, Font(SERIF, -80, italic=True), rgb(60, 110, 60)),
        user_field((200, 310, 1450, 380), 4, Font(size=-36), GREY),
        user_field((200, 380, 1450, 450), 28, Font(size=-36), GREY),
        line(200, 500, 1900, 500, rgb(60, 110, 60), 2),
        user_field((250, 510, 1100, 560), 26, Font(size=-25), GREY),
        line(200, 2750, 1900, 2750, rgb(60, 110, 60), 2),
        user_field((200, 2770, 1900, 2830), 11, Font(size=-30), GREY, 1),
    ])
    for i, t in enumerate([modern, floral], 2):
        write_template("Drucksachen", "\\briefbogen\\tpl%d" % i, "kdt", t)
    write_family("Drucksachen", "\\briefbogen", "kdf", "Briefbogen",
                 ["\\briefbogen\\tpl%d" % i for i in range(4)], "\\briefbogen\\tpl0")

    write_template("CD", "\\cd\\cover\\tpl2", "kdt", cd_cover(
        "CD-Cover Geburtstagsparty", "Geburtstag - Musik", "CD; Cover; Geburtstag; Party", rgb(210, 90, 20),
        "Party-Hits", "Die Musik zu Marias 40. Geburtstag",
        "1  Hoch sollst Du leben\n2  Tanz in den Mai\n3  Alle singen mit\n4  Letzter Walzer", "Fröhlich, orange"))
    write_template("CD", "\\cd\\cover\\tpl3", "kdt", cd_cover(
        "CD-Cover Klassik am Abend", "Musik - Klassik", "CD; Cover; Klassik; Konzert", rgb(120, 100, 40),
        "Klassik am Abend", "Unsere liebsten Konzerte",
        "1  Kleine Nachtmusik\n2  Mondscheinsonate\n3  Frühling\n4  Abendlied", "Edel, gold"))
    write_family("CD", "\\cd\\cover", "kdf", "CD-Cover",
                 ["\\cd\\cover\\tpl%d" % i for i in range(4)], "\\cd\\cover\\tpl0")

    labels = [
        cd_label(),
        cd_label("Weihnachtslieder", "CD; Etikett; Musik; Weihnachten", "Festlich, grün",
                 (rgb(30, 110, 60), rgb(200, 230, 200), rgb(20, 70, 40)), "\\bilder\\album2\\weihnachtsbaum.png"),
        cd_label("Tanzmusik", "CD; Etikett; Musik; Tanz", "Abendlich, blau",
                 (rgb(40, 60, 140), rgb(190, 200, 240), rgb(20, 30, 90)), "\\bilder\\album11\\achtelnoten.png"),
        cd_label("Urlaubsfotos", "CD; Etikett; Fotos; Urlaub", "Maritim, türkis",
                 (rgb(30, 140, 170), rgb(190, 230, 240), rgb(10, 70, 90)), "\\bilder\\album9\\leuchtturm.png",
                 "2026"),
    ]
    for i, t in enumerate(labels):
        write_template("CD", "\\cd\\etikett\\tpl%d" % i, "kdt", t)
    write_family("CD", "\\cd\\etikett", "kdf", "CD-Etiketten",
                 ["\\cd\\etikett\\tpl%d" % i for i in range(4)], "\\cd\\etikett\\tpl0")

    books = [
        book(),
        book("Erinnerungsbuch Rosenholz", "Warm, rot", rgb(150, 40, 50), rgb(248, 236, 232)),
        book("Erinnerungsbuch Waldgrün", "Natürlich, grün", rgb(40, 110, 60), rgb(236, 244, 234)),
        book("Erinnerungsbuch Sand", "Hell, sandfarben", rgb(140, 110, 60), rgb(250, 244, 226)),
    ]
    for i, t in enumerate(books):
        write_template("Buecher", "\\buch\\erinnerungen\\tpl%d" % i, "kbt", t)
    write_family("Buecher", "\\buch\\erinnerungen", "kbf", "Erinnerungsbücher",
                 ["\\buch\\erinnerungen\\tpl%d" % i for i in range(4)], "\\buch\\erinnerungen\\tpl0")

    papers = [
        newspaper(),
        newspaper("Geburtstagszeitung Blau", "Sachlich, blau", rgb(30, 60, 130), rgb(228, 236, 248)),
        newspaper("Geburtstagszeitung Grün", "Frisch, grün", rgb(30, 110, 60), rgb(230, 244, 232)),
        newspaper("Geburtstagszeitung Schwarz", "Klassisch, schwarz", rgb(20, 20, 20), rgb(236, 236, 236)),
    ]
    for i, t in enumerate(papers):
        write_template("Zeitungen", "\\zeitung\\geburtstag\\tpl%d" % i, "kzt", t)
    write_family("Zeitungen", "\\zeitung\\geburtstag", "kzf", "Geburtstagszeitungen",
                 ["\\zeitung\\geburtstag\\tpl%d" % i for i in range(4)], "\\zeitung\\geburtstag\\tpl0")


# ---- occasions ---------------------------------------------------------------------------------------

OCCASIONS = [
    ("geburtstag.zip", 1, "Geburtstag", "Geburtstag;Einladung;Jubiläum", "geburtstag.xml"),
    ("hochzeit.zip", 2, "Hochzeit", "Hochzeit;Trauung", "hochzeit.xml"),
    ("weihnachten.zip", 3, "Weihnachten", "Weihnachten;Advent", "weihnachten.xml"),
]


def occasions():
    for archive, occasion_id, name, keywords, dat in OCCASIONS:
        xml = ("<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?>\n<Type version=\"1.0\" id=\"%d\" name=%s "
               "keywords=%s preview_file=\"preview_u.bmp\" dat_file=%s/>\n" %
               (occasion_id, quoteattr(name), quoteattr(keywords), quoteattr(dat)))
        write(os.path.join(DATA, "Occasions", archive, "index.xml"), xml.encode("iso-8859-2"))


def main():
    greeting_cards()
    occasion_cards()
    letter_sheets()
    cds()
    calendars()
    photo_calendars()
    more_products()
    occasions()
    return 0


if __name__ == "__main__":
    sys.exit(main())
