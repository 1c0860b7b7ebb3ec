#!/usr/bin/python3
"""Writes the images the decoders are compared on into a directory.

    make_test_images.py DIR [--bench]

Without --bench: small GIFs (plain GIF87a and GIF89a, interlaced, transparent,
animated with its first frame also written alone) and JPEGs (baseline, progressive,
grey, grey progressive). With --bench: 2000 x 2000 pictures for the benchmark.
The pictures are made from a fixed seed, so every run writes the same files.
"""
import os
import random
import sys

from PIL import Image, ImageDraw


def photo(width, height, seed):
    """A picture with smooth areas, edges and noise, like a photograph or a
    drawing with text: every kind of block a coder meets."""
    rng = random.Random(seed)
    im = Image.new("RGB", (width, height))
    px = im.load()
    for y in range(height):
        for x in range(width):
            px[x, y] = ((x * 255) // max(1, width - 1), (y * 255) // max(1, height - 1),
                        ((x ^ y) * 3) & 255)
    draw = ImageDraw.Draw(im)
    for _ in range(max(4, width * height // 4000)):
        x, y = rng.randrange(width), rng.randrange(height)
        r = rng.randrange(2, max(3, width // 8))
        colour = (rng.randrange(256), rng.randrange(256), rng.randrange(256))
        if rng.random() < 0.5:
            draw.ellipse((x - r, y - r, x + r, y + r), fill=colour)
        else:
            draw.rectangle((x, y, x + r, y + r // 2), outline=colour)
    for _ in range(width * height // 50):
        x, y = rng.randrange(width), rng.randrange(height)
        px[x, y] = (rng.randrange(256), rng.randrange(256), rng.randrange(256))
    return im


def indexed(im, colours=256):
    return im.quantize(colors=colours, dither=Image.Dither.NONE)


def check_version(path, version):
    with open(path, "rb") as f:
        head = f.read(6)
    if head != version:
        sys.exit(f"{path}: wrote {head!r}, wanted {version!r}")


def small(out):
    base = photo(67, 45, 1)
    pal = indexed(base)
    # Pillow writes GIF87a when nothing needs 89a, and interlaces unless told not to.
    pal.save(os.path.join(out, "plain87a.gif"), interlace=False)
    check_version(os.path.join(out, "plain87a.gif"), b"GIF87a")
    pal.save(os.path.join(out, "plain89a.gif"), interlace=False, comment=b"kestravon")
    check_version(os.path.join(out, "plain89a.gif"), b"GIF89a")
    pal.save(os.path.join(out, "interlaced.gif"), interlace=True)
    indexed(photo(16, 9, 2), 16).save(os.path.join(out, "interlaced16x9.gif"), interlace=True)
    indexed(photo(3, 5, 3), 4).save(os.path.join(out, "narrow.gif"), interlace=False)
    trans = indexed(photo(40, 30, 4), 32)
    trans.save(os.path.join(out, "transparent.gif"), transparency=5, interlace=False)
    frames = [indexed(photo(50, 40, 10 + i), 64) for i in range(3)]
    frames[0].save(os.path.join(out, "animated.gif"), save_all=True, append_images=frames[1:],
                   duration=100, loop=0, interlace=False, optimize=False, disposal=1)
    frames[0].save(os.path.join(out, "animated-first.gif"), interlace=False)
    big = photo(301, 203, 5)
    big.save(os.path.join(out, "baseline.jpg"), quality=85)
    big.save(os.path.join(out, "progressive.jpg"), quality=80, progressive=True)
    big.convert("L").save(os.path.join(out, "grey.jpg"), quality=90)
    big.convert("L").save(os.path.join(out, "grey-progressive.jpg"), quality=90, progressive=True)
    photo(17, 11, 6).save(os.path.join(out, "subsampled444.jpg"), quality=95, subsampling=0)


def bench(out):
    im = photo(2000, 2000, 7)
    indexed(im).save(os.path.join(out, "bench.gif"), interlace=False)
    im.save(os.path.join(out, "bench-baseline.jpg"), quality=85)
    im.save(os.path.join(out, "bench-progressive.jpg"), quality=85, progressive=True)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    if "--bench" in sys.argv[2:]:
        bench(out)
    else:
        small(out)


if __name__ == "__main__":
    main()
