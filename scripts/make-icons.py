#!/usr/bin/env python3
"""Draws the menu icons from the window's picture: the two snakes and the
turtle of make-image1.py on a rounded square, smoothed by sampling each pixel
several times.

Usage: make-icons.py OUTDIR SIZE... writes OUTDIR/<SIZE>/tavuno.png for each
size.
"""
import importlib.util
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("image1", os.path.join(HERE, "make-image1.py"))
image1 = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(image1)

DESIGN = image1.SIZE
CORNER = 18  # radius of the rounded square, in the picture's pixels


def inside_rounded_square(x, y):
    cx = min(max(x, CORNER), DESIGN - CORNER)
    cy = min(max(y, CORNER), DESIGN - CORNER)
    return (x - cx) ** 2 + (y - cy) ** 2 <= CORNER**2


def rgba(size, x, y, samples):
    red = green = blue = alpha = 0
    for i in range(samples):
        for j in range(samples):
            u = (x + (i + 0.5) / samples) * DESIGN / size
            v = (y + (j + 0.5) / samples) * DESIGN / size
            if not inside_rounded_square(u, v):
                continue
            r, g, b = image1.pixel(u, v)
            red, green, blue, alpha = red + r, green + g, blue + b, alpha + 1
    if alpha == 0:
        return (0, 0, 0, 0)
    return (red // alpha, green // alpha, blue // alpha, alpha * 255 // samples**2)


def png_bytes(size):
    samples = 4 if size <= 64 else 2
    rows = bytearray()
    for y in range(size):
        rows.append(0)  # no filter
        for x in range(size):
            rows += bytes(rgba(size, x, y, samples))

    def chunk(kind, data):
        crc = zlib.crc32(kind + data)
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    out_dir = sys.argv[1]
    for size in map(int, sys.argv[2:]):
        os.makedirs(os.path.join(out_dir, str(size)), exist_ok=True)
        with open(os.path.join(out_dir, str(size), "tavuno.png"), "wb") as f:
            f.write(png_bytes(size))
