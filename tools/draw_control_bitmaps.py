#!/usr/bin/env python3
"""Draws small bitmaps of the generic controls into the program's resources.

    python3 tools/draw_control_bitmaps.py [resource folder]

- "890.bmp": the font list's icons, two 15 x 15 pictures side by side on magenta (the
  mask colour): a printer font (a small printer) and a TrueType font (a double "T").
- "EFFECT_GRADATION.bmp": the slider window's background, 112 x 36, grey at the left
  running to white at the right.
- "165.bmp": the folder controls' four 16 x 16 item pictures side by side on teal (the
  mask colour), 8-bit: a sharing hand, a shortcut arrow, a generic item, an open folder.
- "901.bmp": the book page list's two 24 x 24 pictures side by side on teal (the mask
  colour): a left-hand page, then a right-hand page, each with lines of text and its
  corner turned on the outer side.
- "732.bmp": the print wizard's page buttons, four 16 x 15 pictures side by side on
  magenta: first page (a bar and a triangle pointing left), previous page (a triangle
  pointing left), next page and last page (the same pointing right).
- "res_manager_tree.bmp": the folders of the resource manager's tree (and of the print
  wizard's product tree), seven 16 x 16 pictures side by side on magenta: a closed and an
  open yellow folder, a grey folder, a closed and an open cyan folder, a closed and an
  open yellow folder with a person in front.
- "RES_MANAGER_LIST.bmp": the resource manager's list, five 32 x 32 pictures side by side
  on magenta: a yellow folder, a grey folder, a cyan folder, a black "T" (a text) and a
  yellow folder with a person in front (the user's own album).
- "none_border", "outline_border" (37 x 37) and "left_border", "top_border",
  "right_border", "bottom_border" (24 x 29): the cell border page's buttons, a cell with
  grey dotted sides and the sides the button sets in black (none: all dotted).
- "129.bmp", "130.bmp", "131.bmp": the FTP folder tree's pictures, 16 x 15 each on white
  (the transparent colour): no connection (a grey cable end with a red cross), a folder
  (yellow), a file (a page with its corner turned).
- "RED_EYE_TURQUOISE", "RED_EYE_BROWN", "RED_EYE_GRAY", "RED_EYE_GREEN", "RED_EYE_BLUE"
  (48 x 48): the red-eye effect's colour tiles, an eye with a black pupil in an iris of
  that colour, on the white of the eye and a skin-coloured lid.
- "741.bmp" (8 x 8): the photo selection's moving outline, diagonal black and white
  stripes 4 pixels wide, each row shifted by one pixel.
Plain Python, no libraries; bottom-up bitmaps, 24-bit unless said otherwise.
"""
import os
import struct
import sys

MAGENTA = (255, 0, 255)


def write_bmp(path, width, height, pixel):
    row_size = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def printer_icon(x, y):
    if 3 <= x <= 11 and 1 <= y <= 4:  # paper sticking out
        return (255, 255, 255) if 4 <= x <= 10 and y >= 2 else (0, 0, 0)
    if 1 <= x <= 13 and 5 <= y <= 10:  # body
        if x in (1, 13) or y in (5, 10):
            return (0, 0, 0)
        return (0, 160, 0) if (x, y) == (11, 7) else (192, 192, 192)
    if 3 <= x <= 11 and 11 <= y <= 13:  # paper coming out
        return (0, 0, 0) if x in (3, 11) or y == 13 else (255, 255, 255)
    return MAGENTA


def truetype_icon(x, y):
    def tee(px, py, left, top, colour):
        if py == top and left <= px <= left + 6:
            return colour
        if left + 3 == px and top <= py <= top + 8:
            return colour
        return None

    front = tee(x, y, 6, 5, (0, 0, 0))
    if front:
        return front
    back = tee(x, y, 2, 1, (128, 128, 128))
    return back or MAGENTA


def font_icons(x, y):
    return printer_icon(x, y) if x < 15 else truetype_icon(x - 15, y)


def gradation(x, y):
    v = round(128 + (255 - 128) * x / 111)
    return (v, v, v)


TEAL = (0, 128, 128)


