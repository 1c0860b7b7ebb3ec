#!/usr/bin/python3
"""Decodes the generated test images with the browser's decoders and with the
reference decoders (gif2rgb of giflib, djpeg of libjpeg-turbo) and checks that they
agree pixel for pixel.

    compare_with_references.py KV_IMAGE_DECODE WORK_DIR

GIF transparency: gif2rgb ignores it, so a pixel must be transparent in our
picture exactly where the file has the transparent index, and elsewhere equal to
gif2rgb's colour. An animation's first frame is compared with gif2rgb's picture of
that frame written alone (gif2rgb paints every frame onto one screen).
"""
import os
import subprocess
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))


def ours(tool, kind, path, work):
    out = os.path.join(work, os.path.basename(path) + ".kv.rgba")
    run = subprocess.run([tool, kind, path, out], capture_output=True, text=True)
    status, width, height = run.stdout.split()
    with open(out, "rb") as f:
        return status, int(width), int(height), f.read()


def gif2rgb(path, work):
    out = os.path.join(work, os.path.basename(path) + ".ref.rgb")
    subprocess.run(["gif2rgb", "-1", "-o", out, path], check=True, capture_output=True)
    with open(out, "rb") as f:
        return f.read()


def djpeg(path, work):
    out = os.path.join(work, os.path.basename(path) + ".ref.pnm")
    subprocess.run(["djpeg", "-outfile", out, path], check=True)
    with open(out, "rb") as f:
        data = f.read()
    # P5 (grey) or P6 (RGB); the header is four fields separated by white space.
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    pixels = data[at + 1:]
    if fields[0] == b"P5":
        pixels = bytes(v for g in pixels for v in (g, g, g))
    return int(fields[1]), int(fields[2]), pixels


def compare(name, width, height, got, expected_rgb, transparent_at=None):
    """got: RGBA; expected_rgb: RGB. transparent_at(i) says where alpha must be 0."""
    if len(got) != width * height * 4 or len(expected_rgb) != width * height * 3:
        return f"{name}: sizes differ ({len(got) // 4} and {len(expected_rgb) // 3} pixels)"
    for i in range(width * height):
        r, g, b, a = got[4 * i:4 * i + 4]
        if transparent_at and transparent_at(i):
            if (r, g, b, a) != (0, 0, 0, 0):
                return f"{name}: pixel {i % width},{i // width} should be transparent"
            continue
        if a != 255 or (r, g, b) != tuple(expected_rgb[3 * i:3 * i + 3]):
            return (f"{name}: pixel {i % width},{i // width} is {(r, g, b, a)}, "
                    f"reference {tuple(expected_rgb[3 * i:3 * i + 3])}")
    return None


def main():
    tool, work = sys.argv[1], sys.argv[2]
    images = os.path.join(work, "images")
    subprocess.run(["/usr/bin/python3", os.path.join(HERE, "make_test_images.py"), images],
                   check=True)
    failures, checked = [], 0
    for name in sorted(os.listdir(images)):
        path = os.path.join(images, name)
        if name.endswith(".gif") and name != "animated-first.gif":
            status, width, height, got = ours(tool, "gif", path, work)
            reference = path.replace("animated.gif", "animated-first.gif")
            expected = gif2rgb(reference, work)
            with Image.open(path) as im:
                index = im.info.get("transparency")
                data = list(im.getdata()) if index is not None else None
            at = (lambda i: data[i] == index) if index is not None else None
            problem = status != "done" and f"{name}: status {status}" or compare(
                name, width, height, got, expected, at)
        elif name.endswith(".jpg"):
            status, width, height, got = ours(tool, "jpeg", path, work)
            ref_width, ref_height, expected = djpeg(path, work)
            problem = (status != "done" and f"{name}: status {status}") or (
                (width, height) != (ref_width, ref_height) and f"{name}: size differs") or compare(
                    name, width, height, got, expected)
        else:
            continue
        checked += 1
        print(f"{name}: {'agrees' if not problem else problem}")
        if problem:
            failures.append(problem)
    print(f"{checked - len(failures)} passed, {len(failures)} failed")
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
