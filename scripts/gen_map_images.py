#!/usr/bin/env python3
"""Draws the drawing editor's image list (resources/MapImageList/<index>.png):
images 0 to 6 are the 15 x 15 handles of the selection frame in rotate mode
(black on transparent), images 12 to 17 the 8 x 8 tiles of the bitmap fills
of servitudes and restrictions (opaque). Run from the repository root; needs
nothing beyond Python."""
import math
import os
import struct
import zlib

OUT = os.path.join("resources", "MapImageList")
CLEAR = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)


def png(path, px):
    h, w = len(px), len(px[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in px)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def seg_dist(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0 if length == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def inside(x, y, poly):
    r = False
    j = len(poly) - 1
    for i in range(len(poly)):
        (xi, yi), (xj, yj) = poly[i], poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            r = not r
        j = i
    return r


def handle(segments, fills, size=15, width=1.3):
    """Segments drawn width pixels wide and filled polygons, black on clear."""
    px = [[CLEAR for _ in range(size)] for _ in range(size)]
    for y in range(size):
        for x in range(size):
            cx, cy = x + 0.5, y + 0.5
            if any(seg_dist(cx, cy, a, b) <= width / 2 for a, b in segments) or any(
                    inside(cx, cy, p) for p in fills):
                px[y][x] = BLACK
    return px


def arrowhead(tip, direction, size=4.0):
    a = math.radians(direction)
    back = (tip[0] - size * math.cos(a), tip[1] + size * math.sin(a))
    side = (math.cos(a + math.pi / 2) * size * 0.6, -math.sin(a + math.pi / 2) * size * 0.6)
    return [tip, (back[0] + side[0], back[1] + side[1]), (back[0] - side[0], back[1] - side[1])]


def turn_handle(cx, cy, a0):
    """A quarter arc about (cx, cy) from a0 to a0 + 90 degrees with a head at each end."""
    r = 10.5
    pts = [(cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a)))
           for a in [a0 + 90 * i / 16 for i in range(17)]]
    segs = list(zip(pts, pts[1:]))
    heads = [arrowhead(pts[0], a0 - 90), arrowhead(pts[-1], a0 + 180)]
    return handle(segs, heads)


def double_arrow(vertical):
    c = 7.5
    a, b = ((c, 1.5), (c, 13.5)) if vertical else ((1.5, c), (13.5, c))
    heads = [arrowhead(a, 90 if vertical else 180), arrowhead(b, 270 if vertical else 0)]
    return handle([(a, b)], heads)


def tile(rows, ink):
    """An 8 x 8 tile from eight strings, '#' in the ink colour on white."""
    return [[ink if ch == "#" else WHITE for ch in row] for row in rows]


images = {
    # Corners: north-west, north-east, south-east, south-west (the frame's
    # inside lies towards the arc's centre).
    0: turn_handle(15, 15, 90),
    2: turn_handle(0, 15, 0),
    4: turn_handle(0, 0, 270),
    6: turn_handle(15, 0, 180),
    # Sides: west and east slide vertically, south and north horizontally.
    1: double_arrow(True),
    3: double_arrow(False),
    5: handle([((3.5, 7.5), (11.5, 7.5)), ((7.5, 3.5), (7.5, 11.5))], []),
    12: tile(["#.......", "........", "....#...", "........", "#.......", "........", "....#...", "........"],
             (0, 128, 0, 255)),
    13: tile(["........", ".#...#..", "#.#.#.#.", "........", "........", ".#...#..", "#.#.#.#.", "........"],
             (0, 100, 0, 255)),
    14: tile(["########", "#.......", "#.......", "#.......", "########", "....#...", "....#...", "....#..."],
             (128, 64, 0, 255)),
    15: tile(["..#.....", ".#.#....", "#...#...", ".....#.#", "......#.", "........", "........", "........"],
             (0, 0, 160, 255)),
    16: tile(["..###...", ".#...#..", "#.....#.", "#.....#.", "#.....#.", ".#...#..", "..###...", "........"],
             (128, 0, 0, 255)),
    17: tile(["####....", "####....", "####....", "####....", "....####", "....####", "....####", "....####"],
             (96, 96, 96, 255)),
}

os.makedirs(OUT, exist_ok=True)
for index, px in images.items():
    png(os.path.join(OUT, "%d.png" % index), px)
