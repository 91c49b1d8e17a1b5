#!/usr/bin/env python3
"""Draws the poster program's images into data/Tessaly/:
 - res/<command>.png: the ten main tool-bar buttons at 32 x 32, with <command>_hot.png
   (under the mouse: brighter) and <command>_disabled.png (grey and faded) derived from them;
 - res/<item>.png: the task-panel link icons at 16 x 16, with their derived sets;
 - res/<command>.png: the crop bar's and the batch pane's buttons at 16 x 16 and
   res/preview.png, the open dialog's "Preview" button, with their derived sets;
 - pics/about.jpg: the about box's picture, 600 x 400.

The output is committed; run this again after changing it:  tools/draw_tessaly_images.py
(needs Pillow, Debian's python3-pil).
"""
import math
import os

from PIL import Image, ImageDraw, ImageEnhance, ImageOps

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "data", "Tessaly")
NAVY = (0, 0, 128, 255)
INK = (40, 48, 64, 255)
WHITE = (255, 255, 255, 255)


def canvas(size=32):
    return Image.new("RGBA", (size, size), (0, 0, 0, 0))


def folder(d):
    d.polygon([(3, 10), (12, 10), (15, 13), (28, 13), (28, 27), (3, 27)], fill=(240, 200, 80, 255), outline=INK)
    d.polygon([(6, 16), (30, 16), (27, 27), (3, 27)], fill=(250, 220, 110, 255), outline=INK)


def disk(d):
    d.rectangle([4, 4, 27, 27], fill=(60, 90, 160, 255), outline=INK)
    d.rectangle([9, 4, 22, 12], fill=(230, 230, 230, 255), outline=INK)
    d.rectangle([8, 17, 23, 27], fill=(250, 250, 250, 255), outline=INK)


def scanner(d):
    d.polygon([(3, 16), (28, 16), (30, 26), (1, 26)], fill=(180, 180, 190, 255), outline=INK)
    d.rectangle([5, 8, 26, 16], fill=(120, 170, 220, 255), outline=INK)
    d.line([(4, 21), (27, 21)], fill=(60, 200, 60, 255), width=2)


def turn(d, degrees):
    d.rectangle([9, 9, 22, 22], fill=(120, 180, 240, 255), outline=INK)
    d.arc([3, 3, 28, 28], start=200, end=200 + degrees * 0.9, fill=NAVY, width=3)
    end = math.radians(200 + degrees * 0.9)
    x, y = 15.5 + 12.5 * math.cos(end), 15.5 + 12.5 * math.sin(end)
    d.polygon([(x - 4, y - 3), (x + 4, y - 3), (x, y + 4)], fill=NAVY)


def magnifier(d):
    d.rectangle([3, 3, 19, 25], fill=WHITE, outline=INK)
    for y in (8, 12, 16):
        d.line([(6, y), (16, y)], fill=(150, 150, 150, 255))
    d.ellipse([12, 10, 26, 24], fill=(190, 220, 250, 200), outline=INK, width=2)
    d.line([(24, 22), (30, 29)], fill=INK, width=3)


def printer(d):
    d.rectangle([8, 3, 23, 12], fill=WHITE, outline=INK)
    d.rectangle([2, 12, 29, 24], fill=(170, 170, 180, 255), outline=INK)
    d.rectangle([8, 20, 23, 29], fill=WHITE, outline=INK)
    d.ellipse([24, 15, 27, 18], fill=(60, 200, 60, 255))


def palette(d):
    d.ellipse([3, 5, 29, 27], fill=(230, 200, 150, 255), outline=INK)
    for i, c in enumerate([(220, 40, 40), (40, 160, 40), (40, 80, 220), (240, 200, 0)]):
        x, y = 8 + 5 * i, 11 + (i % 2) * 4
        d.ellipse([x, y, x + 4, y + 4], fill=c + (255,))