def write_bmp8(path, width, height, pixel):
    """An 8-bit bitmap; its palette holds the colours `pixel` uses, in order of first use."""
    palette = []
    indexes = {}
    rows = []
    row_size = (width + 3) & ~3
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            colour = pixel(x, y)
            if colour not in indexes:
                indexes[colour] = len(palette)
                palette.append(colour)
            row.append(indexes[colour])
        row += b"\0" * (row_size - len(row))
        rows.append(bytes(row))
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    table += b"\0" * (4 * 256 - len(table))
    data = b"".join(rows)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(data), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + table + data)


def hand_picture(x, y):
    # An open hand held out from below: palm and four fingers.
    if 4 <= x <= 11 and 9 <= y <= 13:
        return (0, 0, 0) if x in (4, 11) or y == 13 else (255, 224, 160)
    if y <= 8 and x in (5, 7, 9, 11) and y >= 3 + (x == 11) * 2:
        return (0, 0, 0)
    if 1 <= x <= 4 and y == 8 + (4 - x):
        return (0, 0, 0)
    return TEAL


def shortcut_picture(x, y):
    # A bent arrow in a white box in the lower left corner.
    if 0 <= x <= 8 and 7 <= y <= 15:
        if x in (0, 8) or y in (7, 15):
            return (0, 0, 0)
        if (y == 10 and 2 <= x <= 6) or (x == 2 and 10 <= y <= 13) or (x + y == 15 and x >= 4 and y >= 9 - 1 and x <= 6) \
                or (x == 6 and 9 <= y <= 11):
            return (0, 0, 0)
        return (255, 255, 255)
    return TEAL


def generic_picture(x, y):
    # A sheet with a folded corner.
    if 3 <= x <= 12 and 1 <= y <= 14:
        if x - 9 > y - 1 and x >= 9:
            return TEAL
        if x in (3, 12) or y in (1, 14) or (x >= 9 and x - 9 == y - 1) or (x == 9 and y <= 4) or (y == 4 and x >= 9):
            return (0, 0, 0)
        return (255, 255, 255)
    return TEAL


def open_folder_picture(x, y):
    # A yellow folder with its lid open.
    if 1 <= x <= 6 and y == 3:
        return (0, 0, 0)
    if 1 <= x <= 12 and 4 <= y <= 13:
        if x in (1, 12) or y in (4, 13):
            return (0, 0, 0)
        return (255, 224, 96)
    if 3 <= x <= 14 and 7 <= y <= 13 and x - 3 >= (13 - y) // 3:
        return (0, 0, 0) if y in (7, 13) or x == 14 else (255, 240, 160)
    return TEAL


