#!/usr/bin/python3
"""Draws the busy animation's 16 frames (data/anim/busy00.png to busy15.png).

The pictures are the program's own: a globe of meridians and a parallel, with a
bright spark running round its rim and a fading trail behind it, on a clear
background, 32 x 32 pixels. Run it again after changing the drawing; the PNG
files are committed.
"""
import math
import os
import sys

from PIL import Image, ImageDraw

SIDE = 32
FRAMES = 16
SCALE = 4  # drawn large and reduced, for smooth edges


def frame(index):
    big = SIDE * SCALE
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    centre = big / 2
    radius = 11 * SCALE
    # The globe: a blue disc with meridians that turn with the frames.
    draw.ellipse([centre - radius, centre - radius, centre + radius, centre + radius],
                 fill=(40, 90, 170, 255), outline=(20, 40, 90, 255), width=SCALE)
    for k in range(3):
        phase = (index / FRAMES + k / 3) % 1.0
        half = abs(math.cos(phase * math.pi)) * radius
        draw.ellipse([centre - half, centre - radius, centre + half, centre + radius],
                     outline=(170, 210, 255, 255), width=SCALE // 2)
    draw.line([centre - radius, centre, centre + radius, centre], fill=(170, 210, 255, 255),
              width=SCALE // 2)
    # The spark and its trail round the rim.
    orbit = 14 * SCALE
    for trail in range(6):
        angle = 2 * math.pi * (index - trail * 0.5) / FRAMES - math.pi / 2
        x = centre + orbit * math.cos(angle)
        y = centre + orbit * math.sin(angle)
        size = (2.2 - trail * 0.3) * SCALE
        alpha = 255 - trail * 40
        draw.ellipse([x - size, y - size, x + size, y + size], fill=(255, 170, 0, alpha))
    return image.resize((SIDE, SIDE), Image.LANCZOS)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "data", "anim")
    os.makedirs(out, exist_ok=True)
    for index in range(FRAMES):
        frame(index).save(os.path.join(out, "busy%02d.png" % index), optimize=True)


if __name__ == "__main__":
    main()