def info(d):
    d.ellipse([3, 3, 28, 28], fill=(60, 110, 200, 255), outline=INK)
    d.rectangle([14, 13, 17, 23], fill=WHITE)
    d.ellipse([14, 7, 17, 10], fill=WHITE)


def question(d):
    d.ellipse([3, 3, 28, 28], fill=(60, 160, 90, 255), outline=INK)
    d.arc([10, 7, 21, 17], start=180, end=90, fill=WHITE, width=3)
    d.line([(15, 17), (15, 20)], fill=WHITE, width=3)
    d.ellipse([14, 22, 17, 25], fill=WHITE)


def stack(d):
    for k, shade in enumerate([(150, 170, 200), (180, 200, 230), (220, 235, 250)]):
        x, y = 3 + 4 * k, 3 + 4 * k
        d.rectangle([x, y, x + 16, y + 16], fill=shade + (255,), outline=INK)
    d.polygon([(13, 25), (18, 19), (22, 23), (25, 20), (27, 25)], fill=(70, 120, 80, 255))


BUTTONS = {
    57601: folder, 209: disk, 185: scanner,
    207: lambda d: turn(d, 90), 208: lambda d: turn(d, 180),
    187: magnifier, 6082: printer, 178: palette, 57670: info, 210: question, 186: stack,
}


# The small buttons (16 x 16) of the crop bar, the batch pane and the open dialog.
def small_picture(d):
    d.rectangle([1, 3, 11, 12], fill=(200, 225, 250, 255), outline=INK)
    d.polygon([(2, 12), (5, 8), (7, 10), (9, 7), (11, 12)], fill=(70, 120, 80, 255))


def plus(d):
    d.rectangle([11, 9, 13, 15], fill=(30, 150, 30, 255))
    d.rectangle([9, 11, 15, 13], fill=(30, 150, 30, 255))


def small_folder(d):
    d.polygon([(1, 4), (6, 4), (7, 6), (13, 6), (13, 13), (1, 13)], fill=(240, 200, 80, 255), outline=INK)


def cross(d):
    d.line([(9, 9), (15, 15)], fill=(210, 30, 30, 255), width=2)
    d.line([(15, 9), (9, 15)], fill=(210, 30, 30, 255), width=2)


def small_printer(d):
    d.rectangle([4, 1, 11, 6], fill=WHITE, outline=INK)
    d.rectangle([1, 6, 14, 12], fill=(170, 170, 180, 255), outline=INK)
    d.rectangle([4, 10, 11, 15], fill=WHITE, outline=INK)


def small_disk(d):
    d.rectangle([1, 1, 14, 14], fill=(60, 90, 160, 255), outline=INK)
    d.rectangle([4, 1, 11, 6], fill=(230, 230, 230, 255))
    d.rectangle([3, 9, 12, 14], fill=WHITE)


def rows(d, ticked):
    for y in (2, 7, 12):
        d.rectangle([1, y, 4, y + 3], fill=WHITE, outline=INK)
        if ticked:
            d.line([(1, y + 1), (2, y + 3), (5, y - 1)], fill=(30, 150, 30, 255), width=1)
        d.line([(7, y + 2), (14, y + 2)], fill=INK)


def scissors(d):
    d.ellipse([1, 9, 6, 14], outline=INK, width=2)
    d.ellipse([9, 9, 14, 14], outline=INK, width=2)
    d.line([(5, 10), (12, 1)], fill=NAVY, width=2)
    d.line([(10, 10), (3, 1)], fill=NAVY, width=2)


def arrow(d, back):
    points = [(3, 8), (8, 3), (8, 6), (13, 6), (13, 10), (8, 10), (8, 13)]
    if not back:
        points = [(15 - x, y) for x, y in points]
    d.polygon(points, fill=NAVY)


def close_cross(d):
    d.line([(3, 3), (12, 12)], fill=INK, width=3)
    d.line([(12, 3), (3, 12)], fill=INK, width=3)


