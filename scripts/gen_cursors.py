#!/usr/bin/env python3
"""Draws the program's cursors (resources/cur/*.png, 32 x 32, hot spot at the
centre). Run from the repository root; needs nothing beyond Python."""
import math
import struct
import zlib

N = 32
C = 15.5  # centre of the pixel grid: the hot spot


def png(path, px):
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in px)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", N, N, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def seg_dist(px, py, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    L = dx * dx + dy * dy
    t = 0 if L == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / L))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


class Canvas:
    def __init__(self):
        self.px = [[(0, 0, 0, 0) for _ in range(N)] for _ in range(N)]
        self.shapes = []  # (kind, data, width) drawn outlined

    def lines(self, pts, w=1.6, closed=False):
        segs = list(zip(pts, pts[1:])) + ([(pts[-1], pts[0])] if closed else [])
        self.shapes.append(("segs", segs, w))

    def arc(self, cx, cy, r, a0, a1, w=1.6):
        pts = [(cx + r * math.cos(math.radians(a)), cy - r * math.sin(math.radians(a)))
               for a in [a0 + (a1 - a0) * i / 24 for i in range(25)]]
        self.lines(pts, w)

    def fill(self, pts):
        self.shapes.append(("poly", pts, 0))

    def _paint(self, color, grow):
        for y in range(N):
            for x in range(N):
                cx, cy = x + 0.5, y + 0.5
                for kind, data, w in self.shapes:
                    if kind == "segs":
                        hit = any(seg_dist(cx, cy, a, b) <= w / 2 + grow for a, b in data)
                    else:
                        hit = inside(cx, cy, data) or (grow > 0 and any(
                            seg_dist(cx, cy, a, b) <= grow for a, b in zip(data, data[1:] + data[:1])))
                    if hit:
                        self.px[y][x] = color
                        break

    def save(self, path):
        self._paint((255, 255, 255, 255), 1.0)  # white rim keeps it visible on dark maps
        self._paint((0, 0, 0, 255), 0.0)
        png(path, self.px)


def inside(x, y, poly):
    r = False
    j = len(poly) - 1
    for i in range(len(poly)):
        (xi, yi), (xj, yj) = poly[i], poly[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            r = not r
        j = i
    return r


def cross(c, s=5, gap=0):
    c.lines([(C - s, C), (C - gap, C)])
    c.lines([(C + gap, C), (C + s, C)])
    c.lines([(C, C - s), (C, C - gap)])
    c.lines([(C, C + gap), (C, C + s)])


def arrowhead(c, tip, direction, size=4):
    a = math.radians(direction)
    back = (tip[0] - size * math.cos(a), tip[1] + size * math.sin(a))
    side = (math.cos(a + math.pi / 2) * size * 0.7, -math.sin(a + math.pi / 2) * size * 0.7)
    c.fill([tip, (back[0] + side[0], back[1] + side[1]), (back[0] - side[0], back[1] - side[1])])


def magnifier(sign):
    c = Canvas()
    c.arc(C, C, 7, 0, 360, 1.8)
    c.lines([(C + 5, C + 5), (C + 12, C + 12)], 3)
    c.lines([(C - 3.5, C), (C + 3.5, C)])
    if sign == "+":
        c.lines([(C, C - 3.5), (C, C + 3.5)])
    return c


def four_arrows(c, r=11):
    c.lines([(C - r, C), (C + r, C)])
    c.lines([(C, C - r), (C, C + r)])
    for tip, d in (((C + r, C), 0), ((C - r, C), 180), ((C, C - r), 90), ((C, C + r), 270)):
        arrowhead(c, tip, d)


def shape_poly():
    return [(C + 3, C - 11), (C + 13, C - 8), (C + 12, C - 1), (C + 5, C - 3)]


cursors = {}
cursors["zoomin"] = magnifier("+")
cursors["zoomout"] = magnifier("-")

c = Canvas()
four_arrows(c)
cursors["handmove"] = c

c = Canvas()
cross(c, 7, 2)
c.lines([(C + 6, C - 10), (C + 12, C - 10)])
c.lines([(C + 9, C - 13), (C + 9, C - 7)])
c.fill([(C + 7, C + 7), (C + 13, C + 7), (C + 10, C + 12)])
cursors["pointsins"] = c

c = Canvas()
cross(c, 8, 3)
c.lines([(C - 3, C - 3), (C + 3, C - 3), (C + 3, C + 3), (C - 3, C + 3)], 1.2, closed=True)
cursors["pick"] = c

c = Canvas()
c.arc(C, C, 9, 30, 330)
arrowhead(c, (C + 9 * math.cos(math.radians(30)), C - 9 * math.sin(math.radians(30))), 120, 5)
cross(c, 2)
cursors["rotate"] = c

c = Canvas()
c.arc(C, C, 9, 210, 510)
arrowhead(c, (C + 9 * math.cos(math.radians(150)), C - 9 * math.sin(math.radians(150))), 60, 5)
cross(c, 2)
cursors["rotateleft"] = c

c = Canvas()
c.arc(C, C - 2, 9, 20, 160)
arrowhead(c, (C + 9 * math.cos(math.radians(20)), C - 2 - 9 * math.sin(math.radians(20))), 290, 5)
c.lines([(C, C + 12), (C, C - 4)])
arrowhead(c, (C, C - 6), 90, 4)
cursors["rotatetop"] = c

c = Canvas()
cross(c, 7, 2)
c.lines(shape_poly(), 1.4, closed=True)
cursors["polygon"] = c

c = Canvas()
cross(c, 7, 2)
c.lines([(C + 3, C - 3), (C + 7, C - 11), (C + 11, C - 5), (C + 14, C - 12)], 1.4)
cursors["polygonline"] = c

c = Canvas()
cross(c, 7, 2)
c.lines(shape_poly(), 1.2, closed=True)
for x, y in shape_poly():
    c.fill([(x - 1.8, y - 1.8), (x + 1.8, y - 1.8), (x + 1.8, y + 1.8), (x - 1.8, y + 1.8)])
cursors["polygonedit"] = c

c = Canvas()
four_arrows(c, 8)
c.lines(shape_poly(), 1.2, closed=True)
cursors["polygonmove"] = c

c = Canvas()
cross(c, 7, 2)
c.arc(C + 9, C - 9, 4, 0, 360, 1.4)
c.lines([(C + 9, C - 11.5), (C + 9, C - 6.5)], 1.2)
c.lines([(C + 6.5, C - 9), (C + 11.5, C - 9)], 1.2)
cursors["pointnew"] = c

if __name__ == "__main__":
    for name, canvas in cursors.items():
        canvas.save(f"resources/cur/{name}.png")
        print(f"resources/cur/{name}.png")
