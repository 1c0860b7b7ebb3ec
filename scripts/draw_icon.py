#!/usr/bin/python3
"""Draws the application icon (data/icons/hicolor/NxN/apps/kestravon.png).

A kestrel in flight over a globe, at the sizes desktops ask for. Each size is
drawn at eight times its size and reduced; the small sizes leave out the finer
lines of the globe so that what remains stays sharp. Run it again after changing
the drawing; the PNG files are committed.
"""
import math
import os
import sys

from PIL import Image, ImageDraw

SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
OVER = 8  # drawn at eight times the size

OCEAN_EDGE = (22, 70, 140, 255)
OCEAN_CENTRE = (80, 150, 225, 255)
GRID = (200, 230, 255, 255)
BIRD = (236, 150, 30, 255)
BIRD_DARK = (150, 70, 20, 255)
INK = (25, 35, 60, 255)


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def draw(size):
    side = size * OVER
    u = side / 100.0  # the drawing is made on a 100 x 100 grid

    def pt(x, y):
        return (x * u, y * u)

    def box(x0, y0, x1, y1):
        return [x0 * u, y0 * u, x1 * u, y1 * u]

    img = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    line = max(OVER, round(1.6 * u)) if size >= 32 else round(1.1 * OVER)

    # The globe: shaded from a light centre up and left to a dark rim.
    r = 45
    d.ellipse(box(50 - r, 50 - r, 50 + r, 50 + r), fill=INK)
    steps = 40
    for i in range(steps):
        t = i / (steps - 1)
        rr = (r - 2) * (1 - t * 0.85)
        cx, cy = 50 - 10 * t, 50 - 10 * t
        d.ellipse(box(cx - rr, cy - rr, cx + rr, cy + rr),
                  fill=mix(OCEAN_EDGE, OCEAN_CENTRE, t))

    # Meridians and parallels; fewer of them where pixels are few.
    meridians = (0.55,) if size < 32 else (0.3, 0.68)
    for m in meridians:
        w = (r - 2) * m
        d.ellipse(box(50 - w, 50 - r + 2, 50 + w, 50 + r - 2), outline=GRID, width=line)
    d.line([pt(50, 50 - r + 2), pt(50, 50 + r - 2)], fill=GRID, width=line)
    parallels = (0,) if size < 32 else (-24, 0, 24)
    for dy in parallels:
        half = math.sqrt((r - 2) ** 2 - dy ** 2)
        d.line([pt(50 - half, 50 + dy), pt(50 + half, 50 + dy)], fill=GRID, width=line)

    # The kestrel, seen from below: long pointed wings swept back, a fanned tail,
    # a small round head.
    right = [(53, 19), (56, 27), (58, 31), (70, 31), (84, 37), (97, 50), (83, 46), (70, 46),
             (56, 50), (55, 62), (62, 82), (56, 85), (50, 86)]
    bird = [(50, 16)] + right + [(100 - x, y) for x, y in reversed(right[:-1])]
    shape = [pt(x, y) for x, y in bird]
    d.polygon(shape, fill=BIRD, outline=BIRD_DARK, width=max(OVER, round(1.4 * u)))
    if size >= 32:
        # The dark band across the tail.
        d.line([pt(41.5, 78), pt(58.5, 78)], fill=BIRD_DARK, width=round(2.4 * u))

    return img.resize((size, size), Image.LANCZOS)


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "icons",
                        "hicolor")
    for size in SIZES:
        folder = os.path.join(root, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        draw(size).save(os.path.join(folder, "kestravon.png"), optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
