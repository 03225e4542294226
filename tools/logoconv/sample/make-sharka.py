#!/usr/bin/env python3
"""Draws the sample logo data/sharka.bmp: a shark, 102 x 64 pixels, one bit per pixel, 1086 bytes.

The program folder gets it with the other defaults, so the link window's "Convert Logo" has a
bitmap to take: `sharka.bmp` converts to `sharka.bmt`. Run from the repository's top folder:
    python3 tools/logoconv/sample/make-sharka.py
"""
import struct
import sys

W, H = 102, 64


def inside_shark(x, y):
    # Body: an ellipse from the snout (x 8) to the tail's root (x 80), centre line at y 34.
    cx, cy, rx, ry = 44.0, 34.0, 36.0, 11.0
    if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
        return True
    # Dorsal fin: a triangle leaning back over the body.
    if 36 <= x <= 58 and 10 <= y <= 25:
        left = 36 + (25 - y) * 0.9
        right = 58 - (25 - y) * 0.2
        if left <= x <= right:
            return True
    # Pectoral fin: under the body, leaning back.
    if 30 <= x <= 48 and 42 <= y <= 53:
        if 30 + (y - 42) * 1.4 <= x <= 40 + (y - 42) * 0.8:
            return True
    # Tail: two lobes from the root at x 76.
    if 74 <= x <= 96:
        t = x - 74
        upper = 33 - t * 1.1
        lower = 36 + t * 0.8
        if upper <= y <= 35 - t * 0.25 or 34 + t * 0.15 <= y <= lower:
            return True
    return False


def eye(x, y):
    return 16 <= x <= 18 and 30 <= y <= 31


def gills(x, y):
    return x in (26, 29, 32) and 30 <= y <= 38


def main():
    row_bytes = 16  # 102 bits, padded to a multiple of 4 bytes
    pixels = bytearray()
    for y in range(H - 1, -1, -1):  # rows bottom-up
        row = bytearray(row_bytes)
        for x in range(W):
            ink = inside_shark(x, y) and not eye(x, y) and not gills(x, y)
            if ink:
                row[x // 8] |= 0x80 >> (x % 8)
        pixels += row
    # A set bit is the shark: colour 0 white, colour 1 black (blue, green, red, reserved).
    palette = bytes([255, 255, 255, 0, 0, 0, 0, 0])
    offset = 14 + 40 + len(palette)
    size = offset + len(pixels)
    header = struct.pack("<2sIHHI", b"BM", size, 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 1, 0, len(pixels), 2835, 2835, 2, 2)
    data = header + info + palette + bytes(pixels)
    assert len(data) == 1086, len(data)
    out = sys.argv[1] if len(sys.argv) > 1 else "data/sharka.bmp"
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
