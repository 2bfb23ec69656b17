#!/usr/bin/env python3
"""Checks the drawing editor's polygon operations, as written by
vlm_drawing_shapely_cases, against python3-shapely (invariants only: the
operations keep their own orders, orientations and joins):

- a convex polygon split by a straight secant: the parts' absolute areas add
  up to the polygon's (1e-6 relative), each part is valid and equals one of
  shapely's parts (0.001 m), and the left parts lie left of the line;
- two polygons sharing an edge merge into their union;
- a polygon sharing a stretch of the boundary, cut out of a ring, leaves the
  difference's area (1e-4 m2);
- line buffers equal shapely's flat, mitre buffer; a clockwise ring's buffer
  equals shapely's mitre buffer of the polygon;
- intersection points equal shapely's crossings of the segments;
- points on a line equal shapely's `interpolate` at the spacing.

Usage: check_polygon_ops.py <vlm_drawing_shapely_cases>. Exits 77 (skipped)
when shapely is missing.
"""
import json
import os
import subprocess
import sys
import tempfile

try:
    from shapely.geometry import LineString, Point, Polygon
    from shapely.ops import split, unary_union
except ImportError:
    print("python3-shapely is missing for %s: skipped (scripts/setup.sh installs it)" % sys.executable)
    sys.exit(77)

RELATIVE = 1e-6
MM = 0.001
# Our crossing points and parts are rounded to millimetres.
NEAR = 0.0015


def check_split(case):
    name = case["name"]
    polygon = Polygon(case["polygon"])
    line = LineString(case["line"])
    parts = case["parts"]
    # The crossing points are rounded to millimetres: the parts add up to the
    # polygon with those points on its edges, and to the polygon itself
    # within what the rounding moves.
    total = abs(case["leftArea"]) + abs(case["rightArea"])
    ring = with_crossings(case["polygon"], [p for part in parts for p in part["points"]])
    if abs(total - abs(shoelace(ring))) > RELATIVE * polygon.area:
        return "%s: |left| + |right| = %.6f, the polygon with its crossing points %.6f" % (
            name, total, abs(shoelace(ring)))
    if abs(total - polygon.area) > MM * polygon.length:
        return "%s: |left| + |right| = %.6f, the polygon's area %.6f" % (name, total, polygon.area)
    theirs = list(split(polygon, line).geoms)
    if len(parts) != len(theirs):
        return "%s: %d parts, shapely %d" % (name, len(parts), len(theirs))
    (x1, y1), (x2, y2) = case["line"][0], case["line"][-1]
    for i, part in enumerate(parts):
        ours = Polygon(part["points"])
        if not ours.is_valid:
            return "%s: part %d is not a valid polygon" % (name, i)
        if min(ours.hausdorff_distance(t) for t in theirs) > NEAR:
            return "%s: part %d equals none of shapely's parts" % (name, i)
        c = ours.representative_point()
        left = (x2 - x1) * (c.y - y1) - (y2 - y1) * (c.x - x1) > 0
        if left != part["left"]:
            return "%s: part %d is written on the %s side" % (name, i, "left" if part["left"] else "right")
    return None


def with_crossings(ring, points):
    """The ring with every point that is none of its vertices inserted on
    the edge nearest to it."""
    vertices = set(map(tuple, ring))
    inserted = {}
    for p in map(tuple, points):
        if p in vertices:
            continue
        pt = Point(p)
        edges = [LineString(ring[i:i + 2]) for i in range(len(ring) - 1)]
        i = min(range(len(edges)), key=lambda k: edges[k].distance(pt))
        inserted.setdefault(i, set()).add((edges[i].project(pt), p))
    out = []
    for i in range(len(ring) - 1):
        out.append(tuple(ring[i]))
        out += [p for _, p in sorted(inserted.get(i, ()))]
    out.append(tuple(ring[-1]))
    return out


def single_result(name, case):
    result = case["result"]
    if len(result) != 1:
        return None, "%s: %d rings written, not one" % (name, len(result))
    return Polygon(result[0]), None


def check_merge(case):
    name = case["name"]
    ours, problem = single_result(name, case)
    if problem:
        return problem
    expected = unary_union([Polygon(r) for r in case["operands"]])
    if abs(ours.area - expected.area) > RELATIVE * expected.area:
        return "%s: merged area %.6f, union %.6f" % (name, ours.area, expected.area)
    if not ours.is_valid:
        return "%s: the merged outline crosses itself" % name
    if ours.symmetric_difference(expected).area > RELATIVE * expected.area:
        return "%s: the merged outline differs from the union" % name
    return None


