#!/usr/bin/python3
"""Draws the toolbar's button faces (data/buttons/*.png), 24 x 24 pixels.

The pictures are the program's own simple pictograms, drawn large and reduced;
the disabled faces are made by Qt from these. Run it again after changing a
drawing; the PNG files are committed.
"""
import math
import os
import sys

from PIL import Image, ImageDraw

SIDE = 24
S = 4  # drawn at four times the size
INK = (40, 40, 40, 255)
BLUE = (40, 90, 170, 255)
PALE = (170, 210, 255, 255)
GOLD = (235, 170, 20, 255)
RED = (200, 30, 30, 255)
GREEN = (40, 140, 60, 255)
PAPER = (250, 250, 245, 255)


def p(*points):
    return [(x * S, y * S) for x, y in points]


def box(x0, y0, x1, y1):
    return [x0 * S, y0 * S, x1 * S, y1 * S]


def home(d):
    d.polygon(p((12, 3), (3, 11), (21, 11)), fill=RED, outline=INK)
    d.rectangle(box(5, 11, 19, 21), fill=PAPER, outline=INK, width=S)
    d.rectangle(box(10, 14, 14, 21), fill=BLUE)


def globe(d, cx=11, cy=12, r=8):
    d.ellipse(box(cx - r, cy - r, cx + r, cy + r), fill=BLUE, outline=INK, width=S)
    d.ellipse(box(cx - r / 2, cy - r, cx + r / 2, cy + r), outline=PALE, width=S // 2)
    d.line(p((cx - r, cy), (cx + r, cy)), fill=PALE, width=S // 2)


def open_url(d):
    globe(d, 10, 13, 8)
    d.polygon(p((15, 2), (22, 2), (22, 9)), fill=GOLD, outline=INK)
    d.line(p((22, 2), (15, 9)), fill=INK, width=S * 2)


def open_local(d):
    d.polygon(p((2, 6), (9, 6), (11, 8), (22, 8), (22, 20), (2, 20)), fill=GOLD, outline=INK)
    d.polygon(p((2, 20), (6, 11), (23, 11), (19, 20)), fill=(250, 210, 90, 255), outline=INK)


def arrow_circle(d, colour):
    d.arc(box(4, 4, 20, 20), 30, 330, fill=colour, width=S * 2)
    d.polygon(p((17, 2), (22, 8), (15, 9)), fill=colour)


def reload(d):
    arrow_circle(d, GREEN)


def load_images(d):
    d.rectangle(box(2, 4, 22, 20), fill=PALE, outline=INK, width=S)
    d.polygon(p((3, 19), (9, 10), (13, 15), (16, 12), (21, 19)), fill=GREEN)
    d.ellipse(box(15, 6, 19, 10), fill=GOLD)


def magnifier(d):
    d.ellipse(box(3, 3, 15, 15), fill=PALE, outline=INK, width=S * 2)
    d.line(p((13, 13), (21, 21)), fill=INK, width=S * 3)


def find(d):
    magnifier(d)


def find_again(d):
    magnifier(d)
    d.polygon(p((16, 2), (23, 6), (16, 10)), fill=GREEN, outline=INK)


def printer(d):
    d.rectangle(box(6, 2, 18, 9), fill=PAPER, outline=INK, width=S)
    d.rectangle(box(2, 9, 22, 18), fill=(150, 150, 150, 255), outline=INK, width=S)
    d.rectangle(box(6, 15, 18, 22), fill=PAPER, outline=INK, width=S)


def save(d):
    d.rectangle(box(3, 3, 21, 21), fill=BLUE, outline=INK, width=S)
    d.rectangle(box(7, 3, 17, 10), fill=PAPER)
    d.rectangle(box(7, 14, 17, 21), fill=(90, 90, 90, 255))


def star(d, cx, cy, r, colour):
    points = []
    for k in range(10):
        radius = r if k % 2 == 0 else r * 0.45
        angle = -math.pi / 2 + k * math.pi / 5
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    d.polygon(p(*points), fill=colour, outline=INK)


def hotlist(d):
    d.rectangle(box(4, 2, 20, 22), fill=PAPER, outline=INK, width=S)
    for y in (7, 11, 15, 19):
        d.line(p((8, y), (17, y)), fill=INK, width=S)
    star(d, 17, 6, 5, GOLD)


def add_to_hotlist(d):
    star(d, 11, 12, 10, GOLD)
    d.line(p((19, 15), (19, 23)), fill=GREEN, width=S * 2)
    d.line(p((15, 19), (23, 19)), fill=GREEN, width=S * 2)


def help_face(d):
    d.ellipse(box(2, 2, 22, 22), fill=BLUE, outline=INK, width=S)
    d.arc(box(8, 5, 16, 13), 180, 90, fill=PAPER, width=S * 2)
    d.line(p((12, 13), (12, 16)), fill=PAPER, width=S * 2)
    d.ellipse(box(11, 17.5, 13, 19.5), fill=PAPER)


def stop(d):
    r = 10
    points = [(12 + r * math.cos(math.pi / 8 + k * math.pi / 4),
               12 + r * math.sin(math.pi / 8 + k * math.pi / 4)) for k in range(8)]
    d.polygon(p(*points), fill=RED, outline=INK)
    d.line(p((8, 8), (16, 16)), fill=PAPER, width=S * 2)
    d.line(p((16, 8), (8, 16)), fill=PAPER, width=S * 2)


FACES = {
    "home": home, "open_url": open_url, "open_local": open_local, "reload": reload,
    "load_images": load_images, "find": find, "find_again": find_again, "print": printer,
    "save": save, "hotlist": hotlist, "add_to_hotlist": add_to_hotlist, "help": help_face,
    "stop": stop,
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data", "buttons")
    os.makedirs(out, exist_ok=True)
    for name, draw in FACES.items():
        image = Image.new("RGBA", (SIDE * S, SIDE * S), (0, 0, 0, 0))
        draw(ImageDraw.Draw(image))
        image.resize((SIDE, SIDE), Image.LANCZOS).save(os.path.join(out, name + ".png"),
                                                      optimize=True)


if __name__ == "__main__":
    main()
