#!/usr/bin/env python3
"""Writes the shipped graphic-primitive library resources/Symbols.glb: a few
fill patterns, point symbols and line symbols. Run from the repository root.

Layout (little-endian): 10 spare bytes, symbol count (int32); per symbol a
50-byte Windows-1251 name, kind (byte), stroke count, width, height (int32);
per stroke kind, spare, pen style, brush style (bytes), brush colour, pen
colour, pen width, point count, box left, top, right, bottom (int32), then
the points (x, y int32 pairs, 0.01 mm from the centre, y up)."""
import math
import struct

BLACK, GREEN, BROWN, BLUE, DARKGREEN = 0x000000, 0x00A000, 0x204080, 0xC06000, 0x006000
POLYLINE, ELLIPSE, RECT, POLYGON = 0, 1, 2, 3
SOLID, NOPEN = 0, 5
FILL, NOBRUSH = 0, 1


def stroke(kind, pts, w, h, pen=BLACK, brush=0xFFFFFF, pen_style=SOLID, brush_style=NOBRUSH, width=0):
    xs = [p[0] for p in pts] or [0]
    ys = [p[1] for p in pts] or [0]
    box = tuple(int(round(v)) for v in (min(xs) + w // 2, h // 2 - max(ys), max(xs) + w // 2, h // 2 - min(ys)))
    b = struct.pack("<BBBBIIii", kind, 0, pen_style, brush_style, brush, pen, width, len(pts))
    b += struct.pack("<iiii", *box)
    for x, y in pts:
        b += struct.pack("<ii", int(round(x)), int(round(y)))
    return b


def symbol(name, kind, w, h, strokes):
    raw = name.encode("cp1251")[:50].ljust(50, b"\0")
    return raw + struct.pack("<Biii", kind, len(strokes), w, h) + b"".join(s(w, h) for s in strokes)


def S(kind, pts, **kw):
    return lambda w, h: stroke(kind, pts, w, h, **kw)


def circle_pts(cx, cy, r, n=16):
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n)) for i in range(n)]


symbols = [
    # Fill patterns, tiled over an area.
    symbol("Пашня", 0, 1000, 1000, [S(POLYLINE, [(-500, y), (500, y)], pen=BROWN) for y in (-375, -125, 125, 375)]),
    symbol("Сад", 0, 1000, 1000,
           [S(ELLIPSE, [(x - 90, y - 90), (x + 90, y + 90)], pen=DARKGREEN) for x in (-250, 250) for y in (-250, 250)]),
    symbol("Луг", 0, 1000, 1000,
           [S(POLYLINE, [(x - 60, y), (x, y + 120), (x + 60, y)], pen=GREEN) for x, y in ((-250, 150), (250, -350))]),
    symbol("Лес", 0, 1000, 1000,
           [S(POLYGON, [(x, y + 160), (x - 110, y - 80), (x + 110, y - 80)], pen=DARKGREEN, brush=GREEN,
              brush_style=FILL) for x, y in ((-250, 200), (250, -300))]
           + [S(POLYLINE, [(x, y - 80), (x, y - 160)], pen=BROWN) for x, y in ((-250, 200), (250, -300))]),
    symbol("Вода", 0, 1000, 500,
           [S(POLYLINE, [(-500 + 125 * i, 60 * (1 if i % 2 else -1)) for i in range(9)], pen=BLUE)]),
    symbol("Болото", 0, 1000, 1000,
           [S(POLYLINE, [(x - 150, y), (x + 150, y)], pen=BLUE) for x, y in ((-200, 250), (250, -250))]
           + [S(POLYLINE, [(x, y), (x, y + 100)], pen=GREEN) for x, y in ((-200, 250), (250, -250))]),
    symbol("Штриховка", 0, 500, 500, [S(POLYLINE, [(-250, -250), (250, 250)], pen=BLACK)]),
    # Point symbols.
    symbol("Межевой знак", 1, 300, 300,
           [S(ELLIPSE, [(-120, -120), (120, 120)], brush=0xFFFFFF, brush_style=FILL),
            S(POLYLINE, [(-120, 0), (120, 0)]), S(POLYLINE, [(0, -120), (0, 120)])]),
    symbol("Пункт ГГС", 1, 400, 400,
           [S(POLYGON, [(0, 180), (-160, -100), (160, -100)], brush=0xFFFFFF, brush_style=FILL),
            S(ELLIPSE, [(-25, -25), (25, 25)], brush=BLACK, brush_style=FILL)]),
    symbol("Точка съёмки", 1, 200, 200, [S(ELLIPSE, [(-50, -50), (50, 50)], brush=BLACK, brush_style=FILL)]),
    symbol("Колодец", 1, 300, 300,
           [S(ELLIPSE, [(-120, -120), (120, 120)], pen=BLUE),
            S(ELLIPSE, [(-40, -40), (40, 40)], pen=BLUE, brush=BLUE, brush_style=FILL)]),
    symbol("Дерево", 1, 400, 500,
           [S(POLYGON, circle_pts(0, 60, 150, 12), pen=DARKGREEN, brush=GREEN, brush_style=FILL),
            S(POLYLINE, [(0, -90), (0, -230)], pen=BROWN, width=20)]),
    symbol("Опора ЛЭП", 1, 300, 300,
           [S(RECT, [(-100, -100), (100, 100)], brush=0xFFFFFF, brush_style=FILL),
            S(POLYLINE, [(-100, -100), (100, 100)]), S(POLYLINE, [(-100, 100), (100, -100)])]),
    # Line symbols.
    symbol("Забор", 2, 600, 200,
           [S(POLYLINE, [(-300, 0), (300, 0)]), S(POLYLINE, [(0, 0), (0, 80)])]),
    symbol("Канава", 2, 600, 200,
           [S(POLYLINE, [(-300, 0), (300, 0)], pen=BLUE),
            S(POLYLINE, [(-150, 0), (-100, -70)], pen=BLUE), S(POLYLINE, [(150, 0), (200, -70)], pen=BLUE)]),
    symbol("Граница угодий", 2, 600, 200,
           [S(POLYLINE, [(-300, 0), (-100, 0)], pen_style=2), S(POLYLINE, [(100, 0), (300, 0)], pen_style=2),
            S(ELLIPSE, [(-20, -20), (20, 20)], brush=BLACK, brush_style=FILL)]),
]

if __name__ == "__main__":
    data = b"GLB 1.0\0\0\0" + struct.pack("<i", len(symbols)) + b"".join(symbols)
    with open("resources/Symbols.glb", "wb") as f:
        f.write(data)
    print(f"resources/Symbols.glb: {len(symbols)} symbols, {len(data)} bytes")