def folder_item_pictures(x, y):
    return (hand_picture, shortcut_picture, generic_picture, open_folder_picture)[x // 16](x % 16, y)


def book_page(x, y, right):
    # A white sheet with a dark edge, its outer top corner turned down, grey text lines.
    if not (4 <= x <= 19 and 1 <= y <= 22):
        return TEAL
    outer = 19 - x if right else x - 4
    if outer + y < 5:
        return TEAL
    if outer + y == 5:
        return (40, 40, 40)
    if outer <= 3 and y <= 4 and outer + y >= 5:
        return (200, 200, 200) if outer + y > 5 else (40, 40, 40)
    if x in (4, 19) or y in (1, 22):
        return (40, 40, 40)
    if y >= 7 and y % 3 == 1 and 7 <= x <= 16:
        return (120, 120, 120)
    return (255, 255, 255)


def book_pages(x, y):
    return book_page(x % 24, y, x >= 24)


def page_arrow(x, y, left, bar):
    # A black triangle 7 wide pointing left or right, with a bar at its point for first
    # and last page; the triangle's point in the middle row.
    middle = 7
    span = abs(y - middle)
    tip, base = (5, 11) if left else (10, 4)
    if bar:
        tip, base = (tip + 1, base + 1) if left else (tip - 1, base - 1)
        bar_x = tip - 2 if left else tip + 2
        if x == bar_x and 3 <= y <= 11:
            return (0, 0, 0)
    depth = x - tip if left else tip - x
    if 0 <= depth <= abs(base - tip) and span <= depth:
        return (0, 0, 0)
    return MAGENTA


def navigate_buttons(x, y):
    kind = x // 16
    return page_arrow(x % 16, y, kind in (0, 1), kind in (0, 3))


def small_folder(x, y, body, opened, person):
    """A 16 x 16 folder: a tab at the top left, the body below; opened, its front leans
    back; with a person in front at the lower right."""
    edge = (96, 64, 0)
    if person and 9 <= x <= 15 and 8 <= y <= 15:
        if (x - 12) ** 2 + (y - 10) ** 2 <= 3:
            return (240, 192, 150)
        if y >= 13 and abs(x - 12) <= y - 11:
            return (0, 64, 160)
    if 1 <= x <= 6 and 2 <= y <= 4:
        return edge if y == 2 or x in (1, 6) else body
    if opened and 5 <= y <= 13 and 3 + (13 - y) // 3 <= x <= 15:
        front = tuple(min(255, c + 40) for c in body)
        return edge if y in (5, 13) or x in (15, 3 + (13 - y) // 3) else front
    if 1 <= x <= 14 and 4 <= y <= 13:
        return edge if x in (1, 14) or y in (4, 13) else body
    return MAGENTA


def tree_pictures(x, y):
    yellow, grey, cyan = (255, 220, 64), (176, 176, 176), (96, 224, 240)
    kind, px = divmod(x, 16)
    body, opened, person = [(yellow, False, False), (yellow, True, False), (grey, False, False), (cyan, False, False),
                            (cyan, True, False), (yellow, False, True), (yellow, True, True)][kind]
    return small_folder(px, y, body, opened, person)


# The resource manager's list: five 32 x 32 pictures on magenta.
def list_folder(x, y, body, person):
    """A folder of 32 x 32: a tab at the top left, the body below; with a person in front."""
    edge = (96, 64, 0)
    if person and 16 <= x <= 27 and 14 <= y <= 29:
        cx, cy = 21.5, 18.5
        if (x - cx) ** 2 + (y - cy) ** 2 <= 9:
            return (240, 192, 150)  # the head
        if y >= 23 and abs(x - cx) <= (y - 21):
            return (0, 64, 160)  # the shoulders
    if 3 <= x <= 14 and 5 <= y <= 8:
        return edge if y == 5 or x in (3, 14) else body
    if 3 <= x <= 28 and 8 <= y <= 26:
        return edge if x in (3, 28) or y in (8, 26) else body
    return MAGENTA


def text_letter(x, y):
    if 6 <= y <= 9 and 6 <= x <= 25:
        return (0, 0, 0)
    if 10 <= y <= 27 and 14 <= x <= 17:
        return (0, 0, 0)
    return MAGENTA


def res_manager_list(x, y):
    kind, px = divmod(x, 32)
    if kind == 0:
        return list_folder(px, y, (255, 220, 64), False)
    if kind == 1:
        return list_folder(px, y, (176, 176, 176), False)
    if kind == 2:
        return list_folder(px, y, (96, 224, 240), False)
    if kind == 3:
        return text_letter(px, y)
    return list_folder(px, y, (255, 220, 64), True)


WHITE = (255, 255, 255)


def ftp_no_connection(x, y):
    if abs(x - y) <= 0 and 2 <= x <= 8 or abs((8 - x) - (y - 2)) == 0 and 2 <= y <= 8 and 2 <= x <= 8:
        return (220, 0, 0)  # the cross
    if 7 <= y <= 9 and 9 <= x <= 13:  # the plug
        return (96, 96, 96)
    if y == 8 and 14 <= x <= 15:
        return (0, 0, 0)
    if 10 <= x <= 11 and y in (6, 10):  # the pins
        return (96, 96, 96)
    return WHITE


def ftp_folder(x, y):
    if 2 <= y <= 3 and 1 <= x <= 6:  # the tab
        return (0, 0, 0) if y == 2 or x in (1, 6) else (255, 224, 96)
    if 4 <= y <= 13 and 1 <= x <= 14:
        return (0, 0, 0) if y in (4, 13) or x in (1, 14) else (255, 208, 64)
    return WHITE


def ftp_file(x, y):
    if not (3 <= x <= 12 and 1 <= y <= 14):
        return WHITE
    corner = x - 8 > y - 1  # above the fold line of the top right corner
    if corner:
        return WHITE
    if x == 8 + (y - 1) and y <= 5 or (y == 5 and 8 <= x <= 12) or (x == 8 and 1 <= y <= 5):
        return (0, 0, 0)
    if x in (3, 12) or y in (1, 14):
        return (0, 0, 0)
    if y in (7, 9, 11) and 5 <= x <= 10:
        return (128, 128, 128)
    return (250, 250, 250)


def border_picture(width, height, sides):
    """A cell inset by 4 pixels: the named sides solid black (2 wide), the others dotted grey."""
    left, top, right, bottom = 4, 4, width - 5, height - 5

    def pixel(x, y):
        on_side = {
            "left": left <= x <= left + 1 and top <= y <= bottom,
            "right": right - 1 <= x <= right and top <= y <= bottom,
            "top": top <= y <= top + 1 and left <= x <= right,
            "bottom": bottom - 1 <= y <= bottom and left <= x <= right,
        }
        if any(on_side[side] for side in sides):
            return (0, 0, 0)
        dotted = (x in (left, right) and top <= y <= bottom and y % 2 == 0) or \
                 (y in (top, bottom) and left <= x <= right and x % 2 == 0)
        if dotted:
            return (128, 128, 128)
        if left < x < right and top < y < bottom:
            return (255, 255, 255)
        return (212, 208, 200)
    return pixel


EYE_COLOURS = {"TURQUOISE": (67, 123, 138), "BROWN": (150, 106, 90), "GRAY": (186, 182, 154),
               "GREEN": (89, 148, 92), "BLUE": (92, 93, 150)}


def eye_picture(iris):
    def pixel(x, y):
        dx, dy = x - 23.5, y - 23.5
        d = (dx * dx + dy * dy) ** 0.5
        if (dx / 23.0) ** 2 + (dy / 14.0) ** 2 > 1.0:
            return (232, 190, 160)  # the lid
        if d <= 5.0:
            return (12, 12, 12)
        if d <= 12.0:
            shade = 0.8 + 0.2 * (d - 5.0) / 7.0  # a little darker towards the rim
            return tuple(int(c * shade) for c in iris)
        return (250, 248, 244)
    return pixel


def marching_stripes(x, y):
    return (0, 0, 0) if (x + y) % 8 < 4 else (255, 255, 255)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "res")
    write_bmp(os.path.join(folder, "890.bmp"), 30, 15, font_icons)
    write_bmp(os.path.join(folder, "EFFECT_GRADATION.bmp"), 112, 36, gradation)
    write_bmp8(os.path.join(folder, "165.bmp"), 64, 16, folder_item_pictures)
    write_bmp(os.path.join(folder, "901.bmp"), 48, 24, book_pages)
    write_bmp(os.path.join(folder, "732.bmp"), 64, 15, navigate_buttons)
    write_bmp(os.path.join(folder, "res_manager_tree.bmp"), 112, 16, tree_pictures)
    write_bmp(os.path.join(folder, "RES_MANAGER_LIST.bmp"), 160, 32, res_manager_list)
    write_bmp(os.path.join(folder, "129.bmp"), 16, 15, ftp_no_connection)
    write_bmp(os.path.join(folder, "130.bmp"), 16, 15, ftp_folder)
    write_bmp(os.path.join(folder, "131.bmp"), 16, 15, ftp_file)
    write_bmp(os.path.join(folder, "none_border.bmp"), 37, 37, border_picture(37, 37, []))
    write_bmp(os.path.join(folder, "outline_border.bmp"), 37, 37,
              border_picture(37, 37, ["left", "top", "right", "bottom"]))
    for name, iris in EYE_COLOURS.items():
        write_bmp(os.path.join(folder, "RED_EYE_" + name + ".bmp"), 48, 48, eye_picture(iris))
    write_bmp(os.path.join(folder, "741.bmp"), 8, 8, marching_stripes)
    for side in ("left", "top", "right", "bottom"):
        write_bmp(os.path.join(folder, side + "_border.bmp"), 24, 29, border_picture(24, 29, [side]))


if __name__ == "__main__":
    main()