def eye(d):
    d.ellipse([1, 4, 14, 11], fill=WHITE, outline=INK)
    d.ellipse([5, 5, 10, 10], fill=NAVY)


def both(*painters):
    def draw(d):
        for paint in painters:
            paint(d)
    return draw


SMALL = {
    189: both(small_picture, plus), 179: both(small_folder, plus), 190: both(small_picture, cross),
    192: small_printer, 191: small_disk, 193: lambda d: rows(d, True), 194: lambda d: rows(d, False),
    6067: scissors, 6065: lambda d: arrow(d, True), 6066: lambda d: arrow(d, False),
    205: lambda d: crop_icon(d), 200: close_cross, "preview": eye,
}


def crop_icon(d):
    d.line([(4, 1), (4, 12), (15, 12)], fill=INK, width=2)
    d.line([(1, 4), (12, 4), (12, 15)], fill=NAVY, width=2)


def page_icon(d):
    d.rectangle([3, 1, 12, 14], fill=WHITE, outline=INK)
    d.rectangle([5, 3, 10, 12], outline=(150, 150, 150, 255))


LINKS = {175: crop_icon, 167: page_icon}


def derived(image):
    hot = ImageEnhance.Brightness(image).enhance(1.25)
    grey = ImageOps.grayscale(image.convert("RGB")).convert("RGBA")
    grey.putalpha(image.getchannel("A").point(lambda a: a // 2))
    return hot, grey


def save_set(folder_path, name, image):
    hot, disabled = derived(image)
    image.save(os.path.join(folder_path, f"{name}.png"))
    hot.save(os.path.join(folder_path, f"{name}_hot.png"))
    disabled.save(os.path.join(folder_path, f"{name}_disabled.png"))


def about_picture():
    w, h = 600, 400
    image = Image.new("RGB", (w, h))
    px = image.load()
    for y in range(h):
        t = y / h
        for x in range(w):
            px[x, y] = (int(30 + 60 * t), int(50 + 90 * t), int(120 + 100 * t))
    d = ImageDraw.Draw(image)
    # A poster laid over sheets: hills and a sun on a 3 x 2 grid, one sheet skipped.
    left, top, cw, ch = 120, 90, 120, 110
    d.rectangle([left, top, left + 3 * cw, top + 2 * ch], fill=(250, 240, 210))
    d.ellipse([left + 250, top + 30, left + 310, top + 90], fill=(255, 190, 40))
    d.polygon([(left, top + 2 * ch), (left + 110, top + 70), (left + 200, top + 2 * ch)], fill=(70, 120, 80))
    d.polygon([(left + 130, top + 2 * ch), (left + 250, top + 100), (left + 3 * cw, top + 2 * ch)], fill=(50, 100, 70))
    for i in range(4):
        d.line([(left + i * cw, top), (left + i * cw, top + 2 * ch)], fill=(127, 127, 127), width=2)
    for j in range(3):
        d.line([(left, top + j * ch), (left + 3 * cw, top + j * ch)], fill=(127, 127, 127), width=2)
    d.line([(left + 2 * cw, top + ch), (left + 3 * cw, top + 2 * ch)], fill=(255, 0, 0), width=3)
    d.line([(left + 3 * cw, top + ch), (left + 2 * cw, top + 2 * ch)], fill=(255, 0, 0), width=3)
    return image


def main():
    res = os.path.join(OUT, "res")
    pics = os.path.join(OUT, "pics")
    os.makedirs(res, exist_ok=True)
    os.makedirs(pics, exist_ok=True)
    for command, draw in BUTTONS.items():
        image = canvas(32)
        draw(ImageDraw.Draw(image))
        save_set(res, str(command), image)
    for item, draw in list(LINKS.items()) + list(SMALL.items()):
        image = canvas(16)
        draw(ImageDraw.Draw(image))
        save_set(res, str(item), image)
    about_picture().save(os.path.join(pics, "about.jpg"), quality=90)


if __name__ == "__main__":
    main()
