#!/usr/bin/env python3
"""Draws the window's picture: a 106 x 106, 24-bit, uncompressed BMP.

A blue and a yellow snake curl around each other on a light ground, with a
small green turtle between them: Python and the turtle drawings the pupils
start with. Run it to write window/image1.bmp anew.
"""
import math
import struct
import sys

SIZE = 106
BLUE = (55, 118, 171)
YELLOW = (255, 212, 59)
GREEN = (46, 139, 87)
DARK = (30, 30, 30)
GROUND = (245, 248, 252)


def inside_ring(x, y, cx, cy, r_out, r_in):
    d = math.hypot(x - cx, y - cy)
    return r_in <= d <= r_out


def pixel(x, y):
    # two rings, like two snakes biting their tails
    if inside_ring(x, y, 40, 40, 30, 18) and not (x > 40 and y > 40):
        return BLUE
    if inside_ring(x, y, 66, 66, 30, 18) and not (x < 66 and y < 66):
        return YELLOW
    # the eyes of the snakes
    if math.hypot(x - 24, y - 22) < 3 or math.hypot(x - 82, y - 84) < 3:
        return DARK
    # the turtle: a shell, a head and four feet
    if ((x - 53) / 13) ** 2 + ((y - 53) / 10) ** 2 <= 1:
        return GREEN if (x + y) % 8 else DARK
    if math.hypot(x - 70, y - 53) < 5:
        return GREEN
    for fx, fy in ((44, 43), (62, 43), (44, 63), (62, 63)):
        if math.hypot(x - fx, y - fy) < 3.5:
            return GREEN
    return GROUND


def bmp_bytes():
    row_size = (SIZE * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in range(SIZE - 1, -1, -1):  # bottom-up rows
        row = bytearray()
        for x in range(SIZE):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        pixels += row
    header_size = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(pixels), 0, 0, header_size)
    info_header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return file_header + info_header + bytes(pixels)


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else "window/image1.bmp"
    with open(out, "wb") as f:
        f.write(bmp_bytes())
