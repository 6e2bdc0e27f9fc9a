#!/usr/bin/env python3
"""Writes the screen-edge marker arrows: content/textures/Markers/EdgeArrowNN.png, NN = 0..15,
arrow NN pointing NN x 22.5 degrees counter-clockwise from screen right. White fill (the overlay
tints it) inside a dark outline, so it reads on any background. Standard library only."""
import math
import os
import struct
import zlib

SIZE = 48
OUTLINE = 3.5  # pixels
SAMPLES = 4    # per axis, for smooth edges
# An arrow pointing +x, centred on the image (x right, y up), as two convex parts: a head and a
# shaft. The shaft keeps the direction plain at every angle (a bare head reads as a triangle).
PARTS = [[(20, 0), (3, 12), (3, -12)], [(3, 4.5), (-18, 4.5), (-18, -4.5), (3, -4.5)]]


def edge_distance(poly, x, y):
    """Largest signed distance to the convex polygon's edges (negative inside)."""
    d = -1e9
    n = len(poly)
    for i in range(n):
        (ax, ay), (bx, by) = poly[i], poly[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        length = math.hypot(ex, ey)
        # Outward normal of a counter-clockwise polygon.
        nx, ny = ey / length, -ex / length
        d = max(d, (x - ax) * nx + (y - ay) * ny)
    return d


def ccw(poly):
    area = sum(poly[i][0] * poly[(i + 1) % len(poly)][1] - poly[(i + 1) % len(poly)][0] * poly[i][1]
               for i in range(len(poly)))
    return poly if area > 0 else list(reversed(poly))


def pixel(angle, px, py):
    fill = line = 0
    c, s = math.cos(-angle), math.sin(-angle)
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = px + (sx + 0.5) / SAMPLES - SIZE / 2
            y = SIZE / 2 - (py + (sy + 0.5) / SAMPLES)
            lx, ly = x * c - y * s, x * s + y * c
            d = min(edge_distance(ccw(p), lx, ly) for p in PARTS)
            if d <= 0:
                fill += 1
            elif d <= OUTLINE:
                line += 1
    n = SAMPLES * SAMPLES
    a = (fill + line) / n
    if a == 0:
        return (0, 0, 0, 0)
    v = round(255 * fill / (fill + line))
    return (v, v, v, round(255 * a))


def png(path, rows):
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    out = os.path.join(os.path.dirname(__file__), "..", "..", "content", "textures", "Markers")
    os.makedirs(out, exist_ok=True)
    for i in range(16):
        angle = math.radians(i * 22.5)
        rows = [[pixel(angle, x, y) for x in range(SIZE)] for y in range(SIZE)]
        png(os.path.join(out, "EdgeArrow%02d.png" % i), rows)


if __name__ == "__main__":
    main()
