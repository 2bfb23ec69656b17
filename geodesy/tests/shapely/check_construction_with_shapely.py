#!/usr/bin/env python3
"""Checks the construction cases written by vlm_geodesy_construction_cases:

- linear intersection: the distances window refuses a base and two
  distances exactly when the two circles (centres a base apart, radii the
  distances) have no real crossing, found here from the circles' chord;
- secant: the offset of the chosen side of a rectangle, cut by the
  rectangle (python3-shapely), is the secant to 1e-6 m on the millimetre
  grid and to 1e-3 m (the coordinate precision the corners are rounded to)
  when the rectangle is turned; "beyond" reaches 10 m past the sides;
- buffer: the points once round a ring are the vertices of shapely's mitre
  buffer (join_style=2), +w for a clockwise ring and -w for a
  counter-clockwise one, to 1e-6 m.

Coordinates arrive as (X north, Y east); shapely gets (Y, X), so that a ring
clockwise on the map stays clockwise.

Usage: check_construction_with_shapely.py <vlm_geodesy_construction_cases>
"""
import json
import math
import os
import subprocess
import sys
import tempfile

try:
    from shapely.geometry import LineString, Point, Polygon
except ImportError:
    sys.exit("python3-shapely is missing for %s: install it (scripts/setup.sh deps)" % sys.executable)

EXACT = 1e-6
ROUNDED = 1e-3
# Random cases this close to touching are left out: either answer is right.
TOUCH_MARGIN = 1e-9


def en(p):
    return (p[1], p[0])


def check_mark(case):
    b, d1, d2 = case["base"], abs(case["d1"]), abs(case["d2"])
    if b == 0:
        crosses = False
    else:
        a = (d1 * d1 - d2 * d2 + b * b) / (2 * b)
        h2 = d1 * d1 - a * a
        if h2 != 0 and abs(h2) < TOUCH_MARGIN * max(1.0, d1 * d1):
            return None, True
        crosses = h2 >= 0
    if case["refused"] == crosses:
        return "intersection %r: refused %s, the circles %s" % (
            (b, d1, d2), case["refused"], "cross" if crosses else "do not cross"), False
    return None, False


def check_secant(case, n):
    ring = Polygon([en(p) for p in case["ring"]])
    s1, s2 = (en(p) for p in case["side"])
    side = LineString([s1, s2])
    w = case["width"]
    offsets = [side.parallel_offset(w, "left"), side.parallel_offset(w, "right")]
    inside = [o for o in offsets if ring.contains(o.interpolate(0.5, normalized=True))]
    if len(inside) != 1:
        return "secant %d: no offset of the side lies inside" % n
    o = list(inside[0].coords)
    (ax, ay), (bx, by) = o[0], o[-1]
    dx, dy = bx - ax, by - ay
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    far = 10 * (ring.length + 100)
    long_line = LineString([(ax - ux * far, ay - uy * far), (bx + ux * far, by + uy * far)])
    cut = long_line.intersection(ring)
    ends = list(cut.coords)
    start, end = (ends[0], ends[-1])
    # The secant starts at the end nearer to the first point.
    if math.hypot(start[0] - s1[0], start[1] - s1[1]) > math.hypot(end[0] - s1[0], end[1] - s1[1]):
        start, end = end, start
    if case["beyond"]:
        vx, vy = end[0] - start[0], end[1] - start[1]
        vl = math.hypot(vx, vy)
        vx, vy = vx / vl, vy / vl
        start = (start[0] - 10 * vx, start[1] - 10 * vy)
        end = (end[0] + 10 * vx, end[1] + 10 * vy)
    ours = [en(p) for p in case["secant"]]
    if len(ours) != 2:
        return "secant %d: %d points, not 2" % (n, len(ours))
    tolerance = EXACT if case["exact"] else ROUNDED
    for name, mine, theirs in (("first", ours[0], start), ("last", ours[1], end)):
        off = math.hypot(mine[0] - theirs[0], mine[1] - theirs[1])
        if off > tolerance:
            return "secant %d: the %s point %r is %.3g m from shapely's %r" % (n, name, mine, off, theirs)
    return None


def check_buffer(case, n):
    ring = Polygon([en(p) for p in case["ring"]])
    w = case["width"] if case["clockwise"] else -case["width"]
    theirs = list(ring.buffer(w, join_style=2, mitre_limit=100).exterior.coords)
    ours = [en(p) for p in case["buffer"]]
    if len(ours) != len(theirs):
        return "buffer %d: %d points, shapely's ring %d" % (n, len(ours), len(theirs))
    for p in ours:
        off = min(math.hypot(p[0] - q[0], p[1] - q[1]) for q in theirs)
        if off > EXACT:
            return "buffer %d: the point %r is %.3g m from shapely's nearest vertex" % (n, p, off)
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "cases.json")
        run = subprocess.run([sys.argv[1], out], capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit("%s failed (%d): %s" % (sys.argv[1], run.returncode, run.stderr))
        with open(out, encoding="utf-8") as f:
            data = json.load(f)

    failures = []
    refused = skipped = 0
    for case in data["marks"]:
        problem, skip = check_mark(case)
        skipped += skip
        refused += case["refused"]
        if problem:
            failures.append(problem)
    marks = len(data["marks"])
    # Both answers must occur, or the comparison proves little.
    if refused in (0, marks):
        failures.append("the intersection cases hold %d refusals of %d" % (refused, marks))
    for n, case in enumerate(data["secants"]):
        problem = check_secant(case, n)
        if problem:
            failures.append(problem)
    for n, case in enumerate(data["buffers"]):
        problem = check_buffer(case, n)
        if problem:
            failures.append(problem)

    for f in failures[:40]:
        print(f)
    if failures:
        print("%d disagreement(s)" % len(failures))
        return 1
    print("agreed: %d intersections (%d refused, %d at touching left out), %d secants, %d buffers" % (
        marks, refused, skipped, len(data["secants"]), len(data["buffers"])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
