#!/usr/bin/env python3
"""Draws every picture of Kolvane's default skin "Standard".

The pictures are committed in data/Skins/Standard.zip/ beside the skin description that
names them; run this program after changing a colour or a size there:

    python3 tools/draw_default_skin.py [skin folder [resource folder]]

It also draws the program's icon, "ICON_APP.png", into the program's resources. Without
an argument it writes into data/Skins/Standard.zip/ and data/res/ of this source tree;
with one folder, everything goes there. Every picture is drawn here from shapes and the
DejaVu typeface (fonts-dejavu-core); nothing is copied from elsewhere. The skin's loader
reads uncompressed 24-bit Windows bitmaps, so that is what is written; the icon is a PNG
with alpha. Shapes are drawn at four times their size and reduced, which smooths their
edges without depending on the drawing library's own anti-aliasing.
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

SCALE = 4

# The palette. The skin description uses the same colours as decimal Windows RGB values
# (red in the low byte); keep both in step.
TITLE_TOP = (40, 53, 72)
TITLE_BOTTOM = (29, 39, 54)
TITLE_HEIGHT = 40
ACCENT = (30, 155, 215)
ACCENT_DEEP = (24, 110, 190)
GLYPH = (222, 229, 237)
GLYPH_DISABLED = (104, 116, 132)
HOVER = (255, 255, 255, 28)
PRESSED = (255, 255, 255, 52)
CLOSE_HOVER = (226, 38, 52)
CLOSE_PRESSED = (176, 28, 40)
STATUS_TOP = (233, 236, 240)
STATUS_BOTTOM = (223, 227, 233)
STATUS_LINE = (201, 208, 216)
STATUS_HEIGHT = 24
GRIP = (150, 160, 174)
MAGENTA = (255, 0, 255)  # cut out of the splash window's region

MENU_WHITE = (255, 255, 255)
MENU_HOT = (220, 236, 250)
MENU_LINE = (214, 220, 228)
MENU_TICK = (24, 110, 190)

SCROLL_ARROW = (16, 16)
SCROLL_THUMB = 24  # length along the bar; its width is the bar's, 16
SLIDER_THUMB = (10, 18)
TRACK = (236, 239, 243)
TRACK_LINE = (201, 208, 216)
THUMB = (168, 178, 192)
THUMB_HOVER = (140, 152, 168)
THUMB_PRESSED = (110, 124, 142)
ARROW_FACE = (226, 230, 236)
ARROW_GLYPH = (70, 82, 98)
LIST_TOP = (255, 255, 255)
LIST_BOTTOM = (244, 246, 249)

CAPTION_BUTTON = (46, TITLE_HEIGHT)
MENU_ITEM = (220, 26)
MENU_SEPARATOR = (220, 9)
SPLASH = (560, 340)
ABOUT = (440, 260)
RULER_DEPTH = 20
LOGO = 24
ICON = 256

FONT_FOLDER = "/usr/share/fonts/truetype/dejavu"


def font(bold, size):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    return ImageFont.truetype(os.path.join(FONT_FOLDER, name), size)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def vertical_gradient(size, top, bottom):
    w, h = size
    img = Image.new("RGB", size)
    px = img.load()
    for y in range(h):
        c = mix(top, bottom, y / max(1, h - 1))
        for x in range(w):
            px[x, y] = c
    return img


def title_strip(width):
    return vertical_gradient((width, TITLE_HEIGHT), TITLE_TOP, TITLE_BOTTOM)


def overlay(img, colour):
    """A translucent colour over the whole picture."""
    layer = Image.new("RGBA", img.size, colour)
    return Image.alpha_composite(img.convert("RGBA"), layer).convert("RGB")


def reduce(big):
    return big.resize((big.width // SCALE, big.height // SCALE), Image.BOX)


def glyph_layer(kind, size, colour):
    """The caption button's sign, drawn large on transparency and reduced."""
    w, h = size[0] * SCALE, size[1] * SCALE
    layer = Image.new("RGBA", (w, h), colour + (0,))
    d = ImageDraw.Draw(layer)
    s = 10 * SCALE
    line = SCALE
    left, top = (w - s) // 2, (h - s) // 2
    ink = colour + (255,)
    if kind == "min":
        y = h // 2
        d.rectangle([left, y, left + s - 1, y + line - 1], fill=ink)
    elif kind == "max":
        d.rectangle([left, top, left + s - 1, top + s - 1], outline=ink, width=line)
    elif kind == "restore":
        back = 2 * SCALE
        d.rectangle([left + back, top, left + s - 1, top + s - 1 - back], outline=ink, width=line)
        d.rectangle([left, top + back, left + s - 1 - back, top + s - 1], fill=(0, 0, 0, 0))
        d.rectangle([left, top + back, left + s - 1 - back, top + s - 1], outline=ink, width=line)
    elif kind == "close":
        d.line([left, top, left + s, top + s], fill=ink, width=line + SCALE // 2)
        d.line([left, top + s, left + s, top], fill=ink, width=line + SCALE // 2)
    return layer.resize(size, Image.BOX)


def caption_button(kind, state):
    """States: 0 normal, 1 hover, 2 pressed, 3 disabled (the skinned button's zones)."""
    img = title_strip(CAPTION_BUTTON[0])
    glyph = GLYPH
    if kind == "close" and state in (1, 2):
        fill = CLOSE_HOVER if state == 1 else CLOSE_PRESSED
        img = Image.new("RGB", CAPTION_BUTTON, fill)
        glyph = (255, 255, 255)
    elif state == 1:
        img = overlay(img, HOVER)
    elif state == 2:
        img = overlay(img, PRESSED)
    elif state == 3:
        glyph = GLYPH_DISABLED
    out = Image.alpha_composite(img.convert("RGBA"), glyph_layer(kind, CAPTION_BUTTON, glyph))
    return out.convert("RGB")


def ink_card(size):
    """Three overlapping printing inks on a white card: the program's mark, drawn at
    SCALE times `size`, with the card's rounded outline as a mask."""
    big = size * SCALE
    card = Image.new("RGB", (big, big), (255, 255, 255))
    r = big * 0.26
    cx, cy = big / 2, big / 2 + big * 0.02
    centres = [
        (cx - r * 0.62, cy - r * 0.38),  # cyan
        (cx + r * 0.62, cy - r * 0.38),  # magenta
        (cx, cy + r * 0.70),  # yellow
    ]
    inks = [(0, 170, 228), (228, 40, 140), (250, 210, 30)]
    for (x, y), ink in zip(centres, inks):
        disc = Image.new("RGB", (big, big), (255, 255, 255))
        ImageDraw.Draw(disc).ellipse([x - r, y - r, x + r, y + r], fill=ink)
        # Inks print over each other: multiply.
        card = Image.frombytes("RGB", card.size, bytes(a * b // 255 for a, b in zip(card.tobytes(), disc.tobytes())))
    mask = Image.new("L", (big, big), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, big - 1, big - 1], radius=big * 0.22, fill=255)
    return card, mask


def logo_mark(size, background):
    card, mask = ink_card(size)
    big = size * SCALE
    back = background.resize((big, big), Image.NEAREST) if background.size != (big, big) else background
    back = back.copy()
    back.paste(card, (0, 0), mask)
    return reduce(back)


def app_icon():
    """The program's icon: the mark alone, transparent outside the card."""
    card, mask = ink_card(ICON)
    icon = card.convert("RGBA")
    icon.putalpha(mask)
    return reduce(icon)


def title_logo():
    # Drawn over the title bar rows it covers (top 8), so it needs no transparency.
    top = 8
    strip = title_strip(LOGO).crop((0, top, LOGO, top + LOGO))
    return logo_mark(LOGO, strip.resize((LOGO * SCALE, LOGO * SCALE), Image.NEAREST))


def status_strip():
    img = vertical_gradient((8, STATUS_HEIGHT), STATUS_TOP, STATUS_BOTTOM)
    d = ImageDraw.Draw(img)
    d.line([0, 0, 7, 0], fill=STATUS_LINE)
    return img


def grip():
    img = vertical_gradient((16, 16), mix(STATUS_TOP, STATUS_BOTTOM, 8 / 23), STATUS_BOTTOM)
    d = ImageDraw.Draw(img)
    # Dots along the diagonal corner: the usual sign for "drag to resize".
    for row in range(3):
        for col in range(3 - row):
            x = 12 - col * 4
            y = 12 - row * 4
            d.rectangle([x, y, x + 1, y + 1], fill=GRIP)
    return img


def slate_wash(size, across, down):
    """A diagonal wash from the title bar's slate to a deeper blue, weighted across and
    down the picture."""
    w, h = size
    wash = Image.new("RGB", (w, h))
    px = wash.load()
    c0, c1 = (27, 37, 52), (33, 72, 112)
    for y in range(h):
        for x in range(w):
            px[x, y] = mix(c0, c1, (x / w) * across + (y / h) * down)
    return wash


def splash():
    w, h = SPLASH
    big_w, big_h = w * SCALE, h * SCALE
    # A diagonal wash from the title bar's slate to a deeper blue.
    wash = slate_wash((w, h), 0.65, 0.35)
    base = wash.resize((big_w, big_h), Image.NEAREST)
    d = ImageDraw.Draw(base, "RGBA")
    # Soft accent bands behind the mark.
    d.ellipse([-120 * SCALE, 150 * SCALE, 260 * SCALE, 530 * SCALE], fill=ACCENT + (40,))
    d.ellipse([380 * SCALE, -200 * SCALE, 720 * SCALE, 140 * SCALE], fill=ACCENT_DEEP + (46,))
    img = reduce(base)

    mark = 132
    mx, my = 44, 72
    img.paste(logo_mark(mark, img.crop((mx, my, mx + mark, my + mark)).resize((mark * SCALE, mark * SCALE))), (mx, my))

    d = ImageDraw.Draw(img)
    tx = 208
    d.text((tx, 78), "Kolvane", font=font(True, 50), fill=(255, 255, 255))
    d.text((tx + 2, 142), "Lunavel 2008", font=font(False, 22), fill=(126, 200, 240))
    d.text((tx + 2, 180), "Karten, Kalender und Drucksachen", font=font(False, 15), fill=(200, 210, 222))
    d.text((tx + 2, 200), "gestalten und drucken", font=font(False, 15), fill=(200, 210, 222))
    # The foot: a thin accent line and what is happening.
    img.paste(Image.new("RGB", (w, 2), ACCENT), (0, h - 44))
    d.text((24, h - 31), "Programm wird gestartet …", font=font(False, 13), fill=(190, 202, 216))

    # Rounded corners: outside is the skin's transparent colour, cut hard so that no
    # pink fringe stays inside the window region.
    mask = Image.new("L", (big_w, big_h), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, big_w - 1, big_h - 1], radius=14 * SCALE, fill=255)
    mask = mask.resize((w, h), Image.BOX).point(lambda v: 255 if v >= 128 else 0)
    out = Image.new("RGB", (w, h), MAGENTA)
    out.paste(img, (0, 0), mask)
    return out


def about():
    """The about box. The program writes its version into the top right corner (white
    with a black shadow, right-aligned 16 pixels from the edge, from y = 24), so that
    corner stays plain dark."""
    w, h = ABOUT
    img = slate_wash((w, h), 0.5, 0.5)
    mark = 96
    mx, my = 28, 36
    img.paste(logo_mark(mark, img.crop((mx, my, mx + mark, my + mark)).resize((mark * SCALE, mark * SCALE))), (mx, my))
    d = ImageDraw.Draw(img)
    tx = 144
    d.text((tx, 52), "Kolvane", font=font(True, 34), fill=(255, 255, 255))
    d.text((tx + 1, 96), "Lunavel 2008", font=font(False, 18), fill=(126, 200, 240))
    img.paste(Image.new("RGB", (w, 2), ACCENT), (0, h - 70))
    d.text((28, h - 58), "Ein Programm von Lunavel: Karten, Kalender und", font=font(False, 13), fill=(200, 210, 222))
    d.text((28, h - 40), "Drucksachen zu Hause gestalten und drucken.", font=font(False, 13), fill=(200, 210, 222))
    return img


def ruler(vertical):
    """The rulers' background; the ruler draws its edge line and ticks itself."""
    size = (RULER_DEPTH, 8) if vertical else (8, RULER_DEPTH)
    img = Image.new("RGB", size, (246, 247, 249))
    return img


def menu_item(hot, checked):
    """The menu look's item backgrounds. The menu button writes the item's text 15 pixels
    from the left, so a check mark has to fit before that."""
    w, h = MENU_ITEM
    img = Image.new("RGB", (w * SCALE, h * SCALE), MENU_HOT if hot else MENU_WHITE)
    d = ImageDraw.Draw(img)
    if hot:
        d.rectangle([0, 0, 3 * SCALE - 1, h * SCALE - 1], fill=ACCENT)
    if checked:
        cy = h * SCALE // 2
        d.line([(4 * SCALE, cy), (6.5 * SCALE, cy + 3 * SCALE), (11.5 * SCALE, cy - 3.5 * SCALE)],
               fill=MENU_TICK, width=int(1.6 * SCALE), joint="curve")
    return reduce(img)


def menu_separator():
    w, h = MENU_SEPARATOR
    img = Image.new("RGB", (w, h), MENU_WHITE)
    ImageDraw.Draw(img).line([10, h // 2, w - 11, h // 2], fill=MENU_LINE)
    return img


def scroll_arrow(direction, state):
    """A bar's arrow button; states as the caption buttons'."""
    face = {0: ARROW_FACE, 1: mix(ARROW_FACE, ACCENT, 0.25), 2: mix(ARROW_FACE, ACCENT, 0.5), 3: ARROW_FACE}[state]
    glyph = GLYPH_DISABLED if state == 3 else ARROW_GLYPH
    w, h = SCROLL_ARROW[0] * SCALE, SCROLL_ARROW[1] * SCALE
    big = Image.new("RGB", (w, h), face)
    d = ImageDraw.Draw(big)
    d.rectangle([0, 0, w - 1, h - 1], outline=TRACK_LINE, width=SCALE)
    s, c = 3 * SCALE, (w // 2, h // 2)
    tips = {
        "up": [(c[0] - s, c[1] + s // 2), (c[0] + s, c[1] + s // 2), (c[0], c[1] - s)],
        "down": [(c[0] - s, c[1] - s // 2), (c[0] + s, c[1] - s // 2), (c[0], c[1] + s)],
        "left": [(c[0] + s // 2, c[1] - s), (c[0] + s // 2, c[1] + s), (c[0] - s, c[1])],
        "right": [(c[0] - s // 2, c[1] - s), (c[0] - s // 2, c[1] + s), (c[0] + s, c[1])],
    }
    d.polygon(tips[direction], fill=glyph)
    return reduce(big)


def scroll_thumb(vertical, state):
    """The bar's thumb: a rounded bar in the track; states 0 normal, 1 hover, 2 pressed."""
    colour = (THUMB, THUMB_HOVER, THUMB_PRESSED)[state]
    size = (SCROLL_ARROW[0], SCROLL_THUMB) if vertical else (SCROLL_THUMB, SCROLL_ARROW[1])
    w, h = size[0] * SCALE, size[1] * SCALE
    big = Image.new("RGB", (w, h), TRACK)
    inset = 3 * SCALE
    box = [inset, SCALE, w - 1 - inset, h - 1 - SCALE] if vertical else [SCALE, inset, w - 1 - SCALE, h - 1 - inset]
    ImageDraw.Draw(big).rounded_rectangle(box, radius=3 * SCALE, fill=colour)
    return reduce(big)


def scroll_track(vertical):
    """A piece of the track, stretched along the bar."""
    size = (SCROLL_ARROW[0], 8) if vertical else (8, SCROLL_ARROW[1])
    img = Image.new("RGB", size, TRACK)
    d = ImageDraw.Draw(img)
    if vertical:
        d.line([0, 0, 0, size[1] - 1], fill=TRACK_LINE)
        d.line([size[0] - 1, 0, size[0] - 1, size[1] - 1], fill=TRACK_LINE)
    else:
        d.line([0, 0, size[0] - 1, 0], fill=TRACK_LINE)
        d.line([0, size[1] - 1, size[0] - 1, size[1] - 1], fill=TRACK_LINE)
    return img


def slider_track():
    """The slider window's groove on the pane's status colour, stretched along it."""
    img = Image.new("RGB", (8, SLIDER_THUMB[1]), STATUS_TOP)
    mid = SLIDER_THUMB[1] // 2
    d = ImageDraw.Draw(img)
    d.line([0, mid - 1, 7, mid - 1], fill=TRACK_LINE)
    d.line([0, mid, 7, mid], fill=THUMB)
    return img


def slider_thumb(state):
    colour = (ACCENT, mix(ACCENT, (255, 255, 255), 0.2), ACCENT_DEEP)[state]
    w, h = SLIDER_THUMB[0] * SCALE, SLIDER_THUMB[1] * SCALE
    big = Image.new("RGB", (w, h), STATUS_TOP)
    ImageDraw.Draw(big).rounded_rectangle([SCALE, SCALE, w - 1 - SCALE, h - 1 - SCALE], radius=2 * SCALE,
                                          fill=colour, outline=ACCENT_DEEP, width=SCALE)
    return reduce(big)


def list_background():
    return vertical_gradient((8, 64), LIST_TOP, LIST_BOTTOM)


NAV_BUTTON = 36
NAV_BAR = (TITLE_BOTTOM[0] + 6, TITLE_BOTTOM[1] + 8, TITLE_BOTTOM[2] + 10)
NAV_TILE = (52, 68, 90)
NAV_TILE_HOVER = (66, 86, 114)
BAR_TOGGLE = (24, 20)


def nav_glyph(kind, d, box, ink):
    """The sign of a navigation button inside `box` (large coordinates)."""
    l, t, r, b = box
    w, h = r - l, b - t
    line = 2 * SCALE
    if kind == "type":  # a house: the start screen
        d.polygon([(l + w * 0.5, t), (r, t + h * 0.45), (l, t + h * 0.45)], fill=ink)
        d.rectangle([l + w * 0.16, t + h * 0.45, r - w * 0.16, b], fill=ink)
        d.rectangle([l + w * 0.42, t + h * 0.68, l + w * 0.58, b], fill=NAV_TILE)
    elif kind == "tpl":  # four cards: a choice of templates
        g = w * 0.1
        cw, ch = (w - g) / 2, (h - g) / 2
        for col in range(2):
            for row in range(2):
                x, y = l + col * (cw + g), t + row * (ch + g)
                d.rounded_rectangle([x, y, x + cw, y + ch], radius=SCALE * 2, fill=ink)
    elif kind == "family":  # three cards fanned out: one design in several forms
        for i in range(3):
            o = i * w * 0.16
            d.rounded_rectangle([l + o, t + o, l + o + w * 0.66, t + o + h * 0.66], radius=SCALE * 2,
                                outline=ink, width=line, fill=NAV_TILE if i < 2 else ink)
    elif kind == "wizard":  # a wand with a star
        import math
        cx, cy, ro, ri = l + w * 0.66, t + h * 0.3, w * 0.3, w * 0.12
        pts = []
        for i in range(10):
            a = -math.pi / 2 + i * math.pi / 5
            rad = ro if i % 2 == 0 else ri
            pts.append((cx + rad * math.cos(a), cy + rad * math.sin(a)))
        d.polygon(pts, fill=ink)
        d.line([(l, b), (cx - w * 0.12, cy + h * 0.12)], fill=ink, width=line * 2)
    elif kind == "edit":  # a pencil
        d.polygon([(l + w * 0.72, t), (r, t + h * 0.28), (l + w * 0.28, b - h * 0.0), (l, b), (l, b - h * 0.28)],
                  fill=ink)
        d.line([(l + w * 0.6, t + h * 0.12), (r - w * 0.12, t + h * 0.4)], fill=NAV_TILE, width=line)


def nav_button(kind, look):
    """A navigation button: look "00" its one frame, "H" hover, "D" chosen."""
    big = NAV_BUTTON * SCALE
    img = Image.new("RGB", (big, big), NAV_BAR)
    d = ImageDraw.Draw(img)
    tile = {"00": NAV_TILE, "H": NAV_TILE_HOVER, "D": ACCENT_DEEP}[look]
    d.rounded_rectangle([2 * SCALE, 2 * SCALE, big - 2 * SCALE, big - 2 * SCALE], radius=7 * SCALE, fill=tile)
    if look == "D":
        d.rounded_rectangle([2 * SCALE, 2 * SCALE, big - 2 * SCALE, big - 2 * SCALE], radius=7 * SCALE,
                            outline=(255, 255, 255), width=SCALE)
    ink = (255, 255, 255) if look != "00" else GLYPH
    m = 10 * SCALE
    nav_glyph(kind, d, (m, m, big - m, big - m), ink)
    return reduce(img)


def bar_toggle(show, state):
    """The status bar's buttons that hide (a chevron down) and show (up) the navigation
    bar; states as the caption buttons'."""
    w, h = BAR_TOGGLE[0] * SCALE, BAR_TOGGLE[1] * SCALE
    strip = vertical_gradient((1, STATUS_HEIGHT), STATUS_TOP, STATUS_BOTTOM).crop((0, 2, 1, 2 + BAR_TOGGLE[1]))
    img = strip.resize((w, h), Image.NEAREST)
    d = ImageDraw.Draw(img)
    if state in (1, 2):
        d.rounded_rectangle([0, 0, w - 1, h - 1], radius=3 * SCALE,
                            fill=mix(STATUS_TOP, ACCENT, 0.2 if state == 1 else 0.4))
    ink = GLYPH_DISABLED if state == 3 else ARROW_GLYPH
    cx, cy, s = w // 2, h // 2, 5 * SCALE
    dy = -s // 2 if show else s // 2
    d.line([(cx - s, cy - dy), (cx, cy + dy), (cx + s, cy - dy)], fill=ink, width=2 * SCALE)
    return reduce(img)


TOOL_BUTTON = 26
TOOL_FACE = (236, 239, 243)
TOOL_HOVER = (220, 236, 250)
TOOL_CHOSEN = (190, 218, 242)
TOOL_INK = (52, 64, 82)

# The drawing tools of project editing by button id, and the photo tools of picture
# editing; each button shows the tool it selects.
DRAW_TOOLS = (
    (2501, "select"), (2502, "rect"), (2503, "ellipse"), (2504, "roundrect"), (2505, "polygon"),
    (2506, "text"), (2507, "table"), (2508, "line"), (2509, "eraser"), (2510, "dropper"),
    (2511, "bucket"), (2512, "zoom"), (2513, "roundtext"), (2515, "playlist"), (2516, "folderlist"),
    (2517, "month"), (2518, "year"), (2519, "crossword"), (2520, "sudoku"), (2521, "counter"),
)
PICTURE_TOOLS = (
    (5501, "whole"), (5502, "selrect"), (5503, "selellipse"), (5511, "select"), (5512, "zoom"),
    (5513, "stamp"), (5514, "pencil"), (5516, "dropper"), (5517, "hand"), (5518, "fill"), (5519, "crop"),
)


def tool_glyph(kind, d, box, ink):
    """The sign of a tool inside `box` (large coordinates)."""
    import math
    l, t, r, b = box
    w, h = r - l, b - t
    line = 2 * SCALE
    small = font(True, int(h * 0.9))
    if kind == "select":
        d.polygon([(l + w * 0.2, t), (l + w * 0.2, b - h * 0.1), (l + w * 0.42, b - h * 0.32),
                   (l + w * 0.62, b), (l + w * 0.74, b - h * 0.08), (l + w * 0.55, b - h * 0.4),
                   (r - w * 0.1, b - h * 0.42)], fill=ink)
    elif kind in ("rect", "selrect", "crop"):
        d.rectangle([l, t + h * 0.15, r, b - h * 0.15], outline=ink, width=line)
        if kind == "crop":
            d.line([(l + w * 0.25, t), (l + w * 0.25, b)], fill=ink, width=line)
            d.line([(l, b - h * 0.25), (r, b - h * 0.25)], fill=ink, width=line)
    elif kind in ("ellipse", "selellipse"):
        d.ellipse([l, t + h * 0.15, r, b - h * 0.15], outline=ink, width=line)
    elif kind == "roundrect":
        d.rounded_rectangle([l, t + h * 0.15, r, b - h * 0.15], radius=w * 0.25, outline=ink, width=line)
    elif kind == "polygon":
        d.polygon([(l + w * 0.1, b), (l, t + h * 0.4), (l + w * 0.5, t), (r, t + h * 0.3), (r - w * 0.2, b)],
                  outline=ink, width=line)
    elif kind == "line":
        d.line([(l, b), (r, t)], fill=ink, width=line)
    elif kind in ("text", "roundtext", "sudoku", "counter", "year"):
        letter = {"text": "A", "roundtext": "A", "sudoku": "9", "counter": "#", "year": "J"}[kind]
        d.text(((l + r) / 2, (t + b) / 2), letter, font=small, fill=ink, anchor="mm")
        if kind == "roundtext":
            d.arc([l, t, r, b + h * 0.5], 200, 340, fill=ink, width=line)
    elif kind in ("table", "month", "crossword"):
        d.rectangle([l, t, r, b], outline=ink, width=line)
        for i in (1, 2):
            d.line([(l + w * i / 3, t), (l + w * i / 3, b)], fill=ink, width=SCALE)
            d.line([(l, t + h * i / 3), (r, t + h * i / 3)], fill=ink, width=SCALE)
        if kind == "month":
            d.rectangle([l, t, r, t + h * 0.2], fill=ink)
        if kind == "crossword":
            d.rectangle([l + w / 3, t + h / 3, l + w * 2 / 3, t + h * 2 / 3], fill=ink)
    elif kind == "eraser":
        d.polygon([(l, b - h * 0.35), (l + w * 0.55, t), (r, t + h * 0.4), (l + w * 0.45, b)], outline=ink,
                  width=line)
    elif kind == "dropper":
        d.line([(l, b), (r - w * 0.3, t + h * 0.3)], fill=ink, width=line * 2)
        d.ellipse([r - w * 0.45, t, r, t + h * 0.45], fill=ink)
    elif kind in ("bucket", "fill"):
        d.polygon([(l + w * 0.1, t + h * 0.45), (l + w * 0.5, t + h * 0.1), (r - w * 0.1, t + h * 0.5),
                   (l + w * 0.5, b - h * 0.05)], outline=ink, width=line)
        d.ellipse([r - w * 0.22, b - h * 0.3, r, b - h * 0.05], fill=ink)
    elif kind == "zoom":
        d.ellipse([l, t, l + w * 0.65, t + h * 0.65], outline=ink, width=line)
        d.line([(l + w * 0.58, t + h * 0.58), (r, b)], fill=ink, width=line * 2)
    elif kind == "playlist":
        for i in range(3):
            y = t + h * (0.2 + i * 0.3)
            d.line([(l + w * 0.35, y), (r, y)], fill=ink, width=SCALE * 2)
            d.ellipse([l, y - h * 0.1, l + w * 0.2, y + h * 0.1], fill=ink)
    elif kind == "folderlist":
        d.polygon([(l, t + h * 0.2), (l + w * 0.4, t + h * 0.2), (l + w * 0.5, t + h * 0.35), (r, t + h * 0.35),
                   (r, b - h * 0.1), (l, b - h * 0.1)], outline=ink, width=line)
    elif kind == "whole":
        # The whole picture: a landscape filling its frame.
        d.rectangle([l, t + h * 0.15, r, b - h * 0.15], outline=ink, width=line)
        d.polygon([(l, b - h * 0.15), (l + w * 0.35, t + h * 0.45), (l + w * 0.6, b - h * 0.35),
                   (l + w * 0.75, t + h * 0.55), (r, b - h * 0.15)], fill=ink)
    elif kind == "redeye":
        d.ellipse([l, t + h * 0.25, r, b - h * 0.25], outline=ink, width=line)
        d.ellipse([l + w * 0.35, t + h * 0.35, r - w * 0.35, b - h * 0.35], fill=(200, 30, 40))
    elif kind == "stamp":
        d.rectangle([l + w * 0.35, t, r - w * 0.35, t + h * 0.55], fill=ink)
        d.rectangle([l, t + h * 0.55, r, t + h * 0.75], fill=ink)
        d.line([(l, b), (r, b)], fill=ink, width=line)
    elif kind == "pencil":
        d.line([(l + w * 0.1, b - h * 0.1), (r - w * 0.1, t + h * 0.1)], fill=ink, width=line * 3)
    elif kind == "hand":
        for i in range(4):
            x = l + w * (0.15 + i * 0.2)
            d.line([(x, t + h * (0.1 if i in (1, 2) else 0.25)), (x, t + h * 0.6)], fill=ink, width=line)
        d.rounded_rectangle([l + w * 0.05, t + h * 0.5, r - w * 0.1, b], radius=w * 0.2, fill=ink)


def tool_button(kind, state):
    """A tool button: state 0 normal, 1 hover, 2 chosen, 3 chosen under the mouse."""
    big = TOOL_BUTTON * SCALE
    face = {0: TOOL_FACE, 1: TOOL_HOVER, 2: TOOL_CHOSEN, 3: mix(TOOL_CHOSEN, TOOL_HOVER, 0.5)}[state]
    img = Image.new("RGB", (big, big), TOOL_FACE)
    d = ImageDraw.Draw(img)
    if state:
        d.rounded_rectangle([SCALE, SCALE, big - SCALE, big - SCALE], radius=4 * SCALE, fill=face,
                            outline=ACCENT_DEEP if state >= 2 else None, width=SCALE)
    m = 6 * SCALE
    tool_glyph(kind, d, (m, m, big - m, big - m), TOOL_INK)
    return reduce(img)


# ---- the alignment window: buttons 3501 to 3524 (normal, hover, pressed, disabled)
ALIGN_TOOLS = (
    (3501, "sameheight", "Gleiche Höhe"), (3502, "samewidth", "Gleiche Breite"),
    (3503, "samesize", "Gleiche Größe"), (3504, "alignleft", "Links ausrichten"),
    (3505, "alignright", "Rechts ausrichten"), (3506, "centerh", "Horizontal zentrieren"),
    (3507, "centerv", "Vertikal zentrieren"), (3508, "aligntop", "Oben ausrichten"),
    (3509, "alignbottom", "Unten ausrichten"), (3510, "toback", "Ganz nach hinten stellen"),
    (3511, "backone", "Eine Ebene nach hinten"), (3512, "forwardone", "Eine Ebene nach vorne"),
    (3513, "tofront", "Ganz nach vorne stellen"), (3514, "group", "Gruppieren"),
    (3515, "ungroup", "Gruppierung aufheben"), (3516, "rotnone", "Nicht gedreht"),
    (3517, "rot180", "Um 180° drehen"), (3518, "rotleft", "Um 90° linksrum drehen"),
    (3519, "rotright", "Um 90° rechtsrum drehen"), (3520, "mirrorh", "Horizontal spiegeln"),
    (3521, "mirrorv", "Vertikal spiegeln"), (3522, "fitpage", "An Seite anpassen"),
    (3523, "shadow", "Schatten"), (3524, "blending", "Transparenz"),
)
ALIGN_GREY = (170, 176, 186)


def align_glyph(kind, d, box, ink):
    """The sign of an alignment button inside `box` (large coordinates)."""
    l, t, r, b = box
    w, h = r - l, b - t
    line = 2 * SCALE
    bar = lambda x0, y0, x1, y1: d.rectangle([l + w * x0, t + h * y0, l + w * x1, t + h * y1], fill=ink)
    frame = lambda x0, y0, x1, y1: d.rectangle([l + w * x0, t + h * y0, l + w * x1, t + h * y1], outline=ink,
                                               width=SCALE)
    if kind in ("alignleft", "alignright", "centerh"):
        x = {"alignleft": 0.0, "alignright": 1.0, "centerh": 0.5}[kind]
        d.line([(l + w * x, t), (l + w * x, b)], fill=ink, width=line)
        for y0, length in ((0.15, 0.7), (0.55, 0.45)):
            x0 = {"alignleft": 0.1, "alignright": 0.9 - length, "centerh": 0.5 - length / 2}[kind]
            bar(x0, y0, x0 + length, y0 + 0.25)
    elif kind in ("aligntop", "alignbottom", "centerv"):
        y = {"aligntop": 0.0, "alignbottom": 1.0, "centerv": 0.5}[kind]
        d.line([(l, t + h * y), (r, t + h * y)], fill=ink, width=line)
        for x0, length in ((0.15, 0.7), (0.55, 0.45)):
            y0 = {"aligntop": 0.1, "alignbottom": 0.9 - length, "centerv": 0.5 - length / 2}[kind]
            bar(x0, y0, x0 + 0.25, y0 + length)
    elif kind in ("sameheight", "samewidth", "samesize"):
        frame(0.0, 0.1, 0.4, 0.9 if kind != "samewidth" else 0.5)
        frame(0.55, 0.1 if kind != "samewidth" else 0.5, 0.95, 0.9)
        if kind == "samesize":
            frame(0.55, 0.1, 0.95, 0.9)
    elif kind in ("toback", "backone", "forwardone", "tofront"):
        front = kind in ("forwardone", "tofront")
        frame(0.0, 0.0, 0.6, 0.6)
        if front:
            bar(0.35, 0.35, 1.0, 1.0)
        else:
            d.rectangle([l + w * 0.35, t + h * 0.35, r, b], outline=ink, width=SCALE)
            bar(0.0, 0.0, 0.6, 0.6)
        if kind in ("toback", "tofront"):
            d.line([(l, b), (l + w * 0.25, b)], fill=ink, width=line)
    elif kind in ("group", "ungroup"):
        frame(0.05, 0.05, 0.55, 0.55)
        frame(0.45, 0.45, 0.95, 0.95)
        if kind == "group":
            d.rectangle([l, t, r, b], outline=ink, width=SCALE)
    elif kind in ("rotnone", "rot180", "rotleft", "rotright"):
        d.arc([l, t, r, b], {"rotnone": 0, "rot180": 0, "rotleft": 180, "rotright": 270}[kind],
              {"rotnone": 360, "rot180": 180, "rotleft": 90, "rotright": 0}[kind] or 360, fill=ink, width=line)
        if kind == "rotnone":
            d.line([((l + r) / 2, t), ((l + r) / 2, b)], fill=ink, width=SCALE)
    elif kind in ("mirrorh", "mirrorv"):
        if kind == "mirrorh":
            d.line([((l + r) / 2, t), ((l + r) / 2, b)], fill=ink, width=SCALE)
            d.polygon([(l, t + h * 0.5), (l + w * 0.4, t + h * 0.15), (l + w * 0.4, b - h * 0.15)], fill=ink)
            d.polygon([(r, t + h * 0.5), (r - w * 0.4, t + h * 0.15), (r - w * 0.4, b - h * 0.15)], outline=ink)
        else:
            d.line([(l, (t + b) / 2), (r, (t + b) / 2)], fill=ink, width=SCALE)
            d.polygon([(l + w * 0.5, t), (l + w * 0.15, t + h * 0.4), (r - w * 0.15, t + h * 0.4)], fill=ink)
            d.polygon([(l + w * 0.5, b), (l + w * 0.15, b - h * 0.4), (r - w * 0.15, b - h * 0.4)], outline=ink)
    elif kind == "fitpage":
        d.rectangle([l, t, r, b], outline=ink, width=SCALE)
        bar(0.2, 0.2, 0.8, 0.8)
    elif kind == "shadow":
        d.rectangle([l + w * 0.3, t + h * 0.3, r, b], fill=mix(ink, (255, 255, 255), 0.6))
        bar(0.0, 0.0, 0.7, 0.7)
    elif kind == "blending":
        bar(0.0, 0.0, 0.6, 0.6)
        d.rectangle([l + w * 0.4, t + h * 0.4, r, b], fill=mix(ink, (255, 255, 255), 0.5))


def align_button(kind, state):
    """An alignment button: state 0 normal, 1 hover, 2 pressed, 3 disabled."""
    big = TOOL_BUTTON * SCALE
    img = Image.new("RGB", (big, big), TOOL_FACE)
    d = ImageDraw.Draw(img)
    if state in (1, 2):
        d.rounded_rectangle([SCALE, SCALE, big - SCALE, big - SCALE], radius=4 * SCALE,
                            fill=TOOL_HOVER if state == 1 else TOOL_CHOSEN,
                            outline=ACCENT_DEEP if state == 2 else None, width=SCALE)
    m = 6 * SCALE
    align_glyph(kind, d, (m, m, big - m, big - m), ALIGN_GREY if state == 3 else TOOL_INK)
    return reduce(img)


def pictures():
    yield "titlebar.bmp", title_strip(8)
    yield "logo.bmp", title_logo()
    yield "statusbar.bmp", status_strip()
    yield "grip.bmp", grip()
    yield "splash.bmp", splash()
    yield "about.bmp", about()
    yield "ruler_h.bmp", ruler(False)
    yield "ruler_v.bmp", ruler(True)
    yield "menu_hot.bmp", menu_item(True, False)
    yield "menu_check.bmp", menu_item(False, True)
    yield "menu_check_hot.bmp", menu_item(True, True)
    yield "menu_sep.bmp", menu_separator()
    for direction in ("up", "down", "left", "right"):
        for state in range(4):
            yield f"scroll_{direction}_{state}.bmp", scroll_arrow(direction, state)
    for vertical, name in ((True, "v"), (False, "h")):
        for state in range(3):
            yield f"scroll_thumb_{name}_{state}.bmp", scroll_thumb(vertical, state)
        yield f"scroll_track_{name}.bmp", scroll_track(vertical)
    yield "slider_track.bmp", slider_track()
    for state in range(3):
        yield f"slider_thumb_{state}.bmp", slider_thumb(state)
    yield "list_back.bmp", list_background()
    for kind, name in (("min", "min"), ("max", "max"), ("restore", "restore"), ("close", "close")):
        for state in range(4):
            yield f"btn_{name}_{state}.bmp", caption_button(kind, state)
    for kind in ("type", "tpl", "family", "wizard", "edit"):
        for look in ("00", "H", "D"):
            yield f"nav_{kind}{look}.bmp", nav_button(kind, look)
    for show, name in ((False, "hide"), (True, "show")):
        for state in range(4):
            yield f"navbar_{name}_{state}.bmp", bar_toggle(show, state)
    for kind in sorted({k for _, k in DRAW_TOOLS + PICTURE_TOOLS}):
        for state in range(4):
            yield f"tool_{kind}_{state}.bmp", tool_button(kind, state)
    for _, kind, _ in ALIGN_TOOLS:
        for state in range(4):
            yield f"align_{kind}_{state}.bmp", align_button(kind, state)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "Skins", "Standard.zip")
    res = sys.argv[2] if len(sys.argv) > 2 else out if len(sys.argv) > 1 else os.path.join(here, "..", "data", "res")
    os.makedirs(out, exist_ok=True)
    os.makedirs(res, exist_ok=True)
    for name, img in pictures():
        img.convert("RGB").save(os.path.join(out, name), "BMP")
    app_icon().save(os.path.join(res, "ICON_APP.png"), "PNG")
    return 0


if __name__ == "__main__":
    sys.exit(main())