def check_subtraction(case):
    name = case["name"]
    result = case["result"]
    if len(result) != 1:
        return "%s: %d rings written, not one" % (name, len(result))
    outer, cut = (Polygon(r) for r in case["operands"])
    expected = outer.difference(cut)
    # The joined ring may hold a spike along the shared stretch: its area
    # counts by the shoelace sum.
    area = abs(shoelace(result[0]))
    if abs(area - expected.area) > 1e-4:
        return "%s: area %.6f after the cut, shapely's difference %.6f" % (name, area, expected.area)
    return None


def shoelace(ring):
    s = 0.0
    for (x1, y1), (x2, y2) in zip(ring, ring[1:] + ring[:1]):
        s += x1 * y2 - x2 * y1
    return s / 2


def check_buffer(case):
    name = case["name"]
    w = case["width"]
    problems = []
    theirs = LineString(case["line"]).buffer(w, cap_style=2, join_style=2, mitre_limit=100)
    ours = Polygon(case["lineBuffer"])
    if ours.symmetric_difference(theirs).area > RELATIVE * theirs.area:
        problems.append("%s: the line buffer differs from shapely's flat mitre buffer (area %.6f, %.6f)" % (
            name, ours.area, theirs.area))
    ring = Polygon(case["ring"])
    theirs = ring.buffer(w, join_style=2, mitre_limit=100)
    ours = Polygon(case["ringBuffer"])
    if abs(ours.area - theirs.area) > RELATIVE * theirs.area or \
            ours.symmetric_difference(theirs).area > RELATIVE * theirs.area:
        problems.append("%s: the ring buffer differs from shapely's mitre buffer (area %.6f, %.6f)" % (
            name, ours.area, theirs.area))
    return problems


def check_crossings(case):
    name = case["name"]
    segments = []
    for line in case["lines"]:
        segments += [LineString(line[i:i + 2]) for i in range(len(line) - 1)]
    ends = [Point(p) for s in segments for p in s.coords]
    expected = []
    for i, a in enumerate(segments):
        for b in segments[i + 1:]:
            x = a.intersection(b)
            if x.geom_type != "Point":
                continue
            if min(x.distance(e) for e in ends) < 2 * NEAR:
                continue
            if all(x.distance(p) > NEAR for p in expected):
                expected.append(x)
    ours = [Point(p) for p in case["points"] if min(Point(p).distance(e) for e in ends) >= 2 * NEAR]
    if len(ours) != len(expected):
        return "%s: %d crossings, shapely %d" % (name, len(ours), len(expected))
    for p in ours:
        if min(p.distance(q) for q in expected) > NEAR:
            return "%s: crossing (%.4f, %.4f) is none of shapely's" % (name, p.x, p.y)
    return None


def check_spacing(case):
    name = case["name"]
    line = LineString(case["line"])
    s = case["spacing"]
    expected = []
    d = s
    while d <= line.length + 1e-9:
        expected.append(line.interpolate(d))
        d += s
    ours = [Point(p) for p in case["points"]]
    if len(ours) != len(expected):
        return "%s: %d points, shapely %d" % (name, len(ours), len(expected))
    for i, (p, q) in enumerate(zip(ours, expected)):
        if p.distance(q) > 1e-6:
            return "%s: point %d lies %.6f m from shapely's" % (name, i, p.distance(q))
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
    for check, key in ((check_split, "splits"), (check_merge, "merges"), (check_subtraction, "subtractions"),
                       (check_crossings, "crossings"), (check_spacing, "spacings")):
        for case in data[key]:
            problem = check(case)
            if problem:
                failures.append(problem)
    for case in data["buffers"]:
        failures += check_buffer(case)
    crossings = sum(len(c["points"]) for c in data["crossings"])
    if crossings == 0:
        failures.append("the crossing cases hold no crossing")

    for f in failures:
        print(f)
    if failures:
        print("%d disagreement(s) with shapely" % len(failures))
        return 1
    print("shapely agrees: %s; %d crossings" % (
        ", ".join("%d %s" % (len(data[k]), k) for k in sorted(data)), crossings))
    return 0


if __name__ == "__main__":
    sys.exit(main())
